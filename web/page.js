// The page's side of the browser build: loads the game's data into its file system with a
// loading bar, starts main with arguments from the URL (?replay=NAME&trace=1&headless=1&
// shots=N,N&seed=N&frames=N&record=1, or ?timedemo=NAME, for tests and benchmarks), keeps the
// player's settings in localStorage, sizes the picture, handles fullscreen, starts the sound at
// the player's first key, click or touch, as browsers require, and lays out the touch controls
// and the legend in the game's language. The game starts as soon as what the title needs has
// arrived; a service worker keeps the build for visits without the network.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage');
  const legend = document.getElementById('legend');
  const area = document.getElementById('area');
  const bar = document.querySelector('#loading div');
  const result = { done: false, exitCode: null, trace: null, shots: {}, firstFrameMs: null };
  window.hanemari = result;

  // The picture in an area of the page (CSS pixels): as large as fits at 4:3, with sharp pixel
  // edges. The canvas holds it at the next whole scale up of the screen pixels it covers
  // (drawn by nearest neighbour, src/media/web/window.cpp), and the browser's smooth scaling
  // takes that down to the exact size, so an edge blends over about one screen pixel and no
  // column is doubled. With "whole pixels only" (the pause menu): the largest whole scale in
  // screen pixels, pixelated; an area smaller than 640 x 480 takes the picture smaller, as
  // without it, so that none of it is cut off. Returns the picture's size on the page.
  let wholePixels = false;
  function sizeCanvas(areaWidth, areaHeight) {
    const ratio = window.devicePixelRatio || 1;
    const across = Math.floor(areaWidth * ratio), down = Math.floor(areaHeight * ratio);
    let width, height;  // screen pixels
    let scale = 1;  // of the canvas's pixels over 640 x 480
    const whole = wholePixels ? Math.min(Math.floor(across / 640), Math.floor(down / 480)) : 0;
    if (whole >= 1) {
      width = 640 * whole;
      height = 480 * whole;
    } else {
      width = Math.max(1, Math.min(across, Math.round(down * 4 / 3)));
      height = Math.max(1, Math.min(down, Math.round(width * 3 / 4)));
      scale = Math.min(8, Math.max(1, Math.ceil(width / 640)));
    }
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
    canvas.style.imageRendering = whole >= 1 ? 'pixelated' : 'auto';
    if (canvas.width !== 640 * scale) {
      canvas.width = 640 * scale;
      canvas.height = 480 * scale;
      // A resized canvas starts blank.
      if (window.Module && Module.hmShowPicture) Module.hmShowPicture();
    }
    return { width: width / ratio, height: height / ratio };
  }

  // The area's size follows the touch controls (placeControls, below); the legend goes where
  // the picture leaves room (placeLegend), except a message about the game's end, which always
  // shows: the picture then leaves room for it. The area is measured exactly: clientWidth rounds
  // to a whole CSS pixel, and rounded up the picture would spill over the controls beside it.
  let message = false;
  const legendHeight = () => legend.getBoundingClientRect().height;  // offsetHeight rounds
  function layout() {
    placeControls();
    const room = message ? legendHeight() + 8 : 0;
    const box = area.getBoundingClientRect();
    sizeCanvas(box.width, box.height - room);
    placeLegend();
    stage.classList.add('placed');
  }
  addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', () => {
    layout();
    canvas.focus();
    // The game's menu and settings follow, however the page got there (F11, its button, Esc).
    if (Module._hmFullscreenChanged && !result.done)
      Module._hmFullscreenChanged(document.fullscreenElement ? 1 : 0);
  });

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (!document.fullscreenEnabled || !stage.requestFullscreen) fullscreenRefused();
    else stage.requestFullscreen().catch(fullscreenRefused);
  }
  document.getElementById('fullscreen').addEventListener('click', () => {
    toggleFullscreen();
    canvas.focus();
  });
  addEventListener('keydown', (e) => {
    if (e.code === 'F11' || (e.altKey && e.code === 'Enter')) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
    }
  }, true);
  // A click gives the game the keyboard back (inside an iframe, after fullscreen).
  canvas.addEventListener('mousedown', () => { window.focus(); canvas.focus(); });
  // A click or tap on the picture goes to the pause menu, in the picture's 640 x 480 pixels
  // (the canvas is the picture, bars and all left to the page).
  canvas.addEventListener('pointerdown', (e) => {
    const box = canvas.getBoundingClientRect();
    if (result.done || !Module._hmPointer || box.width <= 0 || box.height <= 0) return;
    Module._hmPointer(Math.floor((e.clientX - box.left) * 640 / box.width),
      Math.floor((e.clientY - box.top) * 480 / box.height));
  });

  // Sound: the context waits for the first key or click; a held game holds it too.
  let gestured = false, held = false;
  function resumeAudio() {
    const audio = Module.hmAudio;
    if (!audio) return;
    if (!gestured || held) audio.context.suspend().catch(() => {});
    else if (audio.context.state !== 'running') audio.context.resume().catch(() => {});
  }
  function gesture() {
    gestured = true;
    startPlaying();
    Module.hmAudioLive = true;
    resumeAudio();
  }
  addEventListener('keydown', gesture, true);
  addEventListener('mousedown', gesture, true);
  // A touch: Chromium lets sound start at the end of a touch, Safari at its start.
  addEventListener('touchstart', gesture, true);
  addEventListener('touchend', gesture, true);

  const headless = params.get('headless') === '1';
  const args = ['--datadir', '/data'];
  if (headless) args.push('--headless');
  if (params.get('mute') === '1') args.push('--mute');
  if (params.get('seed')) args.push('--seed', params.get('seed'));
  if (params.get('replay')) args.push('--replay', '/run/replay.demo');
  if (params.get('timedemo')) args.push('--timedemo', '/run/replay.demo');
  if (params.get('trace') === '1') args.push('--trace', '/run/trace.jsonl');
  if (params.get('record') === '1') args.push('--record', '/run/record.demo');
  const shots = (params.get('shots') || '').split(',').filter((s) => /^\d+$/.test(s));
  for (const n of shots) args.push('--screenshot', n + ':/run/shot-' + n + '.png');
  if (params.get('frames')) args.push('--frames', params.get('frames'));

  // The player's settings and progress: the game reads and saves them where their paths resolve
  // in emscripten's file system (HOME is /home/web_user), and the page keeps their text in
  // localStorage between visits, each under its own key. A run driven by test parameters
  // neither reads nor writes them, so its results never depend on this browser's state. A
  // storage that cannot be had (disabled, private mode) leaves the defaults, with one console
  // line saying why; a save the storage refuses (full) is said on the page and tried again at
  // every later save, and every half minute, for as long as the page is open.
  const progressFolder = '/home/web_user/.local/share/hanemari';
  const keptFiles = new Map([
    ['/home/web_user/.config/hanemari/settings.ini', 'hanemari/settings.ini'],
    [progressFolder + '/progress.ini', 'hanemari/progress.ini'],
  ]);
  // A progress text the game refused is moved aside as progress.ini.damaged (-2, -3, ...) when
  // it next saves: each is kept under its own key, so the player's old records survive to be
  // looked at or mended, and put back beside the progress at the next visit.
  const damaged = /^progress\.ini\.damaged(-\d+)?$/;
  const keyOf = (path) => keptFiles.get(path) || (path.startsWith(progressFolder + '/') &&
    damaged.test(path.slice(progressFolder.length + 1)) ? 'hanemari/' + path.slice(progressFolder.length + 1) : null);
  function pathOf(key) {
    for (const [path, k] of keptFiles) if (k === key) return path;
    const name = key && key.startsWith('hanemari/') ? key.slice(9) : '';
    return damaged.test(name) ? progressFolder + '/' + name : null;
  }
  // The demo of a stage's best run, offered for download (the desktop keeps it beside the
  // progress, for --replay).
  const bestRun = /^\/home\/web_user\/\.local\/share\/hanemari\/best\/stage(\d+)\.demo$/;
  const testRun = ['replay', 'timedemo', 'trace', 'headless', 'shots', 'seed', 'frames', 'record']
    .some((p) => params.has(p));
  let storage = null;
  let storageWarned = false;
  function storageFailed(e) {
    if (!storageWarned) console.warn('hanemari: settings are not kept in this browser, nor progress: ' + e);
    storageWarned = true;
  }
  if (!testRun) {
    try { storage = window.localStorage; } catch (e) { storageFailed(e); storage = false; }
  }
  const fileText = (path) => {
    // Decoded whole: the file system's own 'utf8' reading stops at a NUL byte.
    try { return new TextDecoder().decode(Module.FS.readFile(path)); } catch { return null; }
  };
  function restoreSettings() {
    if (!storage) return;
    try {
      const keys = [...keptFiles.values()];
      for (let i = 0; i < storage.length; ++i) {
        const key = storage.key(i);
        if (!keys.includes(key) && pathOf(key)) keys.push(key);
      }
      for (const key of keys) {
        const text = storage.getItem(key);
        if (text === null) continue;
        makeFolders(pathOf(key));
        Module.FS.writeFile(pathOf(key), text);
      }
    } catch (e) { storageFailed(e); storage = false; }
  }
  // What another tab of the game on this origin stored goes into this tab's file at once, so
  // that the game, which reads its file again before each save, adds its own records to those
  // instead of writing over them. A text of this tab still waiting to be stored is left as it
  // is: the next save stores it.
  addEventListener('storage', (e) => {
    const path = e.storageArea === storage && pathOf(e.key);
    if (!path || !running || result.done || waiting.has(e.key)) return;
    try {
      if (e.newValue === null) Module.FS.unlink(path);
      else { makeFolders(path); Module.FS.writeFile(path, e.newValue); }
    } catch {}
  });
  // The texts the storage refused, by key.
  const waiting = new Map();
  let retryTimer = 0;
  function storeWaiting() {
    for (const [key, path] of waiting) {
      const text = fileText(path);
      try {
        if (text !== null && storage.getItem(key) !== text) storage.setItem(key, text);
        waiting.delete(key);
      } catch (e) { storageFailed(e); }
    }
    clearTimeout(retryTimer);
    if (waiting.size) retryTimer = setTimeout(storeWaiting, 30000);
    if (waiting.size) warn('kept', () => language.notKept);
    else if (warnings.has('kept')) {
      warn('kept', () => language.keptNow);
      setTimeout(() => { if (!waiting.size) warn('kept', null); }, 8000);
    }
  }
  // What the player must know and the game cannot say (saves refused, files unlike the
  // build's), by topic, in the page's language, until it no longer holds.
  const warnings = new Map();
  function warn(topic, text) {
    if (text) warnings.set(topic, text); else warnings.delete(topic);
    showWarnings();
  }
  function showWarnings() {
    let box = document.getElementById('warnings');
    if (!box) {
      box = document.createElement('div');
      box.id = 'warnings';
      box.setAttribute('role', 'alert');
      document.getElementById('stage').append(box);
    }
    box.textContent = [...warnings.values()].map((text) => text()).join('\n');
    box.hidden = warnings.size === 0;
  }
  function keepSettings(path) {
    const best = bestRun.exec(path);
    if (best) { offerBestRun(path, best[1]); return; }
    const key = keyOf(path);
    if (!key || testRun) return;
    if (!storage) { warn('kept', () => language.notKeptHere); return; }
    waiting.set(key, path);
    // A progress save may have moved a refused text aside first.
    if (key === keptFiles.get(progressFolder + '/progress.ini')) {
      try {
        for (const name of Module.FS.readdir(progressFolder))
          if (damaged.test(name)) waiting.set('hanemari/' + name, progressFolder + '/' + name);
      } catch {}
    }
    storeWaiting();
  }
  // A link under the picture that downloads the stage's best run as written; a newer best
  // takes the place of the last one.
  function offerBestRun(path, stage) {
    let link = document.getElementById('best' + stage);
    if (!link) {
      link = document.createElement('a');
      link.id = 'best' + stage;
      link.className = 'best-run';
      link.download = 'stage' + stage + '.demo';
      document.getElementById('legend').append(link);
    }
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([Module.FS.readFile(path)], { type: 'text/plain' }));
    link.textContent = language.bestRun(stage);
    if (document.body.classList.contains('touch')) offerBestRunByTouch(path, stage);
  }
  // Touch players have no legend: the note says a new best was kept, with a link that saves it
  // and, where the browser shares files (navigator.share), one that shares it.
  function offerBestRunByTouch(path, stage) {
    const file = new File([Module.FS.readFile(path)], 'stage' + stage + '.demo',
      { type: 'text/plain' });
    const save = document.createElement('a');
    save.className = 'best-run-save';
    save.href = document.getElementById('best' + stage).href;
    save.download = file.name;
    save.textContent = language.save;
    const items = [language.newBest(stage) + ' ', save];
    if (navigator.canShare && navigator.canShare({ files: [file] })) {
      const share = document.createElement('a');
      share.className = 'best-run-share';
      share.href = '#';
      share.textContent = language.share;
      share.addEventListener('click', (e) => {
        e.preventDefault();
        navigator.share({ files: [file], title: file.name }).catch(() => {});
      });
      items.push(' · ', share);
    }
    note.replaceChildren(...items);
    note.hidden = false;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(() => { note.hidden = true; }, 20000);
  }

  // The first picture is start-up's black one; the title is the second shown.
  let uploads = 0;
  window.Module = {
    canvas: canvas,
    arguments: args,
    print: (text) => { console.log(text); if (text.startsWith('timedemo:')) result.timedemo = text; },
    printErr: (text) => { console.warn(text); lastError = text; },
    hmToggleFullscreen: toggleFullscreen,
    hmSetWholePixels: (on) => { wholePixels = on; layout(); },
    hmHoldAudio: (hold) => { held = hold; resumeAudio(); },
    hmAudioOpened: () => resumeAudio(),
    hmSettingsSaved: keepSettings,
    hmKeysChanged: (english, codes) => keysChanged(english, codes),
    hmRetryOffered: (offered) => { controlButtons[8].hidden = !offered; },
    hmFramePresented: () => {
      result.pictures = ++uploads;  // counted per refresh by bench/web_bench.mjs
      if (uploads === 2) {
        result.firstFrameMs = performance.now();  // since navigation
        performance.mark('hanemari-title');
      }
    },
    onExit: (code) => finish(code),
    onAbort: (what) => { if (!result.done) failed(language.stopped(String(what))); },
    onRuntimeInitialized: () => start(),
  };

  // A game that ends says so in the legend's place: why, when it was an error (not only in the
  // console), or how to play again.
  let lastError = '';
  function sayOnPage(text, error) {
    legend.textContent = text;
    legend.className = 'said';
    legend.removeAttribute('style');
    if (error) legend.style.color = '#e88';
    message = true;
    layout();
  }
  function finish(code) {
    const FS = Module.FS;
    result.exitCode = code;
    if (code !== 0) {
      sayOnPage(lastError.replace(/^hanemari: /, '') || 'The game stopped (' + code + ').', true);
    } else if (!testRun) {
      // The player chose to quit: the picture stays, and the page offers to play again (by
      // loading the page again: an installed app has no reload of its own), in the game's
      // language, with the best runs to take away.
      const bestRuns = [...document.querySelectorAll('a.best-run')];
      sayOnPage(language.ended + ' ', false);
      const again = document.createElement('button');
      again.type = 'button';
      again.id = 'play-again';
      again.textContent = language.playAgain;
      again.addEventListener('click', () => location.reload());
      legend.append(again, ...bestRuns);
      layout();
    }
    controlButtons[8].hidden = true;
    // The game has ended: its controls step aside for what the page says.
    for (const c of document.querySelectorAll('.touch-controls')) c.style.display = 'none';
    try { result.trace = FS.readFile('/run/trace.jsonl', { encoding: 'utf8' }); } catch {}
    try { result.record = FS.readFile('/run/record.demo', { encoding: 'utf8' }); } catch {}
    for (const n of shots) {
      try {
        const bytes = FS.readFile('/run/shot-' + n + '.png');
        let s = '';
        for (let i = 0; i < bytes.length; i += 8192)
          s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        result.shots[n] = btoa(s);
      } catch {}
    }
    result.done = true;
  }

  // ---- The data, and the service worker ---------------------------------------------------
  // files.json lists every file of the build. The game starts once the code, the files marked
  // "start" (the images) and the text atlas of the language it starts in have arrived; the
  // rest follows behind it, one file after the other: the other language's atlas ("text"),
  // then the title's sounds ("title") smallest first, so the effects come before the title
  // track, then the stages' tracks ("play") in the list's order. A sound still on its way gets
  // its handle at once and plays once it is there (src/media/sound.cpp); an image still on its
  // way (none today), or the atlas of a language chosen in the pause menu before it arrived,
  // is waited for with the loading bar shown (src/media/web/files.cpp, font.cpp). A file that
  // does not arrive is left out, so the game meets it as a missing file, as on the desktop
  // (its kit names it in the console then).
  //
  // Every file is held against the size and SHA-256 the list gives it, as a server half-way
  // through a deployment can send a page, a script, a wasm and data of two builds, or a file
  // cut short. One that differs is asked for once more past every cache (and the list with
  // it), as a copy kept from before the deployment or one read while it changed would be. The
  // page, its script and the wasm must then be the list's, or the page says so and the game
  // does not start; a data file that still differs or is missing (damaged on the server) is
  // given to the game as it came, as the desktop meets such a file, and the page names it.
  // Browsers hash only in secure contexts (https, localhost): elsewhere the sizes are compared.
  const files = {};          // the game's path -> bytes, until main starts
  const later = new Map();   // the game's path -> a later file: { file, arrived, fetching }
  const loading = document.getElementById('loading');
  let build = null, running = false;
  const gamePath = (p) => '/data/' + p.replace(/^data\//, '');
  function putFile(path, bytes) {
    if (!running) { files[path] = bytes; return; }
    makeFolders(path);
    Module.FS.writeFile(path, bytes);
  }
  async function fetchBytes(path, cache) {
    const response = await fetch(path, cache ? { cache } : undefined);
    if (!response.ok) throw new Error('HTTP ' + response.status);
    return new Uint8Array(await response.arrayBuffer());
  }
  function fetchLater(entry) {
    if (!entry.fetching) {
      entry.fetching = fetchListed(entry.file).then(
        (bytes) => putFile(gamePath(entry.file.path), bytes), () => {}).then(() => {
        later.delete(gamePath(entry.file.path));
        entry.arrived();
      });
    }
    return entry.fetching;
  }
  // The game's path as its file system resolves it (the game loads "./BGM/...").
  function resolvePath(path) {
    const parts = [];
    const full = path.startsWith('/') ? path : Module.FS.cwd() + '/' + path;
    for (const p of full.split('/')) {
      if (p === '..') parts.pop();
      else if (p && p !== '.') parts.push(p);
    }
    return '/' + parts.join('/');
  }
  // A file the game asks for (a track it loads, an atlas it waits for) is fetched at once,
  // beside whatever else is on its way; the files fetched for later wait for it.
  const asked = new Set();  // the fetches of files the game asked for, until they end
  function fetchAsked(entry) {
    const fetching = fetchLater(entry);
    if (!entry.asked) {
      entry.asked = true;
      asked.add(fetching);
      fetching.then(() => asked.delete(fetching));
    }
    return fetching;
  }
  Module.hmFilePending = (path) => {
    const entry = later.get(resolvePath(path));
    // A stage's track, or the music room's: the player is playing.
    if (entry && entry.file.when === 'play') {
      fetchAsked(entry);
      startPlaying();
    }
    return !!entry;
  };
  Module.hmFileArrival = async (path) => {
    const entry = later.get(resolvePath(path));
    if (!entry) return;
    loading.style.display = '';
    bar.style.width = '0';
    await fetchAsked(entry);
    loading.style.display = 'none';
  };
  // The language the game starts in, found as its main finds it (src/app/main.cpp): the kept
  // settings' language (ja, en; auto: as if none), Japanese for a headless test run, else the
  // locale, which emscripten makes of the browser's first language (ja, or none: Japanese).
  // Guessed wrong, the game waits for its atlas at start-up: slower, never wrong.
  function startLanguage() {
    let chosen = null, section = '';
    try {
      for (const line of ((storage && storage.getItem(keptFiles.get('/home/web_user/.config/hanemari/settings.ini'))) || '').split(/\r?\n/)) {
        const heading = /^\s*\[\s*([^\]]*?)\s*\]/.exec(line);
        const pair = /^\s*([^=:;#]+?)\s*[=:]\s*(\S*)/.exec(line);
        if (heading) section = heading[1].toLowerCase();
        else if (pair && section === 'game' && pair[1].toLowerCase() === 'language')
          chosen = pair[2].toLowerCase();
      }
    } catch (e) { storageFailed(e); }
    if (chosen === 'ja' || chosen === 'en') return chosen;
    if (headless) return 'ja';
    const locale = ((navigator.languages && navigator.languages[0]) || 'C').replace('-', '_');
    return locale === 'C' || locale.startsWith('ja') ? 'ja' : 'en';
  }
  const firstAtlas = 'data/text_atlas_' + startLanguage() + '.bin';
  // Asked for at once, beside the list, which would only name it.
  const firstAtlasBytes = fetchBytes(firstAtlas);
  firstAtlasBytes.catch(() => {});
  const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
  async function matches(f, bytes) {
    if (!f || !bytes || bytes.length !== f.size) return false;
    if (!window.crypto || !crypto.subtle) return true;
    return hex(await crypto.subtle.digest('SHA-256', bytes)) === f.sha256;
  }
  const listed = (path) => build.files.find((f) => f.path === path);
  // A data file's bytes (`first`: already asked for): the list's, or as they came the second
  // time, named on the page; a file that does not come throws.
  const unlike = new Set();
  async function fetchListed(f, first = fetchBytes(f.path)) {
    const bytes = await first.catch(() => null);
    if (await matches(f, bytes)) return bytes;
    const again = await fetchBytes(f.path, 'reload').catch(() => null);
    if (await matches(f, again)) return again;
    unlike.add(f.path);
    warn('files', () => language.filesDiffer([...unlike].join(', ')));
    if (again || bytes) return again || bytes;
    throw new Error(f.path + ' did not arrive');
  }
  // The page, its script and the wasm. The page and page.js as the browser has them, the
  // copies running now; the script and the wasm asked for at once, as their preload links did.
  const code = { 'index.html': fetchBytes(location.href, 'force-cache'),
    'page.js': fetchBytes('page.js', 'force-cache'), 'hanemari.js': fetchBytes('hanemari.js'),
    'hanemari.wasm': fetchBytes('hanemari.wasm') };
  for (const bytes of Object.values(code)) bytes.catch(() => {});
  async function unlikeCode() {
    const wrong = [];
    for (const path of Object.keys(code))
      if (!await matches(listed(path), await code[path].catch(() => null))) wrong.push(path);
    return wrong;
  }
  async function fetchList(cache) {
    try {
      const response = await fetch('files.json', { cache });
      if (!response.ok) throw new Error('HTTP ' + response.status);
      return await response.json();
    } catch (e) {
      // Most often the page opened as a file (file://), where browsers refuse to fetch.
      throw new Error('cannot load the game\'s file list (files.json: ' + e.message +
                      '). Serve this folder from a web server, for example with web/serve.');
    }
  }
  // The list, and the code checked against it; then the game's script runs, with the wasm
  // checked here (Module.wasmBinary) and the script from the checked bytes themselves. A host
  // whose rules refuse a script made by the page gets the script from the server.
  async function startCode() {
    build = await fetchList('no-cache');
    let wrong = await unlikeCode();
    if (wrong.length) {
      build = await fetchList('reload');
      for (const path of ['hanemari.js', 'hanemari.wasm'])
        if (!await matches(listed(path), await code[path].catch(() => null)))
          code[path] = fetchBytes(path, 'reload');
      wrong = await unlikeCode();
      if (wrong.length) {
        const said = language.mixedBuild(wrong.join(', '));
        console.warn('hanemari: files of another build than files.json lists: ' + wrong.join(', '));
        throw new Error(said);
      }
    }
    Module.wasmBinary = await code['hanemari.wasm'];
    const script = document.createElement('script');
    script.src = URL.createObjectURL(new Blob([await code['hanemari.js']], { type: 'text/javascript' }));
    script.onerror = () => {
      const plain = document.createElement('script');
      plain.src = 'hanemari.js';
      plain.onerror = () => failed('cannot load the game\'s script (hanemari.js)');
      document.body.appendChild(plain);
    };
    document.body.appendChild(script);
  }
  let allArrived;
  const everything = new Promise((resolve) => { allArrived = resolve; });
  // Behind the title: its own sounds, smallest first. The rest (the other language's atlas,
  // the stages' tracks), for playing on and offline, only once the player plays: a first key,
  // click or touch, or a track the game asks for; one file after the other, each after the
  // files the game asked for meanwhile. With the build kept for offline (a service worker
  // answers from its cache) the rest costs no network and follows at once, as a newer build
  // waits for this page to have all its files.
  let startPlaying;
  const playing = new Promise((resolve) => { startPlaying = resolve; });
  if (navigator.serviceWorker && navigator.serviceWorker.controller) startPlaying();
  async function fetchTheRest() {
    const entries = [...later.values()];
    for (const entry of entries) if (entry.file.when === 'title') await fetchLater(entry);
    await playing;
    for (const entry of entries) {
      while (asked.size) await Promise.all(asked);
      await fetchLater(entry);
    }
    allArrived();
  }
  async function fetchAll() {
    await startCode();
    const data = build.files.filter((f) => f.path.startsWith('data/'));
    const starting = (f) => f.when === 'start' || f.path === firstAtlas;
    const behind = [...data.filter((f) => f.when === 'text' && !starting(f)),
                    ...data.filter((f) => f.when === 'title').sort((a, b) => a.size - b.size),
                    ...data.filter((f) => !['start', 'text', 'title'].includes(f.when))];
    for (const f of behind) {
      const entry = { file: f };
      entry.done = new Promise((resolve) => { entry.arrived = resolve; });
      later.set(gamePath(f.path), entry);
    }
    const first = data.filter(starting);
    const total = first.reduce((n, f) => n + f.size, 0) || 1;
    let loaded = 0;
    await Promise.all(first.map(async (f) => {
      try {
        files[gamePath(f.path)] = await fetchListed(f, f.path === firstAtlas ? firstAtlasBytes : undefined);
      } catch {}
      loaded += f.size;
      bar.style.width = (100 * loaded / total) + '%';
    }));
    const demo = params.get('replay') || params.get('timedemo');
    if (demo) {
      const response = await fetch('demos/' + encodeURIComponent(demo) + '.demo');
      // Said as the desktop says a missing demo, with its exit code; never run as an empty one.
      if (!response.ok) {
        const why = response.status === 404 ? 'no such file on the server' : 'HTTP ' + response.status;
        throw Object.assign(new Error(`cannot read demo '${demo}': ${why} (demos/${demo}.demo)`),
                            { exitCode: 2 });
      }
      files['/run/replay.demo'] = new Uint8Array(await response.arrayBuffer());
    }
  }
  const fetched = fetchAll();
  fetched.catch((e) => {
    console.warn('hanemari: ' + e.message);
    failed(e.message, e.exitCode);
  });
  // A start that failed (the list, the code, a demo) or a game the runtime stopped (its wasm
  // refused, a trap): said on the page, the loading bar gone.
  function failed(text, exitCode = 1) {
    loading.style.display = 'none';
    sayOnPage(text, true);
    if (result.exitCode === null) result.exitCode = exitCode;
    result.done = true;
  }

  // The service worker keeps this build for visits without the network (web/sw.js). It is
  // registered once every file has arrived, so its copy does not compete with the title's. A
  // newer build's worker, once it holds all of its files, takes over when this page has all of
  // its own in memory: from the next visit on, every file is the new build's.
  function offerTakeOver(worker) {
    if (!worker) return;
    const send = () => {
      if (worker.state === 'installed' && navigator.serviceWorker.controller)
        everything.then(() => worker.postMessage('take over'));
    };
    worker.addEventListener('statechange', send);
    send();
  }
  result.offline = null;  // the service worker's registration: 'ready', or why there is none
  everything.then(async () => {
    // The app's manifest: the browser fetches it and its install icon at once (40 KB), so it
    // comes with the worker, which installing needs too.
    const manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'app.webmanifest';
    document.head.append(manifest);
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') {
      result.offline = 'no service worker in this browser';
      return;
    }
    try {
      const registration = await navigator.serviceWorker.register('sw.js');
      offerTakeOver(registration.waiting);
      offerTakeOver(registration.installing);
      registration.addEventListener('updatefound', () => offerTakeOver(registration.installing));
      await navigator.serviceWorker.ready;
      result.offline = 'ready';
    } catch (e) {
      result.offline = String(e);
      console.warn('hanemari: this page will not play offline: ' + e);
    }
  });
  // ---- end of the data and the service worker ----------------------------------------------

  function start() { fetched.then(run, () => {}); }
  // The folders above a file's absolute path, made where missing.
  function makeFolders(path) {
    let dir = '';
    for (const p of path.split('/').slice(1, -1)) {
      dir += '/' + p;
      try { Module.FS.mkdir(dir); } catch {}
    }
  }
  function run() {
    const FS = Module.FS;
    FS.mkdir('/run');
    for (const [path, bytes] of Object.entries(files)) {
      const full = path.startsWith('/') ? path : '/data/' + path.replace(/^data\//, '');
      makeFolders(full);
      FS.writeFile(full, bytes);
    }
    running = true;
    // Every data folder, the files still on their way included: the game looks for its
    // folders before it loads anything.
    for (const path of later.keys()) makeFolders(path);
    restoreSettings();
    if (document.body.classList.contains('touch')) Module._hmTouchShown();
    loading.style.display = 'none';
    loading.querySelector('p').remove();  // the bar alone when the game waits for a file
    canvas.focus();
    performance.mark('hanemari-main');  // what came before is what the start waited for
    fetchTheRest();
    Module.callMain(args);
  }

  // ---- The page's language and legend, touch controls, and what the page refuses ------------
  // The game tells the page its language and the codes of the keys bound to its seven keys
  // (confirm, dash, jump, up, down, left, right); the page's lang, the legend and the controls'
  // names follow them.
  const words = {
    ja: { move: '移動', dash: 'ダッシュ', jump: 'ジャンプ', door: '扉に入る', confirm: '決定',
      menu: 'メニュー', fullscreen: '全画面 (F11)', gap: '\u3000', canvas: '跳鞠譚 ゲーム画面',
      controls: { 0: ['決定', '決定'], 1: ['ダッシュ', 'ダッシュ（押している間）'],
        2: ['ジャンプ', 'ジャンプ'], 3: ['▲', '上・扉に入る'], 4: ['▼', '下'], 5: ['◀', '左'],
        6: ['▶', '右'], 7: ['❚❚', 'ポーズメニュー'], 8: ['やり直す', 'ステージをやり直す'] },
      pad: '移動',
      noFullscreen: 'ここでは全画面表示にできません。',
      frameRefuses: 'ゲームを載せたページがこの枠に全画面表示を許可していません。',
      ownTab: 'ゲームを別のタブで開く', bestRun: (n) => 'ステージ' + n + 'のベストラン',
      notKept: 'ブラウザの保存領域がいっぱいのため、記録と設定を保存できませんでした。次に保存するときにもう一度試します。',
      mixedBuild: (list) => 'サーバーにあるゲームのファイルの版がそろっていません（更新の途中かもしれません）: ' + list + '。しばらくしてからページを再読み込みしてください。',
      filesDiffer: (list) => 'サーバーにあるゲームのファイルのうち、次のものが届かないか、この版のものではありません: ' + list + '。しばらくしてからページを再読み込みしてください。',
      stopped: (why) => 'ゲームが止まりました（' + why + '）。ページを再読み込みしてください。',
      keptNow: '記録と設定を保存しました。',
      notKeptHere: 'このブラウザではページが何も保存できないため、記録と設定はこのページを閉じると失われます。',
      turn: '横向きにすると画面が大きくなります',
      ended: 'ゲームを終了しました。', playAgain: 'もう一度遊ぶ',
      newBest: (n) => 'ステージ' + n + 'のベストランを記録しました。', save: '保存',
      share: '共有' },
    en: { move: 'move', dash: 'dash', jump: 'jump', door: 'at a door: enter', confirm: 'choose',
      menu: 'menu', fullscreen: 'Fullscreen (F11)', gap: ' · ', canvas: '跳鞠譚 game screen',
      controls: { 0: ['OK', 'Confirm'], 1: ['Dash', 'Dash (hold)'], 2: ['Jump', 'Jump'],
        3: ['▲', 'Up / enter door'], 4: ['▼', 'Down'], 5: ['◀', 'Left'], 6: ['▶', 'Right'],
        7: ['❚❚', 'Pause menu'], 8: ['Retry', 'Retry the stage'] }, pad: 'Move',
      noFullscreen: 'Fullscreen is not available here.',
      frameRefuses: 'The page showing the game does not allow fullscreen for its frame.',
      ownTab: 'Open the game in a tab of its own', bestRun: (n) => 'Best run, stage ' + n,
      notKept: 'Your records and settings could not be saved: this browser\'s storage for the site is full. They are tried again at the next save.',
      keptNow: 'Your records and settings are saved now.',
      mixedBuild: (list) => 'The game\'s files on the server are of different versions (an update may be under way): ' + list + '. Reload the page in a while.',
      filesDiffer: (list) => 'These of the game\'s files on the server did not arrive or are not of this version: ' + list + '. Reload the page in a while.',
      stopped: (why) => 'The game stopped (' + why + '). Reload the page to play again.',
      notKeptHere: 'This browser lets the page keep nothing: your records and settings are lost when the page closes.',
      turn: 'Turn the phone sideways for a larger picture',
      ended: 'The game has ended.', playAgain: 'Play again',
      newBest: (n) => 'A new best run on stage ' + n + '.', save: 'Save', share: 'Share' },
  };
  // Until the game says it, the language it is expected to start in.
  let language = firstAtlas.includes('_en.') ? words.en : words.ja;
  const keySigns = { ArrowLeft: '←', ArrowRight: '→', ArrowUp: '↑', ArrowDown: '↓',
    Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Backslash: '\\',
    Semicolon: ';', Quote: '\'', Backquote: '`', Comma: ',', Period: '.', Slash: '/',
    Escape: 'Esc', ShiftLeft: 'Left Shift', ShiftRight: 'Right Shift', ControlLeft: 'Left Ctrl',
    ControlRight: 'Right Ctrl', AltLeft: 'Left Alt', AltRight: 'Right Alt' };
  function keySign(code) {
    if (/^Key[A-Z]$/.test(code)) return code.slice(3);
    if (/^Digit[0-9]$/.test(code)) return code.slice(5);
    return keySigns[code] || code || '?';  // '?': a key the browser cannot press
  }
  let legendReady = false;
  function keysChanged(english, codes) {
    language = english ? words.en : words.ja;
    document.documentElement.lang = english ? 'en' : 'ja';
    canvas.setAttribute('aria-label', language.canvas);
    for (const [control, [label, name]] of Object.entries(language.controls)) {
      const button = controlButtons[control];
      button.textContent = label;
      button.setAttribute('aria-label', name);
    }
    padFace.setAttribute('aria-label', language.pad);
    turn.textContent = language.turn;
    // The legend: each game key by the key bound to it; P opens the menu unless it is bound
    // (Escape does too, but in a browser it also leaves fullscreen, so it is not offered).
    const [confirm, dash, jump, up, , left, right] = codes;
    const items = [[[left, right], language.move], [[dash], language.dash],
      [[jump], language.jump], [[up], language.door], [[confirm], language.confirm]];
    if (!codes.includes('KeyP')) items.push([['KeyP'], language.menu]);
    const keys = document.getElementById('keys');
    if (!keys) return;  // the game has ended: the legend says so instead
    keys.replaceChildren();
    items.forEach(([list, what], i) => {
      if (i > 0) keys.append(language.gap);
      list.forEach((code, k) => {
        const kbd = document.createElement('kbd');
        kbd.textContent = keySign(code);
        keys.append(...(k > 0 ? [' ', kbd] : [kbd]));
      });
      keys.append(' ' + what);
    });
    document.getElementById('fullscreen').textContent = language.fullscreen;
    legendReady = true;
    if (warnings.size) showWarnings();
    layout();
  }

  // The legend where the picture leaves room: in a bar under it (the picture moved up, so that
  // the two are centred together, where the room above and below it is enough), else in the
  // bar beside it, else not at all. Touch players have the controls instead. A message about
  // the game's end shows under the picture in the room layout() left for it.
  function placeLegend() {
    canvas.style.marginBottom = '';
    if (legend.classList.contains('said')) {
      canvas.style.marginBottom = legendHeight() + 8 + 'px';
      return;
    }
    legend.className = '';
    legend.removeAttribute('style');
    if (!legendReady || document.body.classList.contains('touch')) return;
    const a = area.getBoundingClientRect();
    legend.style.left = a.left + 'px';
    legend.style.width = a.width + 'px';
    const bar = legendHeight() + 8;  // CSS pixels
    if (bar <= a.height - canvas.getBoundingClientRect().height) {
      canvas.style.marginBottom = bar + 'px';
      const c = canvas.getBoundingClientRect();
      legend.style.top = c.bottom + (a.bottom - c.bottom - legendHeight()) / 2 + 'px';
      legend.className = 'shown';
      return;
    }
    const c = canvas.getBoundingClientRect(), side = c.left - a.left;
    if (side >= 160) {
      legend.style.left = a.left + 8 + 'px';
      legend.style.width = side - 16 + 'px';
      legend.className = 'aside';
      legend.style.top = a.bottom - legendHeight() - 8 + 'px';
      legend.classList.add('shown');
    }
  }

  // Fullscreen refused (an iframe without allow="fullscreen", a browser without it): the page
  // says so for a while, with a link to the game on its own where it is framed.
  const note = document.getElementById('note');
  let noteTimer = 0;
  function fullscreenRefused() {
    const framed = window.top !== window.self;
    note.textContent = framed ? language.frameRefuses + ' ' : language.noFullscreen;
    if (framed) {
      const link = document.createElement('a');
      link.href = location.href;
      link.target = '_blank';
      link.rel = 'noopener';
      link.textContent = language.ownTab;
      note.append(link);
    }
    note.hidden = false;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(() => { note.hidden = true; }, 8000);
  }

  // Touch controls: shown from the start where touch is the only pointer, else on the first
  // touch; a key or a gamepad puts them away. Each finger holds what it rests on: the pad
  // says which arrows by where the finger is from its centre, so a thumb slides from left to
  // right; the buttons hold their key while touched. Several fingers at once add up.
  const padFace = document.querySelector('#pad .face');
  const controlButtons = {};
  for (const button of document.querySelectorAll('.touch-controls button'))
    controlButtons[button.dataset.control] = button;
  const downCount = [0, 0, 0, 0, 0, 0, 0, 0, 0];
  const fingers = new Map();  // pointerId: the controls it holds
  function setControl(control, change) {
    const was = downCount[control] > 0;
    downCount[control] += change;
    const down = downCount[control] > 0;
    controlButtons[control].classList.toggle('on', down);
    if (down !== was && !result.done && Module._hmTouchControl)
      Module._hmTouchControl(control, down ? 1 : 0);
  }
  // A finger down holds `controls` (on the pad's dead centre, none); null: it went up.
  function hold(finger, controls) {
    const before = fingers.get(finger) || new Set();
    for (const c of before) if (!(controls && controls.has(c))) setControl(c, -1);
    if (controls) for (const c of controls) if (!before.has(c)) setControl(c, +1);
    if (controls) fingers.set(finger, controls); else fingers.delete(finger);
  }
  function releaseAll() { for (const finger of [...fingers.keys()]) hold(finger, null); }
  // The pad's arrows under a point: a small dead centre, and both of two arrows on diagonals.
  function padArrows(e) {
    const r = padFace.getBoundingClientRect();
    const dx = (e.clientX - r.left - r.width / 2) / (r.width / 2);
    const dy = (e.clientY - r.top - r.height / 2) / (r.height / 2);
    const arrows = new Set(), dead = 0.2;
    if (Math.abs(dx) > dead && Math.abs(dx) >= 0.5 * Math.abs(dy)) arrows.add(dx < 0 ? 5 : 6);
    if (Math.abs(dy) > dead && Math.abs(dy) >= 0.7 * Math.abs(dx)) arrows.add(dy < 0 ? 3 : 4);
    return arrows;
  }
  function onControl(e) {
    const target = e.currentTarget;
    if (e.type === 'pointerdown') {
      if (e.pointerType === 'mouse' && e.button !== 0) return;
      e.preventDefault();
      try { target.setPointerCapture(e.pointerId); } catch {}
    } else if (!fingers.has(e.pointerId)) {
      return;  // a mouse moving over, or a finger already let go
    }
    if (e.type === 'pointerup' || e.type === 'pointercancel' || e.type === 'lostpointercapture')
      hold(e.pointerId, null);
    else if (target === padFace) hold(e.pointerId, padArrows(e));
    else if (e.type === 'pointerdown') hold(e.pointerId, new Set([Number(target.dataset.control)]));
  }
  const controlTargets = [padFace, ...document.querySelectorAll('#buttons button')];
  for (const target of controlTargets)
    for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel',
      'lostpointercapture'])
      target.addEventListener(type, onControl);

  function showTouch(on) {
    if (document.body.classList.contains('touch') === on) return;
    document.body.classList.toggle('touch', on);
    if (!on) releaseAll();
    layout();
  }
  // The game's texts name what the player holds: the touch controls from a touch on (a key
  // or a pad tells the game itself).
  addEventListener('pointerdown', (e) => {
    if (e.pointerType !== 'touch') return;
    showTouch(true);
    if (Module._hmTouchShown && !result.done) Module._hmTouchShown();
  }, true);
  addEventListener('keydown', (e) => { if (e.isTrusted) showTouch(false); }, true);
  addEventListener('gamepadconnected', () => showTouch(false));
  // The controls' place and size (CSS pixels). Every target is at least 44 x 44, a thumb's
  // (Apple asks 44 pt, Material 48 dp): the pad at least 132 across, so that each of its arrows
  // (34 % of it) is 44; a button at least 56, so that the pause button (0.85 of one high) is
  // 47; 18 % of a button between two. Landscape: the pad left and the buttons right of a
  // picture as high as the screen, in the bars it leaves, widened to the controls' room where
  // the bars are too narrow. Portrait: the picture at the top, as wide as the screen; the
  // controls at the bottom, under the thumbs, as large as half the width allows; the room
  // between them says, where the picture would be larger held the other way, that turning the
  // phone makes it so.
  const turn = document.getElementById('turn');
  const padSmallest = 132, buttonSmallest = 56;
  const clusterHigh = 3.36;  // the buttons' cluster, in buttons (shell.html: 0.85 + 1 + 1.15 + two gaps)
  function landscapeSide(width, height) {
    const thumb = Math.max(padSmallest + 8, Math.min(160, width * 0.15));
    return Math.min(width * 0.3, Math.max(thumb, (width - height * 4 / 3) / 2));
  }
  // The picture's width on a screen of this size with the touch controls.
  function pictureWidth(width, height) {
    if (width < height) return width;
    return Math.min(width - 2 * landscapeSide(width, height), height * 4 / 3);
  }
  function placeControls() {
    const style = getComputedStyle(stage);
    const width = stage.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const height = stage.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
    const landscape = width >= height;
    stage.classList.toggle('landscape', landscape);
    stage.classList.toggle('portrait', !landscape);
    const touch = document.body.classList.contains('touch');
    // A fifth larger held the other way is worth saying.
    turn.hidden = !touch || landscape || pictureWidth(height, width) < 1.2 * pictureWidth(width, height);
    if (!touch) return;
    let pad, button;
    if (landscape) {
      const side = landscapeSide(width, height);
      stage.style.setProperty('--side', side + 'px');
      pad = Math.max(padSmallest, Math.min(side - 8, height * 0.5, 200));
      button = Math.max(buttonSmallest, Math.min((side - 8) / 2.4, (height - 16) / clusterHigh, 84));
    } else {
      pad = Math.max(padSmallest, Math.min(width / 2 - 16, 200));
      button = Math.max(buttonSmallest, Math.min((width / 2 - 16) / 2.4, 84));
      // 12 px of margin above and below the controls (below: the screen's edge, a home bar).
      const below = Math.max(Math.floor(pad), clusterHigh * Math.floor(button)) + 24;
      stage.style.setProperty('--above', Math.min(width * 3 / 4, height - below) + 'px');
      stage.style.setProperty('--below', below + 'px');
    }
    stage.style.setProperty('--pad', Math.floor(pad) + 'px');
    stage.style.setProperty('--button', Math.floor(button) + 'px');
  }
  if (matchMedia('(hover: none) and (pointer: coarse)').matches) showTouch(true);

  // No scrolling, zooming, selecting or long-press menu over the game: the page is the game.
  // Links and the legend's button keep their taps.
  for (const type of ['touchstart', 'touchmove'])
    document.addEventListener(type, (e) => {
      if (e.cancelable && !e.target.closest('a, #legend button')) e.preventDefault();
    }, { passive: false });
  document.addEventListener('gesturestart', (e) => e.preventDefault());  // Safari's pinch
  stage.addEventListener('contextmenu', (e) => {
    if (document.body.classList.contains('touch') || e.pointerType === 'touch') e.preventDefault();
  });
  layout();

})();
