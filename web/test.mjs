// The browser build's tests, in headless Chromium driven by puppeteer-core:
//   traces   every regression demo replayed in the page gives the desktop's trace, line for line
//   shots    chosen frames of the page equal the desktop's --screenshot, pixel for pixel
//   assets   a missing and a damaged file give the desktop's trace, and one console line each
//   player   keys pressed as a player would reach stage 1 and the music room; the picture
//            changes and the sound starts at the first key, not before; in a hidden tab the
//            game holds still and silent
//   embed    the zip unpacked on one origin, in an iframe of a page on another: a click gives
//            the game the keyboard, also after the host's page had the focus
//   pad      a gamepad through the Gamepad API drives the game and opens the pause menu
//   settings a volume set in the pause menu by keys is kept over a reload; a run with a test
//            parameter leaves the stored settings alone; a stored text the game refuses is
//            kept, one with a NUL stored whole; a storage that throws leaves the game
//            playing, with one console line
// node web/test.mjs --game DESKTOP_HANEMARI --data DESKTOP_DATA_DIR [--web build/web]
//   [--demos tests/demos] [--zip build/hanemari-web.zip] [--only traces,shots,assets,player,
//   embed,pad,settings] [--look DIR: the player's views
//   saved there as PNG, to look at]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { startServer } from './serve.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const opts = { web: path.join(here, '../build/web'), demos: path.join(here, '../tests/demos'),
  only: 'traces,shots,assets,player,embed,pad,settings' };
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const k of ['web', 'demos', 'game', 'data', 'zip']) if (opts[k]) opts[k] = path.resolve(opts[k]);
const only = new Set(opts.only.split(','));
const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// ---- PNG decoding (8-bit RGB or RGBA, no interlace: what the game and Chromium write) -----
function decodePng(buffer) {
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at), type = buffer.toString('latin1', at + 4, at + 8);
    const data = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[data[9]];
      if (data[8] !== 8 || !channels || data[12] !== 0) throw new Error('unsupported PNG');
    } else if (type === 'IDAT') idat.push(data);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? line[x - channels] : 0, b = previous[x], c = x >= channels ? previous[x - channels] : 0;
      let p = 0;
      if (filter === 1) p = a; else if (filter === 2) p = b; else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) { const e = a + b - c, pa = Math.abs(e - a), pb = Math.abs(e - b), pc = Math.abs(e - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      line[x] = (line[x] + p) & 255;
    }
    for (let x = 0; x < width; ++x) for (let k = 0; k < 3; ++k) out[(y * width + x) * 3 + k] = line[x * channels + k];
    previous = line;
  }
  return { width, height, rgb: out };
}

// ---- The desktop's side -----------------------------------------------------------------
function desktopRun(demo, extra, dataDir = opts.data) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'hanemari-web-'));
  const trace = path.join(dir, 'trace.jsonl');
  execFileSync(opts.game, ['--headless', '--datadir', dataDir, '--replay', demo, '--trace', trace, ...extra],
    { stdio: ['ignore', 'ignore', 'pipe'], cwd: dir });
  const text = fs.readFileSync(trace, 'utf8');
  return { dir, trace: text };
}

// ---- The page's side --------------------------------------------------------------------
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true, args: ['--no-sandbox', '--disable-gpu', '--mute-audio', '--window-size=800,640'] });

async function withServer(config, body) {
  const server = await startServer({ root: opts.web, demos: opts.demos, ...config });
  try { return await body(`http://127.0.0.1:${server.address().port}/`); } finally { server.close(); }
}

// Opens the page with `query`, waits for main to end and returns its results and console.
async function pageRun(base, query, timeout = 300000) {
  const page = await browser.newPage();
  const consoleLines = [];
  page.on('console', (m) => consoleLines.push(m.text()));
  page.on('pageerror', (e) => consoleLines.push('pageerror: ' + e.message));
  await page.goto(base + 'index.html?' + query);
  await page.waitForFunction('window.hanemari && window.hanemari.done', { timeout, polling: 200 });
  const result = await page.evaluate(() => window.hanemari);
  await page.close();
  return { ...result, console: consoleLines };
}

