// The browser build's figures beside the desktop build's, in one run (docs/performance.md):
// transfer size of the page by part, navigation to the first title frame and the bytes before
// it, new pictures per display refresh while a stage plays, a timedemo in the page against the
// desktop's --timedemo, and CPU of the browser's processes idling on the title and replaying a
// stage in real time against the desktop game doing the same under Xvfb, and the bytes a first
// visit fetches in a minute on the title. With --lighthouse 1, Lighthouse 12.2.3 audits the page
// too: mobile performance and accessibility on its simulated mobile link, the first title frame
// with that link applied for real, and desktop performance (--lighthouse N: N runs of each;
// --only lighthouse: sizes, bytes and Lighthouse, without the rest). Every figure is printed
// with the machine's load average when it was taken.
//   node bench/web_bench.mjs --game DESKTOP_HANEMARI --data DESKTOP_DATA_DIR [--web build/web]
//     [--demo stage1_door] [--seconds 10] [--lighthouse N] [--only lighthouse] [--gzip 0]
//     [--lighthouse-bin PATH] [--title-seconds 60]
//   (the desktop game runs in an Xvfb of its own; Lighthouse is npx's lighthouse@12.2.3 unless
//   --lighthouse-bin names one installed outside the repo, e.g. after `npm install
//   lighthouse@12.2.3` in /tmp/lh: /tmp/lh/node_modules/.bin/lighthouse; --gzip 0 serves
//   without compression, as web/serve did before it offered it)
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
const here = path.dirname(new URL(import.meta.url).pathname);
const require = createRequire(path.join(here, '../web/package.json'));
const puppeteer = require('puppeteer-core');
const { startServer } = await import(path.join(here, '../web/serve.mjs'));

const opts = { web: path.join(here, '../build/web'), demos: path.join(here, '../tests/demos'),
  demo: 'stage1_door', seconds: '10' };
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const k of ['web', 'demos', 'game', 'data']) if (opts[k]) opts[k] = path.resolve(opts[k]);
const seconds = Number(opts.seconds);
const load = () => `load average ${os.loadavg()[0].toFixed(1)}`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- 1. transfer size ---------------------------------------------------------------------
const parts = {};
function walk(dir) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) { walk(p); continue; }
    const rel = path.relative(opts.web, p);
    if (/\.(br|gz)$/.test(rel)) continue;  // a server's compressed copies of the files below
    const part = rel.startsWith('data/') ? (/text_atlas\w*\.bin$/.test(rel) ? 'text atlas' : rel.split('/')[1]) : rel;
    parts[part] = (parts[part] || 0) + fs.statSync(p).size;
  }
}
walk(opts.web);
const total = Object.values(parts).reduce((a, b) => a + b, 0);
console.log('== transfer size (bytes, uncompressed)');
for (const [k, v] of Object.entries(parts).sort((a, b) => b[1] - a[1])) console.log(`  ${k.padEnd(16)} ${v}`);
console.log(`  ${'total'.padEnd(16)} ${total} (${(total / 1048576).toFixed(2)} MiB)`);

// ---- processes' CPU time --------------------------------------------------------------------
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']).toString());
function descendants(pid) {
  const all = fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d));
  const parent = {};
  for (const p of all) {
    try { parent[p] = fs.readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' ')[1]; } catch {}
  }
  const out = new Set([String(pid)]);
  let grown = true;
  while (grown) { grown = false; for (const [p, pp] of Object.entries(parent)) if (out.has(pp) && !out.has(p)) { out.add(p); grown = true; } }
  return [...out];
}
function cpuSeconds(pids) {
  let t = 0;
  for (const p of pids) {
    try { const f = fs.readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' '); t += Number(f[11]) + Number(f[12]); } catch {}
  }
  return t / ticksPerSecond;
}
async function cpuOver(pid) {
  const pids = descendants(pid);
  const a = cpuSeconds(pids);
  await sleep(seconds * 1000);
  return (100 * (cpuSeconds(descendants(pid)) - a)) / seconds;
}

const server = await startServer({ root: opts.web, demos: opts.demos, gzip: opts.gzip !== '0' });
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true, args: ['--no-sandbox', '--disable-gpu', '--mute-audio'] });
const browserPid = browser.process().pid;

