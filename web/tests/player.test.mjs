// A player at the keyboard: from the title to stage 1 and the music room; the picture changes
// and the sound starts at the first key, not before; in a hidden tab the game holds still and
// silent; the game's keys against the browser's; F11 in and out of fullscreen.
//   node --test web/tests/player.test.mjs   (the builds and HANEMARI_LOOK: harness.mjs)
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { afterSteps, fingerprint, gameStarted, look, pageTurns, paths, pictureChanges, stepsOf,
  until, withBrowserAndSite } from './harness.mjs';

let browser, site;
withBrowserAndSite({ demos: paths.demos, args: ['--window-size=800,640'] }, (b, s) => {
  browser = b;
  site = s;
});

test('a player at the keyboard', async (t) => {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1100 });
  const errors = [], printed = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => printed.push(m.text()));
  const picture = () => fingerprint(page);
  const audio = () => page.evaluate(() => ({ state: Module.hmAudio ? Module.hmAudio.context.state : 'none',
    frames: Module.hmAudioFrames || 0, peak: Module.hmAudioPeak || 0 }));
  const press = (key) => page.keyboard.press(key, { delay: 60 });
  // The title once it has stood for a second of the game's steps.
  const title = async () => {
    await page.goto(site.url + 'index.html');
    await gameStarted(page);
    await afterSteps(page, 60);
    return picture();
  };

  let shown, title0;
  await t.test('the title, silent before the first key, fills 1400 x 1100 at 4:3', async () => {
    shown = title0 = await title();
    await look(page, '1-title');
    const before = await audio();
    assert.equal(before.frames, 0, `silent before the first key (${JSON.stringify(before)})`);
    const filled = await page.evaluate(() => {
      const style = document.getElementById('canvas').style;
      return style.width + ' ' + style.height;
    });
    assert.equal(filled, '1400px 1050px');
  });

  await t.test('Enter on the title: the stage select, and the sound runs', async () => {
    await press('Enter');
    shown = await pictureChanges(page, shown, 'the stage select');
    await look(page, '2-stage-select');
    await until(async () => {
      const a = await audio();
      return a.state === 'running' && a.frames > 0 && a.peak > 0;
    }, `sound runs after the first key (${JSON.stringify(await audio())})`);
  });

  await t.test('Enter on the stage select: stage 1, and holding Right moves the picture on', async () => {
    await press('Enter');
    const stage1 = await pictureChanges(page, shown, 'stage 1');
    assert.notEqual(stage1, title0, 'not the title either');
    await look(page, '3-stage1');
    await page.keyboard.down('ArrowRight');
    await until(async () => await picture() !== stage1, 'holding Right moves the picture on');
    await page.keyboard.up('ArrowRight');
    await look(page, '4-stage1-moved');
  });

  // Another tab in front hides this one: the game holds still and silent until it is back.
  // (Chromium still runs a hidden page's timers once a second, so a game that did not hold
  // would move on.)
  await t.test('in a hidden tab the game holds still and silent; back in front it goes on', async () => {
    const other = await browser.newPage();
    await other.bringToFront();
    await until(async () => (await page.evaluate(() => document.visibilityState)) === 'hidden' &&
      (await audio()).state === 'suspended', 'hidden, the sound held');
    await pageTurns(page, 1);  // the pause menu the lost focus opens, drawn
    const held = await picture(), steps = await stepsOf(page);
    await pageTurns(page, 3);  // once a second each, hidden
    assert.equal(await picture(), held, 'the picture holds still');
    assert.equal(await stepsOf(page), steps, 'no step of the game runs');
    assert.equal((await audio()).state, 'suspended');
    await other.close();
    await page.bringToFront();
    // Back in front, the pause menu the lost focus opened is closed with Escape, as on the
    // desktop.
    await until(() => page.evaluate(() => document.visibilityState === 'visible' && document.hasFocus()), 'in front again, with the focus');
    await press('Escape');
    await page.keyboard.down('ArrowRight');
    await until(async () => await picture() !== held && (await audio()).state === 'running',
      'with the focus back and the pause menu closed by Escape it goes on');
    await page.keyboard.up('ArrowRight');
    assert.equal(await page.evaluate(() => scrollY), 0, 'the arrow keys do not scroll the page');
  });

  await t.test('keys the game reads are the game\'s, the browser\'s keep their action', async () => {
    const defaults = await page.evaluate(() => [['ArrowDown'], ['KeyZ'], ['Space'], ['Enter'],
      ['F5'], ['F12'], ['KeyR', true], ['KeyW', true], ['Tab']].map(([code, ctrlKey]) => {
      const e = new KeyboardEvent('keydown', { code, key: code, ctrlKey: !!ctrlKey, bubbles: true, cancelable: true });
      document.getElementById('canvas').dispatchEvent(e);
      window.dispatchEvent(new KeyboardEvent('keyup', { code, key: code, bubbles: true }));
      return `${ctrlKey ? 'Ctrl+' : ''}${code}:${e.defaultPrevented ? 'game' : 'browser'}`;
    }).join(' '));
    assert.equal(defaults, 'ArrowDown:game KeyZ:game Space:browser Enter:game F5:browser F12:browser ' +
      'Ctrl+KeyR:browser Ctrl+KeyW:browser Tab:browser');
  });

  await t.test('F11 puts the picture in fullscreen filling the screen, and takes it out', async () => {
    const state = () => page.evaluate(() => [document.fullscreenElement && document.fullscreenElement.id,
      document.getElementById('canvas').style.width]);
    await press('F11');
    await until(async () => (await state())[0] === 'stage', `F11 enters fullscreen (${await state()})`);
    await press('F11');
    await until(async () => {
      const [full, width] = await state();
      return full === null && width === '1400px';
    }, `F11 leaves fullscreen (${await state()})`);
  });

  await t.test('Down and Enter on the title: the music room, and Down moves its cursor', async () => {
    const title2 = await title();
    await press('ArrowDown');
    const chosen = await pictureChanges(page, title2, 'Down on the title moves its cursor');
    await press('Enter');
    const room = await pictureChanges(page, chosen, 'Enter shows the music room');
    assert.notEqual(room, title2);
    await look(page, '5-music-room');
    await press('ArrowDown');
    await until(async () => await picture() !== room, 'Down in the music room moves its cursor');
  });

  await t.test('no page errors, and F12 saved no picture that would be lost', () => {
    assert.deepEqual(errors, []);
    // F12 went to the browser only: a picture saved in the page's files would go with the page.
    assert.deepEqual(printed.filter((l) => l.includes('screenshot')), []);
  });
  await page.close();
});
