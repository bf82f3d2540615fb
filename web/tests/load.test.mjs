// The page as it loads on a phone over a slow link: nothing on it moves (Lighthouse's layout
// shift; the page's script is held back a moment here, as a slow link holds it, so that the
// browser paints the page before the script has placed the picture), and a first visit fetches
// what the title needs, not what a player who never plays would not hear.
//   node --test web/tests/load.test.mjs
//   (HANEMARI_WEB: the browser build, default build/web; CHROMIUM: default /usr/bin/chromium)
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { KnownDevices } from 'puppeteer-core';
import { budget, waitFor, withBrowserAndSite } from './harness.mjs';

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

// 30 s on the title of a first visit: the title with its sounds (its track included), on the
// wire as web/serve sends them (brotli where it can), and no stage's track, nor the service
// worker's copy of the build, which come once the player plays.
test('a first visit that stays on the title for 30 s fetches at most 1.5 MB', { timeout: budget(180000) }, async () => {
  const context = await browser.createBrowserContext();  // a fresh profile: nothing kept
  const page = await context.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const urls = [];
  let bytes = 0;
  cdp.on('Network.requestWillBeSent', (e) => urls.push(new URL(e.request.url).pathname));
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  const visit = Date.now();
  await page.goto(base + 'index.html');
  await waitFor(page, () => {
    try { return Module.FS.stat('/data/BGM/music00.mp3').size > 0; } catch { return false; }
  }, 'the title\'s track', { timeout: 120000 });
  // The player stays on the title for the rest of the 30 s (the visit's own length, not a
  // wait for something to happen: a slower machine only fetches less in it).
  await new Promise((r) => setTimeout(r, Math.max(0, 30000 - (Date.now() - visit))));
  const [total, requests] = [bytes, urls.length];
  const list = await page.evaluate(async () => (await fetch('files.json')).json());
  const stages = list.files.filter((f) => f.when === 'play' && f.path.startsWith('data/BGM/'))
    .map((f) => '/' + f.path);
  assert.ok(stages.length > 0);
  const played = urls.filter((u) => stages.includes(decodeURIComponent(u)) || u.endsWith('/sw.js'));
  assert.deepEqual(played, [], 'nothing for the stages or for offline before the player plays');
  assert.ok(total <= 1.5e6, `${total} bytes in ${requests} requests`);
  await context.close();
});