const settle = (ms) => new Promise((r) => setTimeout(r, ms));

// A fingerprint of the picture on the canvas of a page or frame (all of it, at whatever whole
// scale the page holds it).
function fingerprint(target) {
  return target.evaluate(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let h = 2166136261;
    for (let i = 0; i < d.length; i += 7) h = Math.imul(h ^ d[i], 16777619);
    return h >>> 0;
  });
}

function firstDifference(a, b) {
  const x = a.split('\n'), y = b.split('\n');
  for (let i = 0; i < Math.max(x.length, y.length); ++i) if (x[i] !== y[i]) return i;
  return -1;
}

const demos = fs.readdirSync(opts.demos).filter((f) => f.endsWith('.demo')).map((f) => f.slice(0, -5)).sort();

if (only.has('traces')) await withServer({}, async (base) => {
  for (const name of demos) {
    const expected = zlib.gunzipSync(fs.readFileSync(path.join(opts.demos, name + '.trace.gz'))).toString('utf8');
    const run = await pageRun(base, `replay=${name}&trace=1&headless=1`);
    const line = firstDifference(run.trace || '', expected);
    check(run.exitCode === 0 && line < 0, `trace ${name}: ${line < 0 ? expected.split('\n').length - 1 + ' lines equal' : 'first difference at line ' + (line + 1)}`);
  }
});

// Frames chosen to show every kind of picture: title and menus (text), the music room (its
// JPEG background and the most text), stages, the boss's arena with its fade, a result screen.
const shots = { menus: [12, 40], music_room: [30, 120], stage1_door: [200], stage3_door: [150],
  boss_won: [1150, 1395], stage2_lost: [400, 1795] };
if (opts.game && only.has('shots')) await withServer({}, async (base) => {
  for (const [name, frames] of Object.entries(shots)) {
    if (!demos.includes(name)) continue;
    const demo = path.join(opts.demos, name + '.demo');
    const desktop = desktopRun(demo, frames.flatMap((n) => ['--screenshot', `${n}:shot-${n}.png`]));
    const run = await pageRun(base, `replay=${name}&headless=1&shots=${frames.join(',')}`);
    for (const n of frames) {
      const desktopFile = path.join(desktop.dir, `shot-${n}.png`);
      const a = fs.existsSync(desktopFile) ? decodePng(fs.readFileSync(desktopFile)) : null;
      const b = run.shots[n] ? decodePng(Buffer.from(run.shots[n], 'base64')) : null;
      const same = a && b && a.width === b.width && a.height === b.height && a.rgb.equals(b.rgb);
      check(same, `screenshot ${name} frame ${n}: ${same ? 'pixel-identical' : a && b ? 'pixels differ' : 'missing'}`);
      if (!same && b) fs.writeFileSync(path.join(os.tmpdir(), `web-${name}-${n}.png`), Buffer.from(run.shots[n], 'base64'));
    }
  }
});

if (opts.game && only.has('assets')) {
  const hidden = 'data/image/zako1.png', damaged = 'data/image/fire.png';
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'hanemari-data-'));
  for (const d of ['image', 'BGM', 'SE']) fs.cpSync(path.join(opts.data, d), path.join(copy, d), { recursive: true });
  fs.rmSync(path.join(copy, 'image/zako1.png'));
  const bytes = fs.readFileSync(path.join(copy, 'image/fire.png'));
  bytes.fill(0x5a, 0, 64);
  fs.writeFileSync(path.join(copy, 'image/fire.png'), bytes);
  const demo = path.join(opts.demos, 'stage1_door.demo');
  const desktop = desktopRun(demo, [], copy);
  await withServer({ hide: [hidden], corrupt: [damaged] }, async (base) => {
    const run = await pageRun(base, 'replay=stage1_door&trace=1&headless=1');
    check(run.exitCode === 0 && run.trace === desktop.trace, 'missing and damaged image: the desktop\'s trace');
    for (const file of ['zako1.png', 'fire.png']) {
      const lines = run.console.filter((l) => l.includes(file));
      check(lines.length === 1, `one console line names ${file}: ${JSON.stringify(lines)}`);
    }
  });
  fs.rmSync(copy, { recursive: true });
}

