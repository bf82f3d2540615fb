// What the browser tests in this folder share: where the builds are, Debian's Chromium driven by
// puppeteer-core, web/serve's own server (startServer) so the tests fetch the files as players
// do, the desktop game run beside the page, PNG decoding, and waiting on the game itself (its
// steps, its picture) rather than on the clock.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';
import { startServer } from '../serve.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const top = path.resolve(here, '../..');
const env = (name, otherwise) => path.resolve(process.env[name] || otherwise);

// The builds under test, as web/check names them in the environment:
//   HANEMARI_WEB      the browser build (default build/web)
//   HANEMARI_WEB_ZIP  its zip for iframe hosts (default build/hanemari-web.zip)
//   HANEMARI_GAME     the desktop game the page is held against (default build/dev/hanemari)
//   HANEMARI_DATA     that game's data folder (default: the game's own folder)
//   HANEMARI_DEMOS    the regression demos (default tests/demos)
//   HANEMARI_LOOK     a folder: the views a test takes are saved there as PNG, to look at
export const paths = {
  web: env('HANEMARI_WEB', path.join(top, 'build/web')),
  zip: env('HANEMARI_WEB_ZIP', path.join(top, 'build/hanemari-web.zip')),
  game: env('HANEMARI_GAME', path.join(top, 'build/dev/hanemari')),
  demos: env('HANEMARI_DEMOS', path.join(top, 'tests/demos')),
  look: process.env.HANEMARI_LOOK ? path.resolve(process.env.HANEMARI_LOOK) : null,
};
paths.data = env('HANEMARI_DATA', path.dirname(paths.game));

// Fails at once, naming what to build, when the browser build (or the desktop game) is missing.
export function needBuild({ game = false } = {}) {
  assert.ok(fs.existsSync(path.join(paths.web, 'index.html')), `no browser build in ${paths.web} (web/build)`);
  if (game) assert.ok(fs.existsSync(paths.game), `no desktop game at ${paths.game} (HANEMARI_GAME)`);
}

// ---- Waiting under load ------------------------------------------------------------------
// How many times slower than on a machine of its own the tests run now: the load per core (the
// tests share two cores with other builds and browsers, at loads up to 12), at least 1, at most
// 10; HANEMARI_TEST_SLOWNESS sets it. Read when a wait starts, so a wait begun under load gets
// the longer budget.
export function slowness() {
  const set = Number(process.env.HANEMARI_TEST_SLOWNESS);
  if (set > 0) return set;
  return Math.min(10, Math.max(1, os.loadavg()[0] / os.availableParallelism()));
}

// A budget of `ms` on an unloaded machine, as long as the machine is slow now.
export const budget = (ms) => Math.round(ms * slowness());

// What a page or frame shows, for a failure: its address, the game's state and the page's
// messages, or why it could not be read.
export async function pageState(target) {
  try {
    return await target.evaluate(() => {
      const game = window.hanemari || {};
      const text = (id) => document.getElementById(id)?.textContent.trim().slice(0, 120);
      return JSON.stringify({ url: location.href, title: document.title, firstFrameMs: game.firstFrameMs,
        done: game.done, exitCode: game.exitCode, steps: window.hmSteps,
        still: window.Module?.hmRefresh?.still, offline: game.offline, loading: text('loading'),
        note: text('note'), legend: text('legend'), body: document.body?.className });
    });
  } catch (e) {
    return `(not readable: ${e.message})`;
  }
}

// Waits in `target` (a page or frame) until `condition` (a function or an expression, given
// `args`) is true, within `timeout` ms of an unloaded machine's time (budget), and gives its
// value. A failure names what was awaited, the condition and what the page showed then.
export async function waitFor(target, condition, what, { args = [], timeout = 60000, polling = 50 } = {}) {
  const ms = budget(timeout);
  try {
    return await target.waitForFunction(condition, { timeout: ms, polling }, ...args);
  } catch (e) {
    if (e.name !== 'TimeoutError') throw e;
    const given = args.length ? ` of ${JSON.stringify(args)}` : '';
    assert.fail(`${what}: not within ${ms / 1000} s (${String(condition).replace(/\s+/g, ' ')}${given}); ` +
      `the page showed ${await pageState(target)}`);
  }
}

// Every page of `context` (and of contexts made from it) gets the budgets: puppeteer's 30 s for a
// navigation or a wait without a timeout of its own is too short under load.
function withBudgets(context) {
  const newPage = context.newPage.bind(context);
  context.newPage = async (...options) => {
    const page = await newPage(...options);
    page.setDefaultTimeout(budget(60000));
    return page;
  };
  return context;
}

// Headless Chromium without a GPU or a sound card; CHROMIUM names another binary.
export async function launchChromium(extraArgs = []) {
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true, args: ['--no-sandbox', '--disable-gpu', '--mute-audio', ...extraArgs],
    protocolTimeout: budget(180000) });
  withBudgets(browser.defaultBrowserContext());
  const createContext = browser.createBrowserContext.bind(browser);
  browser.createBrowserContext = async (...options) => withBudgets(await createContext(...options));
  return browser;
}

