// The text atlases, one per language: the page fetches the one of the language the game starts
// in (the player's kept setting, else the browser's language) before the title, and the other
// behind it. A language chosen in the pause menu before its atlas has arrived waits for it, the
// loading bar shown, and then shows the menu exactly as it shows once the atlas is there.
//   node --test web/tests/language.test.mjs
//   (HANEMARI_WEB: the browser build, default build/web; CHROMIUM: default /usr/bin/chromium)
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { waitFor, withBrowserAndSite } from './harness.mjs';

let browser, base;
withBrowserAndSite({}, (b, site) => { browser = b; base = site.url; });

const started = 'window.hanemari && window.hanemari.firstFrameMs !== null';
const atlasOf = (url) => (/text_atlas_(\w+)\.bin$/.exec(url) || [])[1];

// A page of its own storage whose browser prefers `browserLanguage`, with `settings` kept from
// an earlier visit. `hold`: an atlas's language whose response waits until release() is called.
async function openGame({ browserLanguage, settings = null, hold = null }) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1024, height: 768 });
  const said = [];
  page.on('console', (m) => said.push(m.text()));
  await page.evaluateOnNewDocument((language, text) => {
    Object.defineProperty(navigator, 'languages', { get: () => [language] });
    if (text !== null && location.protocol === 'http:') localStorage.setItem('hanemari/settings.ini', text);
  }, browserLanguage, settings);
  let release = () => {};
  const held = new Promise((resolve) => { release = resolve; });
  const asked = [];
  await page.setRequestInterception(true);
  page.on('request', async (request) => {
    const atlas = atlasOf(request.url());
    if (atlas) asked.push(atlas);
    if (atlas && atlas === hold) await held;
    request.continue();
  });
  await page.goto(base + 'index.html');
  await waitFor(page, started, 'the game\'s first picture', { timeout: 120000 });
  // The atlases asked for before the game started: what its start waited for.
  const beforeMain = await page.evaluate(() => {
    const main = performance.getEntriesByName('hanemari-main')[0].startTime;
    return performance.getEntriesByType('resource').filter((e) => e.startTime < main)
      .map((e) => e.name);
  });
  return { page, said, release, asked, atlasesBeforeMain: beforeMain.map(atlasOf).filter(Boolean) };
}

// The canvas's pixels, once the picture has stood still for a moment.
async function picture(page) {
  const grab = () => page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let hash = 0;
    for (let i = 0; i < d.length; i += 4) hash = (hash * 31 + (d[i] << 16 | d[i + 1] << 8 | d[i + 2])) | 0;
    return hash;
  });
  let last = await grab();
  for (;;) {
    await new Promise((r) => setTimeout(r, 300));
    const now = await grab();
    if (now === last) return now;
    last = now;
  }
}

// Escape opens the pause menu on Resume; up from there, round the page: Quit game, Stage timer,
// Pause when inactive, then Language (the main page's order: MainRow in src/shell/settings_table.h).
async function openLanguageRow(page) {
  await page.keyboard.press('Escape');
  for (let i = 0; i < 4; ++i) await page.keyboard.press('ArrowUp');
}

for (const c of [
  { name: 'a Japanese browser', browserLanguage: 'ja-JP', first: 'ja' },
  { name: 'an English browser', browserLanguage: 'en-GB', first: 'en' },
  { name: 'English kept in the settings, in a Japanese browser', browserLanguage: 'ja',
    settings: '[game]\nlanguage = en\n', first: 'en' },
  { name: 'Japanese kept in the settings, in an English browser', browserLanguage: 'en-US',
    settings: '[game]\nlanguage = ja\n', first: 'ja' },
]) {
  test(`${c.name}: only the ${c.first} text atlas before the game starts, the other after`, async () => {
    const game = await openGame(c);
    assert.deepEqual(game.atlasesBeforeMain, [c.first]);
    await game.page.keyboard.press('KeyQ');  // the player plays: the rest follows (a key the game ignores)
    await waitFor(game.page, () => performance.getEntriesByType('resource')
      .filter((e) => /text_atlas_\w+\.bin$/.test(e.name)).length === 2, 'both text atlases fetched');
    assert.equal(game.asked[0], c.first, `asked for ${game.asked}`);
    assert.equal(await game.page.evaluate(() => document.documentElement.lang), c.first);
    await game.page.browserContext().close();
  });
}

test('English chosen in the pause menu before its atlas arrived waits for it and shows every line',
  async () => {
    // The menu in English once its atlas is there: what the player must see.
    const ready = await openGame({ browserLanguage: 'ja-JP' });
    await ready.page.keyboard.press('KeyQ');
    await waitFor(ready.page, () => performance.getEntriesByType('resource')
      .some((e) => /text_atlas_en\.bin$/.test(e.name)), 'the English atlas fetched');
    await openLanguageRow(ready.page);
    const japaneseMenu = await picture(ready.page);
    await ready.page.keyboard.press('ArrowRight');
    await waitFor(ready.page, () => document.documentElement.lang === 'en', 'the page in English');
    const englishMenu = await picture(ready.page);
    assert.notEqual(englishMenu, japaneseMenu, 'the menu changed language');
    await ready.page.browserContext().close();

    // The same, with the English atlas held back until the language has been chosen.
    const game = await openGame({ browserLanguage: 'ja-JP', hold: 'en' });
    await openLanguageRow(game.page);
    assert.equal(await picture(game.page), japaneseMenu);
    await game.page.keyboard.press('ArrowRight');
    await waitFor(game.page, () => document.getElementById('loading').style.display !== 'none',
      'the loading note while the atlas is held back', { timeout: 30000 });
    game.release();
    await waitFor(game.page, () => document.documentElement.lang === 'en' &&
      document.getElementById('loading').style.display === 'none', 'the page in English, loaded');
    assert.equal(await picture(game.page), englishMenu, 'the English menu, every line of it');
    // Back in the game, the title in English too.
    await game.page.keyboard.press('Escape');
    await picture(game.page);
    const missing = game.said.filter((s) => /text atlas/.test(s));
    assert.deepEqual(missing, [], 'no line missing from an atlas');
    await game.page.browserContext().close();
  });
