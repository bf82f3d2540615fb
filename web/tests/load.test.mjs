// The page as it loads on a phone over a slow link: nothing on it moves (Lighthouse's layout
// shift). The page's script is held back a moment here, as a slow link holds it, so that the
// browser paints the page before the script has placed the picture.
//   node --test web/tests/load.test.mjs
//   (HANEMARI_WEB: the browser build, default build/web; CHROMIUM: default /usr/bin/chromium)
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { KnownDevices } from 'puppeteer-core';
import { waitFor, withBrowserAndSite } from './harness.mjs';

let browser, base;
withBrowserAndSite({}, (b, site) => { browser = b; base = site.url; });

for (const device of ['Pixel 5', 'iPhone SE landscape']) {
  test(`${device}: nothing moves while the page loads`, async () => {
    const page = await browser.newPage();
    await page.emulate(KnownDevices[device]);
    await page.evaluateOnNewDocument(() => {
      window.shifts = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries())
          window.shifts.push(e.sources.map((s) => s.node?.id || s.node?.nodeName).join(' '));
      }).observe({ type: 'layout-shift', buffered: true });
    });
    await page.setRequestInterception(true);
    page.on('request', async (request) => {
      // Until the page has painted at least once without its script.
      if (request.url().endsWith('/page.js')) await new Promise((r) => setTimeout(r, 500));
      request.continue();
    });
    await page.goto(base + 'index.html');
    await waitFor(page, 'window.hanemari && window.hanemari.firstFrameMs !== null', 'the game\'s first picture',
      { timeout: 120000 });
    assert.deepEqual(await page.evaluate(() => window.shifts), []);
    await page.close();
  });
}
