// The page's side of the browser build: loads the game's data into its file system with a
// loading bar, starts main with arguments from the URL (?replay=NAME&trace=1&headless=1&
// shots=N,N&seed=N&frames=N, or ?timedemo=NAME, for tests and benchmarks), keeps the player's
// settings in localStorage, scales the picture, handles fullscreen, and starts the sound at the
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
      files['/run/replay.demo'] = response.ok ? new Uint8Array(await response.arrayBuffer())
                                              : new Uint8Array();
    }
  }
  const fetched = fetchAll();
  fetched.catch((e) => {
    console.warn('hanemari: ' + e.message);
    document.getElementById('loading').remove();
    sayOnPage(e.message, true);
    result.exitCode = 1;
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
