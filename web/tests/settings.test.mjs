// The player's settings in the page's localStorage, set by keys in the pause menu: kept over a
// reload; a run with a test parameter leaves them alone; a stored text the game refuses is
// kept, one with a NUL stored whole; a key bound there is the game's; a storage that throws
// leaves the game playing, with one console line. What one tab stores reaches the files
// another tab's game reads; a full storage is said on the page and the next save stores all
// that waits; a damaged progress text the game moves aside is kept, over a reload too.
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

// ---- Kept across tabs, a full storage and a damaged progress text ------------------------
// The game reads its files again before each save (src/shell): what one tab stores must reach
// the file another tab's game reads. A progress save is the game's own call after it wrote the
// file (Module.hmSettingsSaved, as settingsFileSaved does at a stage's clear), made here by
// hand: a replay, the only clear a test can drive, never writes the progress.
const progressFile = '/home/web_user/.local/share/hanemari/progress.ini';
const progressKey = 'hanemari/progress.ini';
const fsText = (page, f) => page.evaluate((p) => {
  try { return new TextDecoder().decode(Module.FS.readFile(p)); } catch { return null; }
}, f);
// The game's side of a stage's clear in the browser: the progress written, the page told;
// a progress the game refused moved aside first, as saveProgress does.
const progressSaved = (page, text, aside = false) => page.evaluate((p, t, a) => {
  Module.FS.mkdirTree(p.slice(0, p.lastIndexOf('/')));
  if (a) Module.FS.rename(p, p + '.damaged');
  Module.FS.writeFile(p, t);
  Module.hmSettingsSaved(p);
}, progressFile, text, aside);
const progressText = (stage, steps) =>
  `[progress]\nversion = 1\n\n[stage${stage}]\ncleared = yes\nbest_steps = ${steps}\n`;
const warning = (page) => page.evaluate(() => {
  const box = document.getElementById('warnings');
  return box && !box.hidden ? box.textContent : '';
});

describe('kept files across tabs, a full storage and damage', () => {
  test('two tabs: what one stores reaches the files the other\'s game reads', async () => {
    const context = await browser.createBrowserContext();
    const { page: a } = await open(context, '');
    const { page: b } = await open(context, '');
    // B saves settings by keys, as a player would; A's file becomes B's text.
    await lowerMusic(b, 2);
    await until(async () => musicIn(await stored(b)) !== undefined, 'B stored its settings');
    await until(async () => await fsText(a, file) === await stored(b), 'A\'s settings file is B\'s text', 20000)
      .catch(() => {});
    assert.equal(await fsText(a, file), await stored(b));
    // B's clear of stage 2, then A's of stage 1: each tab's file holds what the other stored.
    await progressSaved(b, progressText(2, 1350));
    await until(async () => await fsText(a, progressFile) === progressText(2, 1350), 'A\'s progress is B\'s', 20000)
      .catch(() => {});
    assert.equal(await fsText(a, progressFile), progressText(2, 1350));
    await progressSaved(a, progressText(1, 1432));
    await until(async () => await fsText(b, progressFile) === progressText(1, 1432), 'B\'s progress is A\'s', 20000)
      .catch(() => {});
    assert.equal(await fsText(b, progressFile), progressText(1, 1432));
    await context.close();
  });

  // Both tabs' changes in one text needs the game to read its file again and merge before it
  // saves (src/shell's settings store); the page's part, above, is what brings A's text there.
  test('two tabs: A lowers the music, B then the effects: both are stored', {
    skip: 'needs the settings store that reads its file again and merges before it saves (branch prog34, not merged yet)',
  }, async () => {
    const context = await browser.createBrowserContext();
    const { page: a } = await open(context, '');
    const { page: b } = await open(context, '');
    await lowerMusic(a, 2);
    await until(async () => musicIn(await stored(a)) === '7', 'A stored its settings');
    await keys(b, ['Escape', 'ArrowDown', 'ArrowDown', 'ArrowLeft', 'ArrowLeft', 'Escape']);
    await afterSteps(b, 5);
    const effectsIn = (text) => (/effects_volume = (\d+)/.exec(text || '') || [])[1];
    await until(async () => effectsIn(await stored(b)) === '7', 'B stored its settings').catch(() => {});
    const both = await stored(b);
    assert.deepEqual([musicIn(both), effectsIn(both)], ['7', '7'], JSON.stringify(both));
    await context.close();
  });

  test('storage full: the page says so in the game\'s language, and the next save stores everything', async () => {
    const context = await browser.createBrowserContext();
    const { page, lines } = await open(context, '', () => {
      window.storageFull = true;
      const set = Storage.prototype.setItem;
      Storage.prototype.setItem = function (k, v) {
        if (window.storageFull) throw new DOMException('full', 'QuotaExceededError');
        return set.call(this, k, v);
      };
    });
    await progressSaved(page, progressText(1, 1432));
    await lowerMusic(page, 2);
    const said = await warning(page);
    const lang = await page.evaluate(() => document.documentElement.lang);
    assert.match(said, lang === 'en' ? /could not be saved.*storage.*full/ : /保存領域がいっぱい/, said);
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), progressKey), null);
    // Room again: the next save (a volume change) stores it, and the progress waiting with it.
    await page.evaluate(() => { window.storageFull = false; });
    await lowerMusic(page, 1);
    await until(async () => await stored(page) !== null, 'stored').catch(() => {});
    assert.equal(await stored(page), await fsText(page, file), 'the settings as the game saved them');
    assert.ok(Number(musicIn(await stored(page))) < 9, await stored(page));
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), progressKey), progressText(1, 1432));
    assert.doesNotMatch(await warning(page), /could not|いっぱい/);
    assert.equal(lines.filter((l) => l.includes('settings are not kept')).length, 1, JSON.stringify(lines));
    await context.close();
  });

  test('a damaged progress text moved aside at a clear is kept, and is there after a reload', async () => {
    const context = await browser.createBrowserContext();
    const damaged = progressText(2, 1350) + '\0';
    const { page } = await open(context, '', (k, t) => localStorage.setItem(k, t), progressKey, damaged);
    assert.equal(await fsText(page, progressFile), damaged, 'the stored text is the game\'s file');
    await progressSaved(page, progressText(1, 1432), true);
    const storedAs = (k) => page.evaluate((key) => localStorage.getItem(key), k);
    assert.equal(await storedAs(progressKey), progressText(1, 1432));
    assert.equal(await storedAs(progressKey + '.damaged'), damaged);
    await page.reload();
    await ready(page);
    assert.equal(await storedAs(progressKey + '.damaged'), damaged);
    assert.equal(await fsText(page, progressFile + '.damaged'), damaged, 'put back beside the progress');
    await context.close();
  });
});
