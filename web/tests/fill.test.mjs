// The picture fills the page at 4:3 with sharp edges: in a maximised browser on a 1080p screen
// (1920 x 969 inside the window) and on a 1366 x 768 screen the canvas takes the whole height
// and the legend takes none of it; the canvas holds the picture at a whole scale drawn by
// nearest neighbour, for the browser to take smoothly down to its size on screen. "Whole pixels
// only", chosen in the pause menu by keys, brings back the largest whole scale, pixelated, and
// is kept for the next visit.
//   node --test web/tests/fill.test.mjs
//   (HANEMARI_WEB: the browser build, default build/web; CHROMIUM: default /usr/bin/chromium)
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { waitFor, withBrowserAndSite } from './harness.mjs';

let browser, base;
withBrowserAndSite({}, (b, site) => { browser = b; base = site.url; });

const started = 'window.hanemari && window.hanemari.firstFrameMs !== null';

// A page of its own storage at width x height, the game's title shown.
async function openGame(width, height) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width, height });
  await page.goto(base + 'index.html');
  await waitFor(page, started, 'the game\'s first picture', { timeout: 120000 });
  return page;
}

// Where the canvas is on the page and what it holds.
function measure(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, height: box.height,
      pageWidth: innerWidth, pageHeight: innerHeight, across: canvas.width, down: canvas.height,
      rendering: getComputedStyle(canvas).imageRendering };
  });
}

// How many k x k blocks of the canvas's pixels (k its scale of 640 x 480) are not one colour,
// and how many colours the picture has.
function blocks(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const k = canvas.width / 640;
    const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const at = (x, y) => d[(y * canvas.width + x) * 4] << 16 | d[(y * canvas.width + x) * 4 + 1] << 8 |
      d[(y * canvas.width + x) * 4 + 2];
    let mixed = 0;
    const colours = new Set();
    for (let by = 0; by < 480; ++by) {
      for (let bx = 0; bx < 640; ++bx) {
        const first = at(bx * k, by * k);
        colours.add(first);
        let same = true;
        for (let y = 0; y < k && same; ++y)
          for (let x = 0; x < k && same; ++x) same = at(bx * k + x, by * k + y) === first;
        mixed += !same;
      }
    }
    return { k, mixed, colours: colours.size };
  });
}

for (const c of [
  { name: 'a maximised browser on a 1080p screen', width: 1920, height: 969, picture: 1292, scale: 3 },
  { name: 'a 1366 x 768 screen', width: 1366, height: 768, picture: 1024, scale: 2 },
]) {
  test(`${c.name}: the picture fills the height at 4:3, held at a whole scale`, async () => {
    const page = await openGame(c.width, c.height);
    const m = await measure(page);
    assert.equal(m.pageHeight, c.height);
    assert.equal(m.top, 0, 'the legend takes no room above or below');
    assert.equal(m.height, c.height);
    assert.ok(Math.abs(m.width - c.picture) < 1, `width ${m.width}, not ${c.picture}`);
    assert.ok(Math.abs(m.left - (c.width - m.width) / 2) <= 1, `left ${m.left}: not centred`);
    assert.equal(m.rendering, 'auto', 'taken down smoothly to its size');
    assert.deepEqual([m.across, m.down], [640 * c.scale, 480 * c.scale],
      'the next whole scale up of the picture on screen');
    const b = await blocks(page);
    assert.equal(b.mixed, 0, 'every picture pixel a block of one colour (nearest neighbour)');
    assert.ok(b.colours > 16, `the title is on the canvas (${b.colours} colours)`);
    await page.browserContext().close();
  });
}

test('whole pixels only, chosen in the pause menu, gives the largest whole scale and is kept',
  async () => {
    const page = await openGame(1920, 969);
    const whole = () => waitFor(page, () => {
      const style = document.getElementById('canvas').style;
      return style.width === '1280px' && style.height === '960px';
    }, 'the picture at 1280 x 960', { timeout: 30000 });
    // Escape opens the menu; the page offers no Window size row, so Whole pixels only is the
    // fifth row: Resume, Music, Effects, Controls, then it.
    await page.keyboard.press('Escape');
    for (let i = 0; i < 4; ++i) await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await whole();
    let m = await measure(page);
    assert.deepEqual([m.width, m.height, m.across, m.down, m.rendering],
      [1280, 960, 640, 480, 'pixelated']);
    const saved = await page.evaluate(() => localStorage.getItem('hanemari/settings.ini'));
    assert.match(saved || '', /whole_pixels = true/);
    await page.reload();
    await waitFor(page, started, 'the game\'s first picture after a reload', { timeout: 120000 });
    await whole();
    m = await measure(page);
    assert.deepEqual([m.width, m.height, m.rendering], [1280, 960, 'pixelated']);
    await page.browserContext().close();
  });
