// The browser build's figures beside the desktop build's, in one run (docs/performance.md):
// transfer size of the page by part, navigation to the first title frame, a timedemo in the
// page against the desktop's --timedemo, and CPU of the browser's processes idling on the
// title and replaying a stage in real time against the desktop game doing the same under Xvfb.
//   node bench/web_bench.mjs --game DESKTOP_HANEMARI --data DESKTOP_DATA_DIR [--web build/web]
//     [--demo stage1_door] [--seconds 10]   (the desktop game runs in an Xvfb of its own)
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
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- 1. transfer size ---------------------------------------------------------------------
const parts = {};
function walk(dir) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) { walk(p); continue; }
    const rel = path.relative(opts.web, p);
    const part = rel.startsWith('data/') ? (rel.endsWith('text_atlas.bin') ? 'text atlas' : rel.split('/')[1]) : rel;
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

const server = await startServer({ root: opts.web, demos: opts.demos });
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true, args: ['--no-sandbox', '--disable-gpu', '--mute-audio'] });
const browserPid = browser.process().pid;

// ---- 2. navigation to the first title frame ---------------------------------------------------
console.log('== navigation to the first title frame (ms, local server, headless Chromium; 5 loads)');
const firsts = [];
for (let i = 0; i < 5; ++i) {
  const page = await browser.newPage();
  await page.goto(base + 'index.html');
  await page.waitForFunction('window.hanemari.firstFrameMs !== null', { timeout: 60000 });
  firsts.push(await page.evaluate(() => window.hanemari.firstFrameMs));
  await page.close();
}
firsts.sort((a, b) => a - b);
console.log(`  web: ${firsts.map((t) => t.toFixed(0)).join(' ')} (median ${firsts[2].toFixed(0)})`);

// ---- 3. timedemo -------------------------------------------------------------------------------
console.log(`== timedemo ${opts.demo} (steps per second)`);
{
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
console.log(`== CPU (% of one core over ${seconds} s; browser: all of Chromium's processes)`);
const cpu = {};
{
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
console.log(`  browser, empty page:                    ${cpu.blank.toFixed(1)}`);
console.log(`  browser floor, waking at 60 Hz:         ${cpu.floorWake.toFixed(1)}`);
console.log(`  browser floor, a new picture at 60 Hz:  ${cpu.floorPicture.toFixed(1)}`);
console.log(`  web title:                              ${cpu.webTitle.toFixed(1)}`);
console.log(`  web stage:                              ${cpu.webStage.toFixed(1)}`);
// The desktop game in its own Xvfb: the game's process, and the X server's share, which draws
// the game's picture as Chromium's compositor draws the page's.
if (opts.game) {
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