// `root` at / (and `demos` at /demos/) on 127.0.0.1: the server and its address, ending in /.
// `more` goes to startServer as it is (hide, corrupt).
export async function serveFolder(root, demos = null, more = {}) {
  const server = await startServer({ root, demos, ...more });
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// One Chromium and one server of the browser build (with `demos` at /demos/) for a test file:
// started before its first test, handed to `ready(browser, site)`, closed after its last.
export function withBrowserAndSite({ demos = null, args = [] } = {}, ready) {
  let browser = null, site = null;
  before(async () => {
    needBuild();
    site = await serveFolder(paths.web, demos);
    browser = await launchChromium(args);
    ready(browser, site);
  });
  after(async () => {
    await browser?.close();
    if (site) stopServer(site.server);
  });
}

// Stops a server, open connections (a page's keep-alive) included.
export function stopServer(server) {
  server.closeAllConnections();
  server.close();
}

// A scratch folder, gone when the test file ends.
export function scratchFolder(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  process.on('exit', () => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// ---- The game in the page -----------------------------------------------------------------
export const started = 'window.hanemari && window.hanemari.firstFrameMs !== null';

// Waits for the game's first picture and starts counting its steps (stepsOf).
export async function gameStarted(target, timeout = 120000) {
  await waitFor(target, `${started} && !!Module.hmRefresh`, 'the game\'s first picture', { timeout });
  await countSteps(target);
}

// Opens `url` in a new page of `context`, waits for main to end and gives its results
// (window.hanemari) with the page's console lines.
export async function pageRun(context, url, timeout = 300000) {
  const page = await context.newPage();
  const consoleLines = [];
  page.on('console', (m) => consoleLines.push(m.text()));
  page.on('pageerror', (e) => consoleLines.push('pageerror: ' + e.message));
  await page.goto(url);
  await waitFor(page, 'window.hanemari && window.hanemari.done', `the end of ${url}`, { timeout, polling: 200 });
  const result = await page.evaluate(() => window.hanemari);
  await page.close();
  return { ...result, console: consoleLines };
}

// A fingerprint of the picture on the canvas of a page or frame (all of it, at whatever whole
// scale the page holds it).
export function fingerprint(target) {
  return target.evaluate(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let h = 2166136261;
    for (let i = 0; i < d.length; i += 7) h = Math.imul(h ^ d[i], 16777619);
    return h >>> 0;
  });
}

// Counts the game's steps in window.hmSteps. Every step the game shows (paced, not headless)
// tells the page's refresh watch (Module.hmRefresh, src/media/web/clock.cpp) how many steps in
// a row brought no new picture, by one assignment to its `still`: that assignment is counted.
// Once per page load, after the first picture (the watch exists from the first step).
export function countSteps(target) {
  return target.evaluate(() => {
    const watch = Module.hmRefresh;
    if (!watch || window.hmSteps !== undefined) return;
    window.hmSteps = 0;
    let still = watch.still;
    Object.defineProperty(watch, 'still', { get: () => still, set: (v) => { still = v; ++window.hmSteps; } });
  });
}

export const stepsOf = (target) => target.evaluate(() => window.hmSteps);

// Waits until the game has run `steps` more steps than `from` (stepsOf's count; default: now),
// however long the machine takes to run them.
export async function afterSteps(target, steps, from = null, timeout = 60000) {
  const start = from ?? await stepsOf(target);
  await waitFor(target, (n) => window.hmSteps >= n, `${steps} steps of the game`,
    { args: [start + steps], timeout, polling: 20 });
}

// Polls `check` (async, true when done) until it holds, failing with `what` (a text, or an async
// function giving one then, to say what was seen instead) after `timeout` ms of an unloaded
// machine's time (budget).
export async function until(check, what, timeout = 60000) {
  const ms = budget(timeout), deadline = Date.now() + ms;
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) assert.fail(`${typeof what === 'function' ? await what() : what}: not within ${ms / 1000} s`);
    await new Promise((r) => setTimeout(r, 30));
  }
}

// Waits until the picture is no longer `from`, then until the screen has come to rest (`rest`
// steps in a row without a new picture: a fade or slide done) or has run `most` steps (a stage
// that never stands still), and gives the picture then.
export async function pictureChanges(target, from, what, rest = 10, most = 60) {
  await until(async () => await fingerprint(target) !== from, async () => `${what} (the picture stayed; ${await pageState(target)})`);
  const start = await stepsOf(target);
  await waitFor(target, (r, end) => Module.hmRefresh.still >= r || window.hmSteps >= end, `${what} at rest`,
    { args: [rest, start + most], polling: 20 });
  return fingerprint(target);
}

// ---- The desktop's side -------------------------------------------------------------------
// Replays `demo` in the desktop game (headless) with `extra` options, in a scratch folder;
// gives the folder and the trace.
export function desktopRun(demo, extra, dataDir = paths.data) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'hanemari-web-'));
  const trace = path.join(dir, 'trace.jsonl');
  execFileSync(paths.game, ['--headless', '--datadir', dataDir, '--replay', demo, '--trace', trace, ...extra],
    { stdio: ['ignore', 'ignore', 'pipe'], cwd: dir });
  return { dir, trace: fs.readFileSync(trace, 'utf8') };
}

// The first line (from 0) at which two texts differ, or -1.
export function firstDifference(a, b) {
  const x = a.split('\n'), y = b.split('\n');
  for (let i = 0; i < Math.max(x.length, y.length); ++i) if (x[i] !== y[i]) return i;
  return -1;
}

// ---- PNG ----------------------------------------------------------------------------------
// 8-bit RGB or RGBA, not interlaced (what the game and Chromium write): width, height and the
// pixels as R G B bytes, alpha dropped.
export function decodePng(buffer) {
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

// Gives the page's event loop `turns` turns of `ms` ms each (timers in a row), the chances the
// game had meanwhile to move: its waits for events are timers of the same loop. For what must
// not happen (a held game moving on), where no event says the game has looked.
export function pageTurns(target, turns, ms = 100) {
  return target.evaluate((n, wait) => new Promise((done) => {
    const turn = () => (--n <= 0 ? done() : setTimeout(turn, wait));
    setTimeout(turn, wait);
  }), turns, ms);
}

// Saves the page as `name`.png in HANEMARI_LOOK's folder, when one is named.
export async function look(page, name) {
  if (paths.look) await page.screenshot({ path: path.join(paths.look, name + '.png') });
}