// A demo named in the URL that the server does not have is said to be missing, with the
// desktop's exit code for a missing demo, and never replayed as an empty file.
if (only.has('assets')) await withServer({}, async (base) => {
  const run = await pageRun(base, 'replay=no_such_demo&trace=1&headless=1');
  const said = run.console.filter((l) => l.includes('no_such_demo'));
  check(run.exitCode === 2 && said.length === 1 && said[0].includes('no such file on the server') &&
    !run.console.some((l) => l.includes('empty file')),
    `a missing ?replay= demo is said to be missing (exit ${run.exitCode}, ${JSON.stringify(run.console)})`);
});

// The server answers what it cannot decode with 400 and nothing outside its folders, links
// included, and goes on serving. Paths are sent as they are: fetch would resolve the dots.
if (only.has('assets')) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'hanemari-serve-'));
  fs.writeFileSync(path.join(root, 'index.html'), 'ok');
  fs.symlinkSync('/etc/passwd', path.join(root, 'passwd'));
  const outside = fs.mkdtempSync(path.join(os.tmpdir(), 'hanemari-outside-'));
  fs.writeFileSync(path.join(outside, 'secret.txt'), 'secret');
  fs.symlinkSync(outside, path.join(root, 'out'));
  fs.mkdirSync(path.join(root, 'folder'));
  const server = await startServer({ root, demos: opts.demos });
  const port = server.address().port;
  const get = (rawPath) => new Promise((resolve) => {
    http.get({ host: '127.0.0.1', port, path: rawPath }, (response) => {
      response.resume();
      response.on('end', () => resolve(response.statusCode));
    }).on('error', (e) => resolve(e.code));
  });
  // A link leading out may be refused (403) or denied to exist (404).
  const out = [403, 404];
  for (const [rawPath, want] of [['/%', [400]], ['/%E0%A4%A', [400]], ['/index.html%00', [400]],
    ['/passwd', out], ['/out/secret.txt', out], ['/folder', [404]],
    ['/../../../../etc/passwd', [404]], ['/%2e%2e/%2e%2e/%2e%2e/etc/passwd', [404]],
    ['/demos/..%2f..%2f..%2f..%2fetc/passwd', [404]], ['/demos/menus.demo', [200]], ['/', [200]]]) {
    const got = await get(rawPath);
    check(want.includes(got), `serve: ${rawPath} answers ${got} (expected ${want.join(' or ')})`);
  }
  server.close();
  fs.rmSync(root, { recursive: true });
  fs.rmSync(outside, { recursive: true });
}

// Opened as a file, as a player might open the unpacked zip: browsers fetch nothing there, and
// the page says how to serve it instead of loading for ever.
if (only.has('assets')) {
  const page = await browser.newPage();
  await page.goto('file://' + path.join(opts.web, 'index.html'));
  await page.waitForFunction('window.hanemari && window.hanemari.done', { timeout: 60000 });
  const said = await page.$eval('#legend', (e) => e.textContent);
  check(said.includes('web server') && await page.evaluate(() => window.hanemari.exitCode) === 1,
    `opened as a file, the page says how to serve it (${JSON.stringify(said)})`);
  await page.close();
}

