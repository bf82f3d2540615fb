// Key presses shorter than a step in the browser: each press between two of the game's keyboard
// snapshots is down in the next ones and its start seen, as on the desktop, and recorded so.
// Each row's key events are sent together in one task of the page (so between two snapshots),
// or a few steps apart, on the title; the page's recording says what the snapshots held.
//   node --test web/tests/taps.test.mjs   (the builds: harness.mjs)
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { afterSteps, budget, gameStarted, waitFor, withBrowserAndSite } from './harness.mjs';

let browser, site;
withBrowserAndSite({}, (b, s) => {
  browser = b;
  site = s;
});

// The Down key's snapshots of a recorded demo as a text of 1 (down) and 0 (up).
function downSnapshots(demo) {
  let out = '';
  for (const line of demo.split('\n')) {
    const m = /^(\d+) (\S+)$/.exec(line);
    if (m) out += (m[2].split('+').includes('down') ? '1' : '0').repeat(Number(m[1]));
  }
  return out;
}

// Each row: groups of events (d: Down pressed, u: let go), one group a task, the groups three
// steps apart; what the snapshots from the row's first press to its last release hold.
const rows = [
  ['a tap within one step', ['du'], /^1$/],
  ['three taps within one step: three presses', ['dududu'], /^10101$/],
  ['let go and pressed again within one step while held', ['d', 'ud', 'u'], /^1+01+$/],
  ['held over steps', ['d', 'u'], /^1{3,}$/],
];

test('every press between two snapshots is kept for the next and recorded', { timeout: budget(240000) }, async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(site.url + 'index.html?record=1&seed=3');
  await gameStarted(page);
  await afterSteps(page, 30);
  for (const [, groups] of rows) {
    for (const group of groups) {
      await page.evaluate((events) => {
        for (const e of events)
          window.dispatchEvent(new KeyboardEvent(e === 'd' ? 'keydown' : 'keyup', { code: 'ArrowDown', key: 'ArrowDown' }));
      }, group);
      await afterSteps(page, 3);
    }
    await afterSteps(page, 20);  // rows apart
  }
  // Quit game from the pause menu: Esc, Up from Resume round to Quit game, Enter twice (it asks).
  for (const key of ['Escape', 'ArrowUp', 'Enter', 'Enter']) await page.keyboard.press(key, { delay: 30 });
  await waitFor(page, 'window.hanemari.done', 'the game ended by Quit game');
  const run = await page.evaluate(() => window.hanemari);
  await page.close();
  assert.equal(run.exitCode, 0);
  assert.deepEqual(errors, []);
  // The rows' snapshots, in order: each begins with a press and ends at its last release.
  const seen = downSnapshots(run.record).replace(/^0+|0+$/g, '').split(/0{10,}/);
  assert.equal(seen.length, rows.length, `one stretch of Down a row: ${JSON.stringify(seen)}`);
  rows.forEach(([what, , want], i) => assert.match(seen[i], want, what));
});
