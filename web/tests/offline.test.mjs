// The page offline and across builds, in headless Chromium (puppeteer-core), always from a
// subfolder of the server as a game site serves it:
//   - the zip for iframe hosts is installable (Chromium finds its manifest, icons and worker
//     and names no installability error) and, visited once, plays again with the server gone;
//   - a server half-way through replacing the build (a new list, old files) leaves the old build
//     in place;
//   - a new build's files replace the old ones whole: after the reload that follows the update,
//     every file the page gets is the new build's.
// HANEMARI_WEB (default build/web) and HANEMARI_WEB_ZIP (default build/hanemari-web.zip) name
// the build; CHROMIUM the browser (default /usr/bin/chromium).
//   node --test web/tests/
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchChromium, stopServer } from './harness.mjs';
import { startServer } from '../serve.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const web = path.resolve(process.env.HANEMARI_WEB || path.join(here, '../../build/web'));
const zip = path.resolve(process.env.HANEMARI_WEB_ZIP || path.join(here, '../../build/hanemari-web.zip'));
const stamp = path.join(here, '../stamp.py'), worker = path.join(here, '../sw.js');
const long = { timeout: 120000, polling: 100 };

let browser, scratch;
before(async () => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'hanemari-offline-'));
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

const versionOf = (dir) => JSON.parse(fs.readFileSync(path.join(dir, 'files.json'), 'utf8')).version;

// A site folder with the build at games/hanemari/, served on 127.0.0.1.
async function site(name, fill) {
  const root = path.join(scratch, name), game = path.join(root, 'games', 'hanemari');
  fs.mkdirSync(game, { recursive: true });
  fill(game);
  const server = await startServer({ root });
  return { root, game, server, url: `http://127.0.0.1:${server.address().port}/games/hanemari/index.html` };
}

// A page in a profile of its own (its own service workers and caches), with its page errors.
async function open(url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await started(page);
  return { context, page, errors };
}

const started = (page) => page.waitForFunction('window.hanemari && window.hanemari.firstFrameMs !== null', long);
const cacheNames = (page) => page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('hanemari-')).sort());
// The player plays (a first key: a key the game does not use); on a first visit the page then
// fetches the rest of the build behind the game.
const play = (page) => page.keyboard.press('KeyQ');
// Once every file has arrived, the page registers its service worker and it holds the build.
async function keptForOffline(page) {
  await play(page);
  await page.waitForFunction('window.hanemari.offline === "ready"', long);
}

// A second build made from `from`: the page, its script and one sound changed, listed again.
function secondBuild(from, to) {
  fs.cpSync(from, to, { recursive: true });
  fs.appendFileSync(path.join(to, 'page.js'), '\nwindow.hanemariBuild = "B";\n');
  fs.appendFileSync(path.join(to, 'index.html'), '<!-- build B -->\n');
  fs.appendFileSync(path.join(to, 'data/SE/選択音.mp3'), Buffer.alloc(32));
  execFileSync('python3', [stamp, to, worker], { stdio: ['ignore', 'ignore', 'inherit'] });
}

