// The player's settings in the page's localStorage, set by keys in the pause menu: kept over a
// reload; a run with a test parameter leaves them alone; a stored text the game refuses is
// kept, one with a NUL stored whole; a key bound there is the game's; a storage that throws
// leaves the game playing, with one console line.
//   node --test web/tests/settings.test.mjs   (the builds: harness.mjs)
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { afterSteps, fingerprint, gameStarted, paths, until, withBrowserAndSite } from './harness.mjs';

const key = 'hanemari/settings.ini', file = '/home/web_user/.config/hanemari/settings.ini';

let browser, site;
withBrowserAndSite({ demos: paths.demos, args: ['--window-size=800,640'] }, (b, s) => {
  browser = b;
  site = s;
});

// A page of a fresh profile (its own localStorage) at `query`, `prepare` run before the page's
// own script, with the game's title shown; its console lines.
async function open(context, query, prepare, ...args) {
  const page = await context.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
  if (prepare) await page.evaluateOnNewDocument(prepare, ...args);
  await page.goto(site.url + 'index.html' + query);
  await ready(page);
  return { page, lines };
}
const ready = async (page) => {
  await gameStarted(page);
  await afterSteps(page, 30);
};

// Keys pressed one after the other, each once the picture shows the one before it.
async function keys(page, list) {
  for (const k of list) {
    const before = await fingerprint(page);
    await page.keyboard.press(k, { delay: 60 });
    await until(async () => await fingerprint(page) !== before, `the picture answers ${k}`);
  }
}
// Escape opens the pause menu, Down reaches the music volume, each Left lowers it by one,
// Escape closes the menu (and the game saves what changed, in the step that follows).
async function lowerMusic(page, times) {
  await keys(page, ['Escape', 'ArrowDown', ...Array(times).fill('ArrowLeft'), 'Escape']);
  await afterSteps(page, 5);
}
const stored = (page) => page.evaluate((k) => localStorage.getItem(k), key);
const musicIn = (text) => (/music_volume = (\d+)/.exec(text || '') || [])[1];

describe('settings chosen by keys', () => {
  let context, kept;
  before(async () => { context = await browser.createBrowserContext(); });
  after(() => context?.close());

  test('a volume lowered in the pause menu is stored, and after a reload the game goes on from it', async () => {
    const { page } = await open(context, '');
    await lowerMusic(page, 3);
    await until(async () => musicIn(await stored(page)) === '7', 'stored').catch(() => {});
    assert.equal(musicIn(await stored(page)), '7', `three Lefts: ${JSON.stringify(await stored(page))}`);
    await page.reload();
    await ready(page);
    // One more Left stores 6 only if the game started from the stored 7 (from the default, 9).
    await lowerMusic(page, 1);
    await until(async () => musicIn(await stored(page)) === '6', 'stored').catch(() => {});
    kept = await stored(page);
    assert.equal(musicIn(kept), '6', JSON.stringify(kept));
    assert.match(kept, /hint_seen = true/);
    await page.close();
  });

  // A test run: nothing restored for the game to read, and its saves not stored.
  test('a run with ?seed= neither reads nor writes the stored settings', async () => {
    const { page } = await open(context, '?seed=5');
    const restored = await page.evaluate((f) => { try { Module.FS.stat(f); return true; } catch { return false; } }, file);
    await lowerMusic(page, 2);
    const ownFile = () => page.evaluate((f) => { try { return Module.FS.readFile(f, { encoding: 'utf8' }); } catch { return null; } }, file);
    await until(async () => musicIn(await ownFile()) === '8', 'saved').catch(() => {});
    const saved = await ownFile();
    assert.equal(restored, false, 'nothing restored');
    assert.equal(musicIn(saved), '8', `its own file: ${JSON.stringify(saved)}`);
    assert.equal(await stored(page), kept, 'the stored settings as they were');
    await page.close();
  });
});

// A stored text the game refuses (over its 64 KiB) is never replaced by a save, and one holding
// a NUL is stored whole, NUL and all, with only the changed lines new.
describe('stored texts the game does not write itself', () => {
  for (const [what, text, afterChange] of [
    ['a 4 MB stored text', '[sound]\nmusic_volume = 3\n' + ';'.repeat(4 << 20), (t) => t],
    ['a stored text with a NUL', '[sound]\nmusic_volume = 3\n; a\0b\n',
      (t) => t.replace('= 3', '= 2') + '\n[game]\nhint_seen = true\n'],
  ]) {
    test(what, async () => {
      const context = await browser.createBrowserContext();
      const { page } = await open(context, '', (t) => localStorage.setItem('hanemari/settings.ini', t), text);
      await lowerMusic(page, 1);
      // The NUL's text changes; the refused one must not, whatever the game saves meanwhile.
      if (afterChange(text) !== text)
        await until(async () => await stored(page) === afterChange(text), 'stored').catch(() => {});
      const now = await stored(page);
      assert.ok(now === afterChange(text), `the stored settings after a change are ${now === text ? 'unchanged' :
        JSON.stringify((now || '').slice(0, 80))}`);
      await context.close();
    });
  }
});

// Space bound to jump no longer scrolls a host page.
test('a key the player bound is the game\'s', async () => {
  const context = await browser.createBrowserContext();
  const { page } = await open(context, '', () => localStorage.setItem('hanemari/settings.ini', '[keys]\njump = Space\n'));
  const taken = await page.evaluate(() => ['Space', 'KeyV'].map((code) => {
    const e = new KeyboardEvent('keydown', { code, key: code, bubbles: true, cancelable: true });
    document.getElementById('canvas').dispatchEvent(e);
    window.dispatchEvent(new KeyboardEvent('keyup', { code, key: code, bubbles: true }));
    return `${code}:${e.defaultPrevented ? 'game' : 'browser'}`;
  }).join(' '));
  assert.equal(taken, 'Space:game KeyV:browser');
  await context.close();
});

// Storage that throws: the game plays on its defaults, and one console line says why.
describe('a storage that throws', () => {
  for (const [what, prepare] of [
    ['localStorage denied', () => Object.defineProperty(window, 'localStorage', {
      get() { throw new DOMException('access denied', 'SecurityError'); } })],
    ['storage full', () => { Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); }; }],
  ]) {
    test(`${what}: the game plays on, one console line says why`, async () => {
      const context = await browser.createBrowserContext();
      const { page, lines } = await open(context, '', prepare);
      await lowerMusic(page, 2);
      // The menu opens again: the game still answers its keys.
      await keys(page, ['Escape']);
      assert.equal(lines.filter((l) => l.includes('settings are not kept')).length, 1, JSON.stringify(lines));
      assert.deepEqual(lines.filter((l) => l.startsWith('pageerror')), []);
      await context.close();
    });
  }
});