if (only.has('player')) await withServer({}, async (base) => {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1100 });
  const errors = [], printed = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => printed.push(m.text()));
  const picture = () => fingerprint(page);
  const audio = () => page.evaluate(() => ({ state: Module.hmAudio ? Module.hmAudio.context.state : 'none',
    frames: Module.hmAudioFrames || 0, peak: Module.hmAudioPeak || 0 }));
  const look = async (name) => {
    if (opts.look) await page.screenshot({ path: path.join(opts.look, name + '.png') });
  };
  const press = async (key) => { await page.keyboard.press(key, { delay: 60 }); await settle(250); };

  await page.goto(base + 'index.html');
  await page.waitForFunction('window.hanemari.firstFrameMs !== null', { timeout: 60000 });
  await settle(1000);
  const title = await picture();
  await look('1-title');
  const before = await audio();
  check(before.frames === 0, `silent before the first key (${JSON.stringify(before)})`);
  const size = () => page.evaluate(() => {
    const style = document.getElementById('canvas').style;
    return style.width + ' ' + style.height;
  });
  const filled = await size();
  check(filled === '1400px 1050px', `the picture fills 1400 x 1100 at 4:3 (${filled})`);
  await press('Enter');
  await settle(1500);
  const after = await audio();
  check(after.state === 'running' && after.frames > 0 && after.peak > 0, `sound runs after the first key (${JSON.stringify(after)})`);
  const stageSelect = await picture();
  await look('2-stage-select');
  check(stageSelect !== title, 'Enter on the title shows the stage select');
  await press('Enter');
  await settle(1000);
  const stage1 = await picture();
  await look('3-stage1');
  check(stage1 !== stageSelect && stage1 !== title, 'Enter on the stage select shows stage 1');
  await page.keyboard.down('ArrowRight');
  await settle(800);
  await page.keyboard.up('ArrowRight');
  check(await picture() !== stage1, 'holding Right moves the picture on');
  await look('4-stage1-moved');
  // Another tab in front hides this one: the game holds still and silent until it is back.
  // (Chromium still runs a hidden page's timers once a second, so a game that did not hold
  // would move on.)
  const other = await browser.newPage();
  await other.bringToFront();
  await settle(1500);  // a hidden page's timers run once a second: the game has seen it by now
  const hidden = await page.evaluate(() => document.visibilityState);
  const held = await picture();
  await settle(2500);
  const heldAudio = await audio();
  check(hidden === 'hidden' && await picture() === held && heldAudio.state === 'suspended',
    `in a hidden tab the game holds still and silent (${hidden}, ${heldAudio.state})`);
  await other.close();
  await page.bringToFront();
  // Back in front, the pause menu the lost focus opened is closed with Escape, as on the
  // desktop.
  await settle(300);
  await press('Escape');
  await page.keyboard.down('ArrowRight');
  await settle(600);
  await page.keyboard.up('ArrowRight');
  check(await picture() !== held && (await audio()).state === 'running',
    'with the focus back and the pause menu closed by Escape it goes on');
  const scrolled = await page.evaluate(() => scrollY);
  check(scrolled === 0, 'the arrow keys do not scroll the page');
  // Keys the game reads are the game's; the browser's own keys keep their default action.
  const defaults = await page.evaluate(() => [['ArrowDown'], ['KeyZ'], ['Space'], ['Enter'],
    ['F5'], ['F12'], ['KeyR', true], ['KeyW', true], ['Tab']].map(([code, ctrlKey]) => {
    const e = new KeyboardEvent('keydown', { code, key: code, ctrlKey: !!ctrlKey, bubbles: true, cancelable: true });
    document.getElementById('canvas').dispatchEvent(e);
    window.dispatchEvent(new KeyboardEvent('keyup', { code, key: code, bubbles: true }));
    return `${ctrlKey ? 'Ctrl+' : ''}${code}:${e.defaultPrevented ? 'game' : 'browser'}`;
  }).join(' '));
  check(defaults === 'ArrowDown:game KeyZ:game Space:browser Enter:game F5:browser F12:browser Ctrl+KeyR:browser Ctrl+KeyW:browser Tab:browser',
    `keys the game reads are the game's, the browser's keep their action (${defaults})`);
  // F11 puts the picture in fullscreen filling the screen, and takes it out.
  await press('F11');
  await settle(500);
  const full = await page.evaluate(() => [document.fullscreenElement && document.fullscreenElement.id,
    document.getElementById('canvas').style.width]);
  await press('F11');
  await settle(500);
  const back = await page.evaluate(() => [document.fullscreenElement, document.getElementById('canvas').style.width]);
  check(full[0] === 'stage' && back[0] === null && back[1] === '1400px',
    `F11 enters fullscreen (${full}) and leaves it (${back[1]})`);

  await page.goto(base + 'index.html');
  await page.waitForFunction('window.hanemari.firstFrameMs !== null', { timeout: 60000 });
  await settle(1000);
  const title2 = await picture();
  await press('ArrowDown');
  await press('Enter');
  await settle(1000);
  const room = await picture();
  await look('5-music-room');
  check(room !== title2, 'Down and Enter on the title show the music room');
  await press('ArrowDown');
  await settle(300);
  check(await picture() !== room, 'Down in the music room moves its cursor');
  check(errors.length === 0, `no page errors ${JSON.stringify(errors)}`);
  // F12 went to the browser only: a picture saved in the page's files would go with the page.
  const shots = printed.filter((l) => l.includes('screenshot'));
  check(shots.length === 0, `F12 saves no picture that would be lost (${JSON.stringify(shots)})`);
  await page.close();
});