// ---- 2. navigation to the first title frame, and the bytes it took ---------------------------
// Bytes on the wire (compression included, as web/serve sends them) of every response finished
// before the first title frame, from the page's Resource Timing; a fresh profile each time, so
// no service worker or HTTP cache serves any of it. On a local server, files fetched behind the
// running game may finish before the title's frame too, so also: the bytes of every request
// made before the game started (the page's hanemari-main mark; for pages without it, the first
// request for a file the list fetches behind the game), what the start waited for.
console.log(`== navigation to the first title frame (ms, local server, headless Chromium; 5 loads; ${load()})`);
const firsts = [];
let titleBytes = null;
for (let i = 0; i < 5; ++i) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(base + 'index.html');
  await page.waitForFunction('window.hanemari.firstFrameMs !== null', { timeout: 60000 });
  const [first, bytes, files, startBytes, startFiles] = await page.evaluate(async () => {
    const at = window.hanemari.firstFrameMs;
    const all = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    const entries = all.filter((e) => e.responseEnd <= at);
    const list = await (await fetch('files.json')).json();
    const behind = new Set(list.files.filter((f) => f.when === 'title' || f.when === 'play')
      .map((f) => new URL(f.path, location.href).href));
    const main = performance.getEntriesByName('hanemari-main')[0]?.startTime ??
      Math.min(...all.filter((e) => behind.has(e.name)).map((e) => e.startTime));
    const start = all.filter((e) => e.startTime < main);
    return [at, entries.reduce((n, e) => n + e.transferSize, 0), entries.length,
      start.reduce((n, e) => n + e.transferSize, 0), start.length];
  });
  firsts.push(first);
  titleBytes = { bytes, files, startBytes, startFiles };
  await context.close();
}
firsts.sort((a, b) => a - b);
console.log(`  web: ${firsts.map((t) => t.toFixed(0)).join(' ')} (median ${firsts[2].toFixed(0)})`);
console.log(`  bytes before the first title frame: ${titleBytes.bytes} in ${titleBytes.files} responses` +
            ` (${(titleBytes.bytes / 1048576).toFixed(2)} MiB)`);
console.log(`  bytes asked for before the game started: ${titleBytes.startBytes} in ${titleBytes.startFiles} responses`);
const everything = opts.only !== 'lighthouse';

// ---- 2a. a first visit that stays on the title ---------------------------------------------------
// Everything on the wire (the DevTools protocol's encoded lengths: compression and headers
// included, as web/serve sends them) in a fresh profile that loads the page and stays on the
// title without a key or a touch, over --title-seconds (60); and what had come by the first
// title frame's time.
{
  const titleSeconds = Number(opts['title-seconds'] || 60);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const finished = [];
  cdp.on('Network.loadingFinished', (e) => finished.push([Date.now(), e.encodedDataLength]));
  const visit = Date.now();
  await page.goto(base + 'index.html');
  await page.waitForFunction('window.hanemari.firstFrameMs !== null', { timeout: 60000 });
  const titleAt = Date.now();
  await sleep(Math.max(0, titleSeconds * 1000 - (Date.now() - visit)));
  const sum = (list) => list.reduce((n, [, b]) => n + b, 0);
  console.log(`== a first visit on the title (bytes on the wire; ${load()})`);
  console.log(`  by the first title frame: ${sum(finished.filter(([t]) => t <= titleAt))};` +
              ` after ${titleSeconds} s on the title: ${sum(finished)} in ${finished.length} responses`);
  await context.close();
}