test('the zip, from a subfolder, installs and plays again with the server gone', async () => {
  const s = await site('zip', (game) => execFileSync('python3', ['-m', 'zipfile', '-e', zip, game]));
  const { context, page, errors } = await open(s.url + '?mute=1');
  await keptForOffline(page);
  assert.deepEqual(await cacheNames(page), ['hanemari-' + versionOf(s.game)]);
  const cdp = await page.target().createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  assert.equal(manifest.url, new URL('app.webmanifest', s.url).href);
  assert.deepEqual(manifest.errors, []);
  // (A fresh profile for each test is an incognito one, which Chromium never installs from.)
  const installErrors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors
    .filter((e) => e.errorId !== 'in-incognito');
  assert.deepEqual(installErrors, []);
  const icons = await page.evaluate(async () => {
    const list = await (await fetch('app.webmanifest')).json();
    return Promise.all(list.icons.map(async (i) => `${i.src} ${(await fetch(i.src)).headers.get('Content-Type')}`));
  });
  assert.deepEqual(icons, ['icons/192.png image/png', 'icons/512.png image/png', 'icons/maskable-512.png image/png']);
  stopServer(s.server);
  await page.reload();
  await started(page);
  const state = await page.evaluate(() => ({ controlled: !!navigator.serviceWorker.controller,
    title: document.title, lang: document.documentElement.lang, exitCode: window.hanemari.exitCode }));
  // The title is the game's name in the language the game chose for this browser.
  assert.deepEqual(state, { controlled: true, title: state.lang === 'en' ? 'Hanemari' : '跳鞠譚',
    lang: state.lang, exitCode: null });
  // The stages' tracks come from the cache too, at once: with the build kept, the page takes
  // every file behind the title, as it costs no network.
  await page.waitForFunction(() => {
    try { return Module.FS.stat('/data/BGM/music01.mp3').size > 0; } catch { return false; }
  }, long);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a new build replaces the old one whole, never a mix', async () => {
  const a = path.join(scratch, 'build-a'), b = path.join(scratch, 'build-b');
  fs.cpSync(web, a, { recursive: true });
  secondBuild(a, b);
  // Half-way through a deployment: the new list and worker, the old files.
  const half = path.join(scratch, 'half-site', 'games', 'hanemari');
  fs.cpSync(a, half, { recursive: true });
  for (const f of ['files.json', 'sw.js']) fs.copyFileSync(path.join(b, f), path.join(half, f));
  const [versionA, versionB] = [versionOf(a), versionOf(b)];
  assert.notEqual(versionA, versionB);

  const s = await site('update', (game) => fs.cpSync(a, game, { recursive: true }));
  const { context, page, errors } = await open(s.url);
  await keptForOffline(page);
  assert.deepEqual(await cacheNames(page), ['hanemari-' + versionA]);

  // The half-deployed server: the new worker finds files that are not its build's and gives up.
  s.server.serveFrom(path.join(scratch, 'half-site'));
  const attempt = await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    const w = registration.installing || registration.waiting;
    if (!w) return 'no new worker';
    if (w.state !== 'redundant')
      await new Promise((done) => w.addEventListener('statechange', () => {
        if (w.state === 'redundant' || w.state === 'installed' || w.state === 'activated') done();
      }));
    return w.state;
  });
  assert.equal(attempt, 'redundant');
  assert.deepEqual(await cacheNames(page), ['hanemari-' + versionA]);

  // The whole new build on the server: the page of the old one, from its cache, lets the new
  // worker take over once it has its files, and the old cache goes.
  const siteB = path.join(scratch, 'b-site');
  fs.cpSync(b, path.join(siteB, 'games', 'hanemari'), { recursive: true });
  s.server.serveFrom(siteB);
  await page.reload();
  await started(page);
  assert.equal(await page.evaluate(() => window.hanemariBuild), undefined, 'the old build, from its cache');
  await page.waitForFunction(async (name) => {
    const names = (await caches.keys()).filter((k) => k.startsWith('hanemari-'));
    return names.length === 1 && names[0] === name;
  }, long, 'hanemari-' + versionB);

  // The next visit is the new build's, every file of it.
  await page.reload();
  await started(page);
  const listB = JSON.parse(fs.readFileSync(path.join(b, 'files.json'), 'utf8')).files;
  const seen = await page.evaluate(async (list) => {
    const hex = (buffer) => Array.from(new Uint8Array(buffer), (x) => x.toString(16).padStart(2, '0')).join('');
    const wrong = [];
    for (const f of list) {
      const bytes = await (await fetch(f.path)).arrayBuffer();
      if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== f.sha256) wrong.push(f.path);
    }
    return { mark: window.hanemariBuild, wrong,
      sound: Module.FS.stat('/data/SE/選択音.mp3').size };
  }, listB);
  const soundB = listB.find((f) => f.path === 'data/SE/選択音.mp3').size;
  assert.deepEqual(seen, { mark: 'B', wrong: [], sound: soundB });
  assert.deepEqual(errors, []);
  stopServer(s.server);
  await context.close();
});