// The zip as a game host serves it: unpacked under a folder of its own on one origin, shown in
// an iframe of a page on another. A click on the picture gives the game the keyboard, also
// after the focus went to the host's page.
if (opts.zip && only.has('embed')) {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'hanemari-zip-'));
  const gameDir = path.join(site, 'games', 'hanemari');
  fs.mkdirSync(gameDir, { recursive: true });
  execFileSync('python3', ['-m', 'zipfile', '-e', opts.zip, gameDir]);
  const hostDir = fs.mkdtempSync(path.join(os.tmpdir(), 'hanemari-host-'));
  const gameServer = await startServer({ root: site });
  const gameUrl = `http://127.0.0.1:${gameServer.address().port}/games/hanemari/index.html`;
  fs.writeFileSync(path.join(hostDir, 'index.html'), `<!doctype html><body style="margin:0">
<input id="chat" value=""><br>
<iframe id="game" src="${gameUrl}" width="700" height="560" allow="autoplay; fullscreen; gamepad"></iframe>`);
  const hostServer = await startServer({ root: hostDir });
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 700 });
  const errors = [], warnings = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.text().includes('hanemari:')) warnings.push(m.text()); });
  await page.goto(`http://127.0.0.1:${hostServer.address().port}/index.html`);
  const frame = await (await page.$('#game')).contentFrame();
  await frame.waitForFunction('window.hanemari && window.hanemari.firstFrameMs !== null', { timeout: 60000 });
  const picture = () => fingerprint(frame);
  const press = async (key) => { await page.keyboard.press(key, { delay: 60 }); await settle(300); };
  const clickPicture = async () => {
    const box = await (await frame.$('#canvas')).boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await settle(300);
  };
  await settle(800);
  const title = await picture();
  check(new URL(page.url()).origin !== new URL(frame.url()).origin, 'the zip\'s page runs in an iframe of another origin');
  await clickPicture();
  await press('Enter');
  await settle(700);
  const select = await picture();
  const sound = await frame.evaluate(() => Module.hmAudio && Module.hmAudio.context.state);
  check(select !== title && sound === 'running', `a click on the picture, then Enter: the stage select, with sound (${sound})`);
  // The host's text field takes the focus: the game holds, and keys go to the field.
  await page.click('#chat');
  await settle(1200);
  const held = await picture();
  await page.keyboard.type('hi');
  await press('Enter');
  await settle(500);
  const typed = await page.$eval('#chat', (e) => e.value);
  check(typed === 'hi' && await picture() === held, `with the focus on the host's page the keys are the host's (${JSON.stringify(typed)}) and the game holds`);
  await clickPicture();
  await press('Escape');   // closes the pause menu the lost focus opened
  await press('Enter');
  await settle(700);
  const stage1 = await picture();
  check(stage1 !== held && stage1 !== select, 'a click on the picture gives the game the keyboard back: Enter starts stage 1');
  check(errors.length === 0 && warnings.length === 0,
    `no page errors and every file found in the iframe ${JSON.stringify(errors.concat(warnings))}`);
  await page.close();
  gameServer.close();
  hostServer.close();
  fs.rmSync(site, { recursive: true });
  fs.rmSync(hostDir, { recursive: true });
}

