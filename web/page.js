// The page's side of the browser build: loads the game's data into its file system with a
// loading bar, starts main with arguments from the URL (?replay=NAME&trace=1&headless=1&
// shots=N,N&seed=N&frames=N, or ?timedemo=NAME, for tests and benchmarks), keeps the player's
// settings in localStorage, scales the picture, handles fullscreen, and starts the sound at the
// player's first key or click, as browsers require. The game starts as soon as what the title
// needs has arrived; a service worker keeps the build for visits without the network.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage');
  const legend = document.getElementById('legend');
  const bar = document.querySelector('#loading div');
  const result = { done: false, exitCode: null, trace: null, shots: {}, firstFrameMs: null };
  window.hanemari = result;

  // The largest whole scale of 640 x 480 that fits, leaving room for the legend.
  function layout() {
    const full = document.fullscreenElement === stage;
    const room = full ? 0 : legend.offsetHeight + 8;
    const scale = Math.max(1, Math.min(Math.floor(innerWidth / 640),
                                       Math.floor((innerHeight - room) / 480)));
    canvas.style.width = 640 * scale + 'px';
    canvas.style.height = 480 * scale + 'px';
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
    try { storage.setItem(settingsKey, Module.FS.readFile(path, { encoding: 'utf8' })); }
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
    hmHoldAudio: (hold) => { held = hold; resumeAudio(); },
    hmAudioOpened: () => resumeAudio(),
    hmSettingsSaved: keepSettings,
    hmFramePresented: () => {
      result.pictures = ++uploads;  // counted per refresh by bench/web_bench.mjs
      if (uploads === 2) {
        result.firstFrameMs = performance.now();  // since navigation
        performance.mark('hanemari-title');
      }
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

  // ---- The data, and the service worker ---------------------------------------------------
  // files.json lists every file of the build. The game starts once the code and the files
  // marked "start" (the text atlas and the images) have arrived; the sounds follow behind it,
  // one after the other: the title's ("title") smallest first, so the effects come before the
  // title track, then the stages' tracks ("play") in the list's order. A sound still on its way
  // gets its handle at once and plays once it is there (src/media/sound.cpp); an image still on
  // its way (none today) is waited for with the loading bar shown (src/media/web/files.cpp). A
  // file that does not arrive is left out, so the game meets it as a missing file, as on the
  // desktop (its kit names it in the console then).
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
  async function fetchBytes(path) {
    const response = await fetch(path);
    if (!response.ok) throw new Error('HTTP ' + response.status);
    return new Uint8Array(await response.arrayBuffer());
  }
  function fetchLater(entry) {
    if (!entry.fetching) {
      entry.fetching = fetchBytes(entry.file.path).then(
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
  Module.hmFilePending = (path) => later.has(resolvePath(path));
  Module.hmFileArrival = async (path) => {
    const entry = later.get(resolvePath(path));
    if (!entry) return;
    loading.style.display = '';
    bar.style.width = '0';
    await fetchLater(entry);
    loading.style.display = 'none';
  };
  let allArrived;
  const everything = new Promise((resolve) => { allArrived = resolve; });
  async function fetchTheRest() {
    for (const entry of [...later.values()]) await fetchLater(entry);
    allArrived();
  }
  async function fetchAll() {
    try {
      const response = await fetch('files.json');
      if (!response.ok) throw new Error('HTTP ' + response.status);
      build = await response.json();
    } catch (e) {
      // Most often the page opened as a file (file://), where browsers refuse to fetch.
      throw new Error('cannot load the game\'s file list (files.json: ' + e.message +
                      '). Serve this folder from a web server, for example with web/serve.');
    }
    const data = build.files.filter((f) => f.path.startsWith('data/'));
    const behind = [...data.filter((f) => f.when === 'title').sort((a, b) => a.size - b.size),
                    ...data.filter((f) => f.when !== 'title' && f.when !== 'start')];
    for (const f of behind) {
      const entry = { file: f };
      entry.done = new Promise((resolve) => { entry.arrived = resolve; });
      later.set(gamePath(f.path), entry);
    }
    const first = data.filter((f) => f.when === 'start');
    const total = first.reduce((n, f) => n + f.size, 0) || 1;
    let loaded = 0;
    await Promise.all(first.map(async (f) => {
      try { files[gamePath(f.path)] = await fetchBytes(f.path); } catch (e) {}
      loaded += f.size;
      bar.style.width = (100 * loaded / total) + '%';
    }));
    const demo = params.get('replay') || params.get('timedemo');
    if (demo) {
      const response = await fetch('demos/' + encodeURIComponent(demo) + '.demo');
      files['/run/replay.demo'] = response.ok ? new Uint8Array(await response.arrayBuffer())
                                              : new Uint8Array();
    }
  }
  const fetched = fetchAll();
  fetched.catch((e) => {
    console.warn('hanemari: ' + e.message);
    loading.style.display = 'none';
    sayOnPage(e.message, true);
    result.exitCode = 1;
    result.done = true;
  });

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
    running = true;
    // Every data folder, the files still on their way included: the game looks for its
    // folders before it loads anything.
    for (const path of later.keys()) makeFolders(path);
    restoreSettings();
    loading.style.display = 'none';
    canvas.focus();
    fetchTheRest();
    Module.callMain(args);
  }

  const script = document.createElement('script');
  script.src = 'hanemari.js';
  document.body.appendChild(script);
})();
