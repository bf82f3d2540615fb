// The regression demos in the page: each replayed there (index.html?replay=NAME&trace=1&
// headless=1) gives the desktop's stored trace line for line, and chosen frames of the page's
// --screenshot equal the desktop game's, pixel for pixel.
//   node --test web/tests/demos.test.mjs   (the builds: harness.mjs)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before, describe, test } from 'node:test';
import { decodePng, desktopRun, firstDifference, launchChromium, needBuild, pageRun, paths, serveFolder,
  stopServer } from './harness.mjs';

const demos = fs.readdirSync(paths.demos).filter((f) => f.endsWith('.demo')).map((f) => f.slice(0, -5)).sort();

let browser, site;
before(async () => {
  needBuild({ game: true });
  site = await serveFolder(paths.web, paths.demos);
  browser = await launchChromium(['--window-size=800,640']);
});
after(async () => {
  await browser?.close();
  if (site) stopServer(site.server);
});

describe('every regression demo replayed in the page gives the desktop\'s trace', () => {
  test('the demos are there', () => assert.ok(demos.length >= 16, `${demos.length} demos in ${paths.demos}`));
  for (const name of demos) {
    test(name, async () => {
      const expected = zlib.gunzipSync(fs.readFileSync(path.join(paths.demos, name + '.trace.gz'))).toString('utf8');
      const run = await pageRun(browser, `${site.url}index.html?replay=${name}&trace=1&headless=1`);
      assert.equal(run.exitCode, 0, run.console.join('\n'));
      const line = firstDifference(run.trace || '', expected);
      assert.ok(line < 0, `first difference at line ${line + 1}:\n  page    ${(run.trace || '').split('\n')[line]}\n` +
        `  desktop ${expected.split('\n')[line]}`);
    });
  }
});

// Frames chosen to show every kind of picture: title and menus (text), the music room (its
// JPEG background and the most text), stages, the boss's arena with its fade, a result screen.
const shots = { menus: [12, 40], music_room: [30, 120], stage1_door: [200], stage3_door: [150],
  boss_won: [1150, 1395], stage2_lost: [400, 1795] };

describe('chosen frames of the page equal the desktop\'s screenshots', () => {
  for (const [name, frames] of Object.entries(shots)) {
    test(`${name} frames ${frames.join(', ')}`, async () => {
      assert.ok(demos.includes(name), `no demo ${name}`);
      const desktop = desktopRun(path.join(paths.demos, name + '.demo'),
        frames.flatMap((n) => ['--screenshot', `${n}:shot-${n}.png`]));
      const run = await pageRun(browser, `${site.url}index.html?replay=${name}&headless=1&shots=${frames.join(',')}`);
      const differ = [];
      for (const n of frames) {
        const desktopFile = path.join(desktop.dir, `shot-${n}.png`);
        const a = fs.existsSync(desktopFile) ? decodePng(fs.readFileSync(desktopFile)) : null;
        const b = run.shots[n] ? decodePng(Buffer.from(run.shots[n], 'base64')) : null;
        const same = a && b && a.width === b.width && a.height === b.height && a.rgb.equals(b.rgb);
        if (same) continue;
        differ.push(`frame ${n}: ${a && b ? 'pixels differ' : !a ? 'no desktop screenshot' : 'no page screenshot'}`);
        // The page's picture, to look at beside the desktop's.
        if (b) fs.writeFileSync(path.join(os.tmpdir(), `web-${name}-${n}.png`), Buffer.from(run.shots[n], 'base64'));
      }
      fs.rmSync(desktop.dir, { recursive: true, force: true });
      assert.deepEqual(differ, [], `pixel-identical (the page's pictures are in ${os.tmpdir()}/web-${name}-N.png)`);
    });
  }
});