// ---- 2b. new pictures per display refresh while stage 1 scrolls -------------------------------
// Each animation frame counts the game's pictures presented since the one before: a steady
// 60 Hz game shows exactly one per refresh of a 60 Hz display; 0 or 2 is judder. Counted from
// the 30th picture (the stage has begun) to the end of the demo.
if (everything) {
  console.log(`== pictures per refresh while ${opts.demo} plays (load average ${os.loadavg()[0].toFixed(1)})`);
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    // The page's hook for each picture shown, wrapped once the page has made it (works with
    // pages of earlier builds too).
    window.refreshCounts = {};
    let pictures = 0, last = null;
    const tick = () => {
      const h = window.hanemari, M = window.Module;
      if (M && M.hmFramePresented && !M.hmFramePresented.counted) {
        const shown = M.hmFramePresented;
        M.hmFramePresented = () => { ++pictures; shown(); };
        M.hmFramePresented.counted = true;
      }
      const now = pictures;
      if (h && !h.done && now >= 30 && last !== null) {
        const n = Math.min(now - last, 3);
        window.refreshCounts[n] = (window.refreshCounts[n] || 0) + 1;
      }
      last = now;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await page.goto(base + `index.html?mute=1&replay=${opts.demo}`);
  await page.waitForFunction('window.hanemari.done', { timeout: 300000 });
  const counts = await page.evaluate(() => window.refreshCounts);
  const all = Object.values(counts).reduce((a, b) => a + b, 0);
  const off = all - (counts[1] || 0);
  console.log(`  refreshes ${all}: ${[0, 1, 2, 3].map((n) => `${n === 3 ? '3+' : n} new: ${counts[n] || 0}`).join(', ')};` +
              ` not exactly one: ${off} (${(100 * off / Math.max(all, 1)).toFixed(1)} %)`);
  await page.close();
}

// ---- 3. timedemo -------------------------------------------------------------------------------
if (everything) {
  console.log(`== timedemo ${opts.demo} (steps per second; ${load()})`);
  const page = await browser.newPage();
  await page.goto(base + `index.html?timedemo=${opts.demo}`);
  await page.waitForFunction('window.hanemari.done', { timeout: 300000 });
  console.log(`  web:     ${await page.evaluate(() => window.hanemari.timedemo)}`);
  await page.close();
  if (opts.game) {
    const out = execFileSync(opts.game, ['--datadir', opts.data, '--timedemo', path.join(opts.demos, opts.demo + '.demo')]).toString().trim();
    console.log(`  desktop: ${out}`);
  }
}

// ---- 4. CPU idle on the title and replaying a stage in real time ---------------------------------
// Beside the game, what the browser costs for the least a 60 Hz game can do (the floor, as
// bench/floor is for the desktop): wake 60 times a second, and wake and show a new 640 x 480
// picture each time, by the same upload path as the game (web/window.cpp). Both listen for
// gamepads as the game does: from the first listener on, Chromium polls the pads at 250 Hz.
const floorPage = (draw) => `<!doctype html><body style="margin:0;background:#000">
<canvas id="c" width="640" height="480"></canvas><script>
const context = document.getElementById('c').getContext('2d', {alpha: false, desynchronized: true});
const picture = new ImageData(640, 480);
let n = 0;
addEventListener('gamepadconnected', () => {});
(function step() {
  if (${draw}) { picture.data.fill(n++ & 255); context.putImageData(picture, 0, 0); }
  setTimeout(step, 16);
})();
</script>`;
const cpu = {};
if (everything) {
  console.log(`== CPU (% of one core over ${seconds} s; browser: all of Chromium's processes; ${load()})`);
  const page = await browser.newPage();
  // What the browser costs with nothing running: an empty page.
  await page.goto('about:blank');
  await sleep(1000);
  cpu.blank = await cpuOver(browserPid);
  // Served like the game's page (a data: URL costs Chromium more).
  const floors = fs.mkdtempSync(path.join(os.tmpdir(), 'hanemari-floor-'));
  fs.writeFileSync(path.join(floors, 'wake.html'), floorPage(false));
  fs.writeFileSync(path.join(floors, 'picture.html'), floorPage(true));
  const floorServer = await startServer({ root: floors });
  const floorBase = `http://127.0.0.1:${floorServer.address().port}/`;
  await page.goto(floorBase + 'wake.html');
  await sleep(1000);
  cpu.floorWake = await cpuOver(browserPid);
  await page.goto(floorBase + 'picture.html');
  await sleep(1000);
  cpu.floorPicture = await cpuOver(browserPid);
  floorServer.close();
  fs.rmSync(floors, { recursive: true });
  await page.goto(base + 'index.html?mute=1');
  await page.waitForFunction('window.hanemari.firstFrameMs !== null', { timeout: 60000 });
  await sleep(2000);
  cpu.webTitle = await cpuOver(browserPid);
  await page.goto(base + `index.html?mute=1&replay=${opts.demo}`);
  await page.waitForFunction('window.hanemari.firstFrameMs !== null', { timeout: 60000 });
  await sleep(1000);
  cpu.webStage = await cpuOver(browserPid);
  await page.close();
}
await browser.close();
server.close();
if (everything) {
  console.log(`  browser, empty page:                    ${cpu.blank.toFixed(1)}`);
  console.log(`  browser floor, waking at 60 Hz:         ${cpu.floorWake.toFixed(1)}`);
  console.log(`  browser floor, a new picture at 60 Hz:  ${cpu.floorPicture.toFixed(1)}`);
  console.log(`  web title:                              ${cpu.webTitle.toFixed(1)}`);
  console.log(`  web stage:                              ${cpu.webStage.toFixed(1)}`);
}
// The desktop game in its own Xvfb: the game's process, and the X server's share, which draws
// the game's picture as Chromium's compositor draws the page's.
if (opts.game && everything) {
  let display = 90;
  while (fs.existsSync(`/tmp/.X11-unix/X${display}`) || fs.existsSync(`/tmp/.X${display}-lock`)) ++display;
  const xvfb = spawn('Xvfb', [`:${display}`, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
  for (let i = 0; i < 50 && !fs.existsSync(`/tmp/.X11-unix/X${display}`); ++i) await sleep(100);
  const env = { ...process.env, DISPLAY: `:${display}`, SDL_VIDEODRIVER: 'x11' };
  for (const [label, args, web] of [['title', [], cpu.webTitle],
                                    ['stage', ['--replay', path.join(opts.demos, opts.demo + '.demo')], cpu.webStage]]) {
    const game = spawn(opts.game, ['--datadir', opts.data, '--mute', '--scale', '1', ...args], { env, stdio: 'ignore' });
    await sleep(2000);
    const before = [cpuSeconds([game.pid]), cpuSeconds([xvfb.pid])];
    await sleep(seconds * 1000);
    const gameCpu = (100 * (cpuSeconds([game.pid]) - before[0])) / seconds;
    const xCpu = (100 * (cpuSeconds([xvfb.pid]) - before[1])) / seconds;
    game.kill();
    const both = gameCpu + xCpu;
    console.log(`  desktop ${label}: game ${gameCpu.toFixed(1)} + Xvfb ${xCpu.toFixed(1)} = ${both.toFixed(1)};` +
                ` web / desktop x${(web / Math.max(both, 0.1)).toFixed(1)}`);
  }
  xvfb.kill();
}

// ---- 5. Lighthouse ---------------------------------------------------------------------------
// Its default mobile run simulates a slow 4G link (150 ms, 1.6 Mbit/s) and a 4x slower CPU from
// an unthrottled load: the scores. The title frame is the page's own mark (hanemari-title), which
// only a load with the link applied for real (devtools throttling, the same figures) can time.
const lighthouseRuns = Number(opts.lighthouse || 0);
if (lighthouseRuns > 0) {
  const server = await startServer({ root: opts.web, demos: opts.demos, gzip: opts.gzip !== '0' });
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'hanemari-lighthouse-'));
  const run = (name, extra) => new Promise((resolve) => {
    const [command, ...first] = opts['lighthouse-bin'] ? [path.resolve(opts['lighthouse-bin'])]
      : ['npx', '-y', 'lighthouse@12.2.3'];
    const child = spawn(command, [...first, url, '--quiet', '--output=json',
      `--output-path=${path.join(out, name + '.json')}`, '--only-categories=performance,accessibility',
      '--chrome-flags=--headless=new --no-sandbox --disable-gpu --mute-audio', ...extra],
    { stdio: ['ignore', 'ignore', 'inherit'],
      env: { ...process.env, CHROME_PATH: process.env.CHROMIUM || '/usr/bin/chromium' } });
    child.on('exit', () => {
      try { resolve(JSON.parse(fs.readFileSync(path.join(out, name + '.json'), 'utf8'))); } catch { resolve(null); }
    });
  });
  console.log('== Lighthouse 12.2.3, mobile and desktop');
  const score = (r, c) => Math.round(100 * r.categories[c].score);
  // A time Lighthouse could not measure (no largest contentful paint: the canvas never counts).
  const ms = (r, a) => Number.isFinite(r.audits[a]?.numericValue) ? (r.audits[a].numericValue / 1000).toFixed(1) + ' s' : 'none';
  const mark = (r) => {
    const item = (r.audits['user-timings'].details?.items || []).find((i) => i.name === 'hanemari-title');
    return item ? (item.startTime / 1000).toFixed(2) + ' s' : 'not reached';
  };
  for (let i = 0; i < lighthouseRuns; ++i) {
    const loadBefore = load();
    const simulated = await run('simulated', []);
    const applied = await run('applied', ['--throttling-method=devtools']);
    const desktop = await run('desktop', ['--preset=desktop']);
    if (!simulated || !applied || !desktop) {
      console.log('  did not run (see above)');
      continue;
    }
    console.log(`  performance ${score(simulated, 'performance')}, accessibility ${score(simulated, 'accessibility')};` +
                ` simulated: first contentful paint ${ms(simulated, 'first-contentful-paint')},` +
                ` time to interactive ${ms(simulated, 'interactive')}, total blocking time ${ms(simulated, 'total-blocking-time')},` +
                ` layout shift ${simulated.audits['cumulative-layout-shift'].numericValue.toFixed(3)},` +
                ` total bytes ${simulated.audits['total-byte-weight'].numericValue}` +
                ` (${loadBefore})`);
    console.log(`  link applied: first title frame ${mark(applied)}, time to interactive ${ms(applied, 'interactive')},` +
                ` performance ${score(applied, 'performance')}`);
    console.log(`  desktop: performance ${desktop.categories.performance.score === null ? 'none' : score(desktop, 'performance')},` +
                ` largest contentful paint ${ms(desktop, 'largest-contentful-paint')};` +
                ` mobile's: ${ms(simulated, 'largest-contentful-paint')} (${load()})`);
  }
  server.close();
  fs.rmSync(out, { recursive: true, force: true });
}
