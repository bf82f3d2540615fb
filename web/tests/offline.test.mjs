// The page offline and across builds, in headless Chromium (puppeteer-core), always from a
// subfolder of the server as a game site serves it:
//   - the zip for iframe hosts is installable (Chromium finds its manifest, icons and worker
//     and names no installability error) and, visited once, plays again with the server gone;
//   - a server half-way through replacing the build (a new list, old files) leaves the old build
//     in place;
//   - a new build's files replace the old ones whole: after the reload that follows the update,
//     every file the page gets is the new build's;
//   - a first visit (no worker yet) to a server half-way through a deployment never starts a
//     mix: a file unlike the list is asked for again, and what stays unlike is said on the page.
// HANEMARI_WEB (default build/web) and HANEMARI_WEB_ZIP (default build/hanemari-web.zip) name
// the build; CHROMIUM the browser (default /usr/bin/chromium).
//   node --test web/tests/
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchChromium, stopServer, waitFor } from './harness.mjs';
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

const started = (page) => waitFor(page, 'window.hanemari && window.hanemari.firstFrameMs !== null', 'the game\'s first picture', long);
const cacheNames = (page) => page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('hanemari-')).sort());
// The player plays (a first key: a key the game does not use); on a first visit the page then
// fetches the rest of the build behind the game.
const play = (page) => page.keyboard.press('KeyQ');
// Once every file has arrived, the page registers its service worker and it holds the build.
async function keptForOffline(page) {
  await play(page);
  await waitFor(page, 'window.hanemari.offline === "ready"', 'the build kept for offline play', long);
}

// A second build made from `from`: the page, its scripts, the wasm (a custom section of its own
// at the end, which the runtime skips) and one sound changed, listed again.
function secondBuild(from, to) {
  fs.cpSync(from, to, { recursive: true });
  fs.appendFileSync(path.join(to, 'page.js'), '\nwindow.hanemariBuild = "B";\n');
  fs.appendFileSync(path.join(to, 'index.html'), '<!-- build B -->\n');
  fs.appendFileSync(path.join(to, 'hanemari.js'), '\n// build B\n');
  fs.appendFileSync(path.join(to, 'hanemari.wasm'), Buffer.from([0, 6, 5, ...Buffer.from('build')]));
  for (const f of ['page.js', 'index.html', 'hanemari.js', 'hanemari.wasm'])
    for (const copy of ['.br', '.gz']) fs.rmSync(path.join(to, f + copy), { force: true });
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
  await waitFor(page, () => {
    try { return Module.FS.stat('/data/BGM/music01.mp3').size > 0; } catch { return false; }
  }, 'a stage\'s track from the cache', long);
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
  await waitFor(page, async (name) => {
    const names = (await caches.keys()).filter((k) => k.startsWith('hanemari-'));
    return names.length === 1 && names[0] === name;
  }, 'the new build\'s cache alone', { ...long, args: ['hanemari-' + versionB] });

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

// A first visit to a deployment half done: each row's site is made from builds A and B; the
// page either starts (and names no file) or says on the page which files are not the list's,
// with the loading bar gone and the game never started.
describe('a first visit during a deployment', () => {
  let a, b;
  before(() => {
    a = path.join(scratch, 'first-a');
    b = path.join(scratch, 'first-b');
    fs.cpSync(web, a, { recursive: true });
    secondBuild(a, b);
  });
  const cut = (file) => fs.truncateSync(file, Math.floor(fs.statSync(file).size / 2));
  const fromA = (game, ...files) => {
    for (const f of files) {
      fs.copyFileSync(path.join(a, f), path.join(game, f));
      for (const copy of ['.br', '.gz']) fs.rmSync(path.join(game, f + copy), { force: true });
    }
  };
  for (const [what, fill, want, whileServing] of [
    ['B\'s build with A\'s wasm', (game) => { fs.cpSync(b, game, { recursive: true }); fromA(game, 'hanemari.wasm'); },
      ['hanemari.wasm']],
    ['B\'s page and list with A\'s script and wasm, and a track missing', (game) => {
      fs.cpSync(b, game, { recursive: true });
      fromA(game, 'hanemari.js', 'hanemari.wasm');
      fs.rmSync(path.join(game, 'data/BGM/music01.mp3'));
    }, ['hanemari.js', 'hanemari.wasm']],
    ['A\'s build with its wasm cut short', (game) => {
      fs.cpSync(a, game, { recursive: true });
      fs.rmSync(path.join(game, 'hanemari.wasm.br'));
      fs.rmSync(path.join(game, 'hanemari.wasm.gz'));
      cut(path.join(game, 'hanemari.wasm'));
    }, ['hanemari.wasm']],
    // A build broken before it was listed: the list holds, and the runtime refuses the wasm.
    ['a wasm cut short that the list names', (game) => {
      fs.cpSync(a, game, { recursive: true });
      fs.rmSync(path.join(game, 'hanemari.wasm.br'));
      fs.rmSync(path.join(game, 'hanemari.wasm.gz'));
      cut(path.join(game, 'hanemari.wasm'));
      execFileSync('python3', [stamp, game, worker], { stdio: ['ignore', 'ignore', 'inherit'] });
    }, ['CompileError']],
    // The old wasm answered first, the new one once the deployment is done: asked again, it starts.
    ['A\'s wasm first, then B\'s build whole', (game) => {
      fs.cpSync(b, game, { recursive: true });
      fromA(game, 'hanemari.wasm');
    }, null, (s) => {
      s.server.on('request', (request) => {
        if (request.url.includes('hanemari.wasm')) {
          fs.copyFileSync(path.join(b, 'hanemari.wasm'), path.join(s.game, 'hanemari.wasm'));
        }
      });
    }],
  ]) {
    test(what, async () => {
      const s = await site('first-' + what.replace(/\W+/g, '-'), fill);
      whileServing?.(s);
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.goto(s.url + '?mute=1');
      await waitFor(page, 'window.hanemari && (window.hanemari.done || window.hanemari.firstFrameMs !== null)', 'the game started or stopped', long);
      const state = await page.evaluate(() => ({
        started: window.hanemari.firstFrameMs !== null,
        said: document.getElementById('legend').className === 'said' ? document.getElementById('legend').textContent : '',
        warnings: document.getElementById('warnings')?.hidden === false ? document.getElementById('warnings').textContent : '',
        loading: document.getElementById('loading').style.display,
      }));
      if (!want) {
        assert.deepEqual(state, { started: true, said: '', warnings: '', loading: 'none' });
      } else {
        assert.equal(state.started, false);
        assert.equal(state.loading, 'none', 'the loading bar is gone');
        for (const name of want) assert.ok(state.said.includes(name), `the page names ${name}: ${state.said}`);
      }
      await context.close();
      stopServer(s.server);
    });
  }
});
