// The page's side of the browser build: loads the game's data into its file system with a
// loading bar, starts main with arguments from the URL (?replay=NAME&trace=1&headless=1&
// shots=N,N&seed=N&frames=N, or ?timedemo=NAME, for tests and benchmarks), keeps the player's
// settings in localStorage, sizes the picture, handles fullscreen, and starts the sound at the
// player's first key or click, as browsers require.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage');
  const legend = document.getElementById('legend');
  const bar = document.querySelector('#loading div');
  const result = { done: false, exitCode: null, trace: null, shots: {}, firstFrameMs: null };
  window.hanemari = result;

  // The picture in an area of the page (CSS pixels): as large as fits at 4:3, with sharp pixel
  // edges. The canvas holds it at the next whole scale up of the screen pixels it covers
  // (drawn by nearest neighbour, src/media/web/window.cpp), and the browser's smooth scaling
  // takes that down to the exact size, so an edge blends over about one screen pixel and no
  // column is doubled. With "whole pixels only" (the pause menu): the largest whole scale in
  // screen pixels, pixelated. Returns the picture's size on the page.
  let wholePixels = false;
  function sizeCanvas(areaWidth, areaHeight) {
    const ratio = window.devicePixelRatio || 1;
    const across = Math.floor(areaWidth * ratio), down = Math.floor(areaHeight * ratio);
    let width, height;  // screen pixels
    let scale = 1;  // of the canvas's pixels over 640 x 480
    if (wholePixels) {
      const whole = Math.max(1, Math.min(Math.floor(across / 640), Math.floor(down / 480)));
      width = 640 * whole;
      height = 480 * whole;
    } else {
      width = Math.max(1, Math.min(across, Math.round(down * 4 / 3)));
      height = Math.max(1, Math.min(down, Math.round(width * 3 / 4)));
      scale = Math.min(8, Math.max(1, Math.ceil(width / 640)));
    }
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
    canvas.style.imageRendering = wholePixels ? 'pixelated' : 'auto';
    if (canvas.width !== 640 * scale) {
      canvas.width = 640 * scale;
      canvas.height = 480 * scale;
      // A resized canvas starts blank.
      if (window.Module && Module.hmShowPicture) Module.hmShowPicture();
    }
    return { width: width / ratio, height: height / ratio };
  }

  // The legend never takes room from the picture: it shows beneath it where there is room, and
  // hides where there is not. A message about the game's end always shows.
  let message = false;
  function layout() {
    const full = document.fullscreenElement === stage;
    legend.hidden = false;
    const room = full ? 0 : legend.offsetHeight + 8;
    const size = sizeCanvas(innerWidth, innerHeight - (message ? room : 0));
    legend.hidden = !message && innerHeight - size.height < room;
  }
  addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', () => { layout(); canvas.focus(); });
  layout();

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else stage.requestFullscreen().catch(() => {});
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
    Module.hmAudioLive = true;
    resumeAudio();
  }
  addEventListener('keydown', gesture, true);
  addEventListener('mousedown', gesture, true);

  const headless = params.get('headless') === '1';
  const args = ['--datadir', '/data'];
  if (headless) args.push('--headless');
  if (params.get('mute') === '1') args.push('--mute');
  if (params.get('seed')) args.push('--seed', params.get('seed'));
  if (params.get('replay')) args.push('--replay', '/run/replay.demo');
  if (params.get('timedemo')) args.push('--timedemo', '/run/replay.demo');
  if (params.get('trace') === '1') args.push('--trace', '/run/trace.jsonl');
  const shots = (params.get('shots') || '').split(',').filter((s) => /^\d+$/.test(s));
  for (const n of shots) args.push('--screenshot', n + ':/run/shot-' + n + '.png');
  if (params.get('frames')) args.push('--frames', params.get('frames'));

  // The player's settings: the game reads and saves them where its settings path resolves in
  // emscripten's file system (HOME is /home/web_user), and the page keeps their text in
  // localStorage between visits. A run driven by test parameters neither reads nor writes
  // them, so its results never depend on this browser's state. A storage that throws
  // (disabled, private mode, full) leaves the defaults, with one console line saying why.
  const settingsPath = '/home/web_user/.config/hanemari/settings.ini';
  const settingsKey = 'hanemari/settings.ini';
  const testRun = ['replay', 'timedemo', 'trace', 'headless', 'shots', 'seed', 'frames']
    .some((p) => params.has(p));
  let storage = null;
  function storageFailed(e) {
    if (storage !== false) console.warn('hanemari: settings are not kept in this browser: ' + e);
    storage = false;
  }
  if (!testRun) {
    try { storage = window.localStorage; } catch (e) { storageFailed(e); }
  }
  function restoreSettings() {
    if (!storage) return;
    try {
      const text = storage.getItem(settingsKey);
      if (text === null) return;
      makeFolders(settingsPath);
      Module.FS.writeFile(settingsPath, text);
    } catch (e) { storageFailed(e); }
  }
  function keepSettings(path) {
    if (!storage) return;
    // Decoded whole: the file system's own 'utf8' reading stops at a NUL byte.
    try { storage.setItem(settingsKey, new TextDecoder().decode(Module.FS.readFile(path))); }
    catch (e) { storageFailed(e); }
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
    hmFramePresented: () => {
      if (++uploads === 2) result.firstFrameMs = performance.now();  // since navigation
    },
    onExit: (code) => finish(code),
    onRuntimeInitialized: () => start(),
  };

  // A game that ends says so in the legend's place: why, when it was an error (not only in the
  // console), or how to play again.
  let lastError = '';
  function sayOnPage(text, error) {
    legend.textContent = text;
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
      // The player chose to quit: the picture stays, and the page says how to play again.
      sayOnPage('The game has ended. Reload the page to play again.', false);
    }
    try { result.trace = FS.readFile('/run/trace.jsonl', { encoding: 'utf8' }); } catch (e) {}
    for (const n of shots) {
      try {
        const bytes = FS.readFile('/run/shot-' + n + '.png');
        let s = '';
        for (let i = 0; i < bytes.length; i += 8192)
          s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        result.shots[n] = btoa(s);
      } catch (e) {}
    }
    result.done = true;
  }

  // The data: every file the manifest names, fetched side by side. A file that does not
  // arrive is left out, so the game meets it as a missing file, as on the desktop (its kit
  // names it in the console then).
  const files = {};
  async function fetchAll() {
    let manifest;
    try {
      const response = await fetch('manifest.json');
      if (!response.ok) throw new Error('HTTP ' + response.status);
      manifest = await response.json();
    } catch (e) {
      // Most often the page opened as a file (file://), where browsers refuse to fetch.
      throw new Error('cannot load the game\'s file list (manifest.json: ' + e.message +
                      '). Serve this folder from a web server, for example with web/serve.');
    }
    const total = manifest.files.reduce((n, f) => n + f.size, 0) || 1;
    let loaded = 0;
    await Promise.all(manifest.files.map(async (f) => {
      try {
        const response = await fetch(f.path);
        if (!response.ok) throw new Error('HTTP ' + response.status);
        files[f.path] = new Uint8Array(await response.arrayBuffer());
      } catch (e) {}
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
    document.getElementById('loading').remove();
    sayOnPage(e.message, true);
    result.exitCode = e.exitCode || 1;
    result.done = true;
  });
  let runtimeReady = false;
  function start() { runtimeReady = true; fetched.then(run, () => {}); }
  // The folders above a file's absolute path, made where missing.
  function makeFolders(path) {
    let dir = '';
    for (const p of path.split('/').slice(1, -1)) {
      dir += '/' + p;
      try { Module.FS.mkdir(dir); } catch (e) {}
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
    restoreSettings();
    document.getElementById('loading').remove();
    canvas.focus();
    Module.callMain(args);
  }

  const script = document.createElement('script');
  script.src = 'hanemari.js';
  document.body.appendChild(script);
})();
