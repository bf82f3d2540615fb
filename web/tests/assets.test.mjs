// Files the page cannot have: a missing and a damaged image give the desktop's trace with the
// same files missing and damaged, and one console line each; a ?replay= demo the server does not
// have is said to be missing; the page opened as a file says how to serve it.
//   node --test web/tests/assets.test.mjs   (the builds: harness.mjs)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { desktopRun, launchChromium, needBuild, pageRun, paths, scratchFolder, serveFolder,
  stopServer, waitFor } from './harness.mjs';

let browser;
const servers = [];
before(async () => {
  needBuild({ game: true });
  browser = await launchChromium(['--window-size=800,640']);
});
after(async () => {
  await browser?.close();
  for (const server of servers) stopServer(server);
});
const serve = async (more) => {
  const site = await serveFolder(paths.web, paths.demos, more);
  servers.push(site.server);
  return site.url;
};

test('a missing and a damaged image: the desktop\'s trace, and one console line each', async () => {
  const hidden = 'data/image/zako1.png', damaged = 'data/image/fire.png';
  const copy = scratchFolder('hanemari-data-');
  for (const d of ['image', 'BGM', 'SE']) fs.cpSync(path.join(paths.data, d), path.join(copy, d), { recursive: true });
  fs.rmSync(path.join(copy, 'image/zako1.png'));
  const bytes = fs.readFileSync(path.join(copy, 'image/fire.png'));
  bytes.fill(0x5a, 0, 64);
  fs.writeFileSync(path.join(copy, 'image/fire.png'), bytes);
  const desktop = desktopRun(path.join(paths.demos, 'stage1_door.demo'), [], copy);
  fs.rmSync(desktop.dir, { recursive: true, force: true });

  const base = await serve({ hide: [hidden], corrupt: [damaged] });
  const run = await pageRun(browser, base + 'index.html?replay=stage1_door&trace=1&headless=1');
  assert.equal(run.exitCode, 0);
  assert.ok(run.trace === desktop.trace, 'the page\'s trace is the desktop\'s');
  for (const file of ['zako1.png', 'fire.png'])
    assert.equal(run.console.filter((l) => l.includes(file)).length, 1, `one console line names ${file}: ${run.console}`);
});

// Said missing, with the desktop's exit code for a missing demo, and never replayed as an empty
// file.
test('a ?replay= demo the server does not have is said to be missing', async () => {
  const base = await serve();
  const run = await pageRun(browser, base + 'index.html?replay=no_such_demo&trace=1&headless=1');
  const said = run.console.filter((l) => l.includes('no_such_demo'));
  assert.equal(run.exitCode, 2, JSON.stringify(run.console));
  assert.equal(said.length, 1, JSON.stringify(run.console));
  assert.ok(said[0].includes('no such file on the server'), said[0]);
  assert.ok(!run.console.some((l) => l.includes('empty file')), JSON.stringify(run.console));
});

// As a player might open the unpacked zip: browsers fetch nothing there, and the page says how
// to serve it instead of loading for ever.
test('opened as a file, the page says how to serve it', async () => {
  const page = await browser.newPage();
  await page.goto('file://' + path.join(paths.web, 'index.html'));
  await waitFor(page, 'window.hanemari && window.hanemari.done', 'the page giving up');
  const said = await page.$eval('#legend', (e) => e.textContent);
  assert.ok(said.includes('web server'), said);
  assert.equal(await page.evaluate(() => window.hanemari.exitCode), 1);
  await page.close();
});