// A gamepad through the Gamepad API, as the page sees one: the standard layout's Start, D-pad
// and left stick drive the game like the desktop's pads, and Back opens the pause menu.
if (only.has('pad')) await withServer({}, async (base) => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.evaluateOnNewDocument(() => {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
    window.testPad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
      timestamp: 0, axes: [0, 0, 0, 0], buttons };
    navigator.getGamepads = () => [window.testPad, null, null, null];
  });
  const pad = (change) => page.evaluate(change);
  const button = (n, down) => pad(`testPad.buttons[${n}].pressed = ${down}; testPad.buttons[${n}].value = ${down ? 1 : 0}; testPad.timestamp++`);
  const picture = () => fingerprint(page);
  const tap = async (n) => { await button(n, true); await settle(150); await button(n, false); await settle(400); };
  await page.goto(base + 'index.html');
  await page.waitForFunction('window.hanemari.firstFrameMs !== null', { timeout: 60000 });
  await settle(800);
  const title = await picture();
  await tap(9);
  check(await picture() === title, 'a pad that has not announced itself is not read');
  await pad(() => { const e = new Event('gamepadconnected'); Object.defineProperty(e, 'gamepad', { value: window.testPad }); window.dispatchEvent(e); });
  await settle(200);
  await tap(9);
  await settle(300);
  const select = await picture();
  check(select !== title, 'Start on the title: the stage select');
  await tap(9);
  await settle(700);
  const stage1 = await picture();
  check(stage1 !== select, 'Start on the stage select: stage 1');
  await button(15, true);
  await settle(700);
  await button(15, false);
  const moved = await picture();
  check(moved !== stage1, 'the D-pad\'s right moves the picture on');
  await pad('testPad.axes[0] = 1; testPad.timestamp++');
  await settle(700);
  await pad('testPad.axes[0] = 0; testPad.timestamp++');
  await settle(200);
  const stick = await picture();
  check(stick !== moved, 'the left stick moves the picture on');
  await tap(8);
  const menu = await picture();
  await button(15, true);
  await settle(700);
  await button(15, false);
  check(menu !== stick && await picture() === menu, 'Back opens the pause menu and the game holds under it');
  // Up from Resume wraps to Quit game; A chooses it. The page says how to play again.
  await tap(12);
  await tap(0);
  await page.waitForFunction('window.hanemari.done', { timeout: 10000 }).catch(() => {});
  const ended = await page.evaluate(() => [window.hanemari.exitCode, document.getElementById('legend').textContent]);
  check(ended[0] === 0 && ended[1].includes('Reload'), `Quit game in the pause menu ends the game and the page says so (${ended})`);
  check(errors.length === 0, `no page errors ${JSON.stringify(errors)}`);
  await page.close();
});

