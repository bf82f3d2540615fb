// A gamepad through the Gamepad API, as the page sees one (a standard-layout pad in place of
// navigator.getGamepads): the standard layout's Start, D-pad and left stick drive the game like
// the desktop's pads, and Back opens the pause menu.
//   node --test web/tests/pad.test.mjs   (the builds: harness.mjs)
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { afterSteps, fingerprint, gameStarted, pageTurns, paths, pictureChanges, stepsOf, until,
  waitFor, withBrowserAndSite } from './harness.mjs';

let browser, site;
withBrowserAndSite({ demos: paths.demos, args: ['--window-size=800,640'] }, (b, s) => {
  browser = b;
  site = s;
});

test('a gamepad drives the game and opens the pause menu', async (t) => {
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
  // A button held for three of the game's steps, or until the steps stop (Back opens the pause
  // menu, under which the game holds); in the menu, for six of its waits for events (1/60 s
  // each with a pad about). Then let go.
  const tap = async (n, inMenu = false) => {
    await button(n, true);
    if (inMenu) {
      await pageTurns(page, 6, 16);
    } else {
      const start = await stepsOf(page);
      let last = start, still = 0;
      while (last < start + 3 && still < 20) {
        await pageTurns(page, 1, 16);
        const now = await stepsOf(page);
        still = now === last ? still + 1 : 0;
        last = now;
      }
    }
    await button(n, false);
  };
  await page.goto(site.url + 'index.html');
  await gameStarted(page);
  await afterSteps(page, 48);
  const title = await picture();

  await t.test('a pad that has not announced itself is not read', async () => {
    await tap(9);
    await afterSteps(page, 30);
    assert.equal(await picture(), title);
  });

  let stage1;
  await t.test('Start on the title and on the stage select: stage 1', async () => {
    await pad(() => {
      const e = new Event('gamepadconnected');
      Object.defineProperty(e, 'gamepad', { value: window.testPad });
      window.dispatchEvent(e);
    });
    await afterSteps(page, 2);
    await tap(9);
    const select = await pictureChanges(page, title, 'Start on the title: the stage select');
    await tap(9);
    stage1 = await pictureChanges(page, select, 'Start on the stage select: stage 1');
  });

  let moved;
  await t.test('the D-pad\'s right and the left stick move the picture on', async () => {
    await button(15, true);
    await until(async () => await picture() !== stage1, 'the D-pad\'s right moves the picture on');
    await button(15, false);
    await afterSteps(page, 10);
    moved = await picture();
    await pad('testPad.axes[0] = 1; testPad.timestamp++');
    await until(async () => await picture() !== moved, 'the left stick moves the picture on');
    await pad('testPad.axes[0] = 0; testPad.timestamp++');
  });

  await t.test('Back opens the pause menu and the game holds under it', async () => {
    const before = await picture();
    await tap(8);
    await until(async () => await picture() !== before, 'Back opens the pause menu');
    await pageTurns(page, 3);  // the menu drawn whole
    const menu = await picture(), steps = await stepsOf(page);
    await button(15, true);
    await pageTurns(page, 6);
    await button(15, false);
    assert.equal(await picture(), menu, 'the picture holds under the menu');
    assert.equal(await stepsOf(page), steps, 'no step of the game runs under the menu');
  });

  // Up from Resume wraps to Quit game; A chooses it, and again as the menu asks. The page
  // offers to play again.
  await t.test('Quit game in the pause menu ends the game and the page says so', async () => {
    await tap(12, true);
    const highlighted = await fingerprint(page);
    await tap(0, true);
    // A again only once the menu asks: a press the menu has not answered yet is not a second one.
    await until(async () => await fingerprint(page) !== highlighted, 'the menu asking whether to quit');
    await tap(0, true);
    await waitFor(page, 'window.hanemari.done', 'the game ended by Quit game', { timeout: 30000 });
    const ended = await page.evaluate(() => [window.hanemari.exitCode, document.getElementById('legend').textContent]);
    assert.equal(ended[0], 0);
    assert.match(ended[1], /ゲームを終了しました。|The game has ended\./);
    assert.match(ended[1], /もう一度遊ぶ|Play again/);
  });

  await t.test('no page errors', () => assert.deepEqual(errors, []));
  await page.close();
});
