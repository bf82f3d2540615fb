// The zip as a game host serves it: unpacked under a folder of its own on one origin, shown in
// an iframe of a page on another. A click on the picture gives the game the keyboard, also
// after the focus went to the host's page.
//   node --test web/tests/embed.test.mjs   (the zip: HANEMARI_WEB_ZIP, harness.mjs)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { afterSteps, fingerprint, gameStarted, launchChromium, pageTurns, paths, pictureChanges,
  scratchFolder, serveFolder, stepsOf, stopServer, until } from './harness.mjs';

let browser, gameSite, hostSite;
before(async () => {
  assert.ok(fs.existsSync(paths.zip), `no zip at ${paths.zip} (web/build --zip)`);
  const site = scratchFolder('hanemari-zip-');
  const gameDir = path.join(site, 'games', 'hanemari');
  fs.mkdirSync(gameDir, { recursive: true });
  execFileSync('python3', ['-m', 'zipfile', '-e', paths.zip, gameDir]);
  gameSite = await serveFolder(site);
  const hostDir = scratchFolder('hanemari-host-');
  fs.writeFileSync(path.join(hostDir, 'index.html'), `<!doctype html><body style="margin:0">
<input id="chat" value=""><br>
<iframe id="game" src="${gameSite.url}games/hanemari/index.html" width="700" height="560"
  allow="autoplay; fullscreen; gamepad"></iframe>`);
  hostSite = await serveFolder(hostDir);
  browser = await launchChromium(['--window-size=800,640']);
});
after(async () => {
  await browser?.close();
  for (const site of [gameSite, hostSite]) if (site) stopServer(site.server);
});

test('the zip in an iframe of another origin: a click gives the game the keyboard', async (t) => {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 700 });
  const errors = [], warnings = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.text().includes('hanemari:')) warnings.push(m.text()); });
  await page.goto(hostSite.url + 'index.html');
  const frame = await (await page.$('#game')).contentFrame();
  await gameStarted(frame);
  await afterSteps(frame, 48);
  const picture = () => fingerprint(frame);
  const sound = () => frame.evaluate(() => Module.hmAudio && Module.hmAudio.context.state);
  const press = (key) => page.keyboard.press(key, { delay: 60 });
  const clickPicture = async () => {
    const box = await (await frame.$('#canvas')).boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  };
  const title = await picture();
  assert.notEqual(new URL(page.url()).origin, new URL(frame.url()).origin, 'the zip\'s page runs in an iframe of another origin');

  let select, held;
  await t.test('a click on the picture, then Enter: the stage select, with sound', async () => {
    await clickPicture();
    await press('Enter');
    select = await pictureChanges(frame, title, 'the stage select');
    await until(async () => await sound() === 'running', `the sound runs (${await sound()})`);
  });

  await t.test('with the focus on the host\'s page the keys are the host\'s and the game holds', async () => {
    await page.click('#chat');
    await until(async () => await sound() === 'suspended', 'the game holds, its sound too');
    await pageTurns(frame, 2);  // the pause menu the lost focus opens, drawn
    held = await picture();
    const steps = await stepsOf(frame);
    await page.keyboard.type('hi');
    await press('Enter');
    await pageTurns(frame, 5);
    assert.equal(await page.$eval('#chat', (e) => e.value), 'hi');
    assert.equal(await picture(), held, 'the picture holds');
    assert.equal(await stepsOf(frame), steps, 'no step of the game runs');
  });

  await t.test('a click on the picture gives the game the keyboard back: Enter starts stage 1', async () => {
    await clickPicture();
    await press('Escape');  // closes the pause menu the lost focus opened
    await press('Enter');
    await until(async () => {
      const now = await picture();
      return now !== held && now !== select;
    }, 'stage 1');
  });

  await t.test('no page errors, and every file found in the iframe', () => {
    assert.deepEqual(errors.concat(warnings), []);
  });
  await page.close();
});