if (only.has('settings')) await withServer({}, async (base) => {
  const key = 'hanemari/settings.ini', file = '/home/web_user/.config/hanemari/settings.ini';
  // A page of a fresh profile (its own localStorage), with the game's title shown.
  async function open(context, query, prepare, ...args) {
    const page = await context.newPage();
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
    if (prepare) await page.evaluateOnNewDocument(prepare, ...args);
    await page.goto(base + 'index.html' + query);
    await page.waitForFunction('window.hanemari.firstFrameMs !== null', { timeout: 60000 });
    await settle(800);
    return { page, lines };
  }
  const keys = async (page, list) => {
    for (const k of list) { await page.keyboard.press(k, { delay: 60 }); await settle(200); }
  };
  // Escape opens the pause menu, Down reaches the music volume, each Left lowers it by one.
  const lowerMusic = (page, times) => keys(page, ['Escape', 'ArrowDown', ...Array(times).fill('ArrowLeft'), 'Escape']);
  const stored = (page) => page.evaluate((k) => localStorage.getItem(k), key);
  const musicIn = (text) => (/music_volume = (\d+)/.exec(text || '') || [])[1];

  const context = await browser.createBrowserContext();
  let { page } = await open(context, '');
  await lowerMusic(page, 3);
  check(musicIn(await stored(page)) === '7', `three Lefts on the music volume are stored: ${JSON.stringify(await stored(page))}`);
  await page.reload();
  await page.waitForFunction('window.hanemari.firstFrameMs !== null', { timeout: 60000 });
  await settle(800);
  // One more Left stores 6 only if the game started from the stored 7 (from the default, 9).
  await lowerMusic(page, 1);
  const kept = await stored(page);
  check(musicIn(kept) === '6' && /hint_seen = true/.test(kept), `after a reload the game goes on from the stored settings: ${JSON.stringify(kept)}`);
  await page.close();
  // A test run: nothing restored for the game to read, and its saves not stored.
  ({ page } = await open(context, '?seed=5'));
  const restored = await page.evaluate((f) => { try { Module.FS.stat(f); return true; } catch (e) { return false; } }, file);
  await lowerMusic(page, 2);
  const saved = await page.evaluate((f) => { try { return Module.FS.readFile(f, { encoding: 'utf8' }); } catch (e) { return null; } }, file);
  check(!restored && musicIn(saved) === '8' && await stored(page) === kept,
    `a run with ?seed= neither reads nor writes the stored settings (restored ${restored}, its own file ${JSON.stringify(saved)})`);
  await page.close();
  await context.close();

  // A stored text the game refuses (over its 64 KiB) is never replaced by a save, and one
  // holding a NUL is stored whole, NUL and all, with only the changed lines new.
  const storedTexts = {
    'a 4 MB stored text': ['[sound]\nmusic_volume = 3\n' + ';'.repeat(4 << 20), (t) => t],
    'a stored text with a NUL': ['[sound]\nmusic_volume = 3\n; a\0b\n', (t) => t.replace('= 3', '= 2') + '\n[game]\nhint_seen = true\n'],
  };
  for (const [what, [text, after]] of Object.entries(storedTexts)) {
    const context = await browser.createBrowserContext();
    const { page } = await open(context, '', (t) => localStorage.setItem('hanemari/settings.ini', t), text);
    await lowerMusic(page, 1);
    const now = await stored(page);
    check(now === after(text), `${what}: the stored settings after a change are ${now === text ? 'unchanged' : JSON.stringify((now || '').slice(0, 80))}`);
    await context.close();
  }

  // A key the player bound is the game's: Space bound to jump no longer scrolls a host page.
  {
    const context = await browser.createBrowserContext();
    const { page } = await open(context, '', () =>
      localStorage.setItem('hanemari/settings.ini', '[keys]\njump = Space\n'));
    const taken = await page.evaluate(() => ['Space', 'KeyV'].map((code) => {
      const e = new KeyboardEvent('keydown', { code, key: code, bubbles: true, cancelable: true });
      document.getElementById('canvas').dispatchEvent(e);
      window.dispatchEvent(new KeyboardEvent('keyup', { code, key: code, bubbles: true }));
      return `${code}:${e.defaultPrevented ? 'game' : 'browser'}`;
    }).join(' '));
    check(taken === 'Space:game KeyV:browser', `a key bound in the settings is the game's (${taken})`);
    await context.close();
  }

  // Storage that throws: the game plays on its defaults, and one console line says why.
  const failing = {
    'localStorage denied': () => Object.defineProperty(window, 'localStorage', {
      get() { throw new DOMException('access denied', 'SecurityError'); } }),
    'storage full': () => { Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); }; },
  };
  for (const [what, prepare] of Object.entries(failing)) {
    const context = await browser.createBrowserContext();
    const { page, lines } = await open(context, '', prepare);
    const picture = () => page.evaluate(() => document.getElementById('canvas').toDataURL());
    const before = await picture();
    await lowerMusic(page, 2);
    await keys(page, ['Escape']);
    const menu = await picture();
    const said = lines.filter((l) => l.includes('settings are not kept'));
    check(said.length === 1 && menu !== before && !lines.some((l) => l.startsWith('pageerror')),
      `${what}: the game plays on, one console line says why (${JSON.stringify(said)})`);
    await context.close();
  }
});

await browser.close();
console.log(failures.length ? `${failures.length} browser check(s) failed` : 'every browser check passed');
process.exit(failures.length ? 1 : 0);
