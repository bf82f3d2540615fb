// Phones and tablets: the page in headless Chromium under puppeteer's device emulation, played
// by touches sent through the DevTools protocol (several fingers at once), and the page's
// layout, legend and language on a desktop.
//   node --test web/tests/touch.test.mjs
// Environment: HANEMARI_WEB (default build/web), CHROMIUM (default /usr/bin/chromium),
// HANEMARI_LOOK (a folder: the views are saved there as PNG, to look at).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { KnownDevices } from 'puppeteer-core';
import { afterSteps, budget, countSteps, launchChromium, serveFolder, stopServer, waitFor } from './harness.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const webDir = path.resolve(process.env.HANEMARI_WEB || path.join(here, '../../build/web'));
const look = process.env.HANEMARI_LOOK ? path.resolve(process.env.HANEMARI_LOOK) : null;
const timeout = 60000;

const servers = [];
const serve = async (root, demos = null) => {
  const site = await serveFolder(root, demos);
  servers.push(site.server);
  return site;
};

let browser, site, demoDir;
before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'index.html')), `no build in ${webDir} (web/build)`);
  demoDir = fs.mkdtempSync(path.join(os.tmpdir(), 'hanemari-touch-'));
  site = await serve(webDir, demoDir);
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  for (const server of servers) stopServer(server);
  if (demoDir) fs.rmSync(demoDir, { recursive: true, force: true });
});

// ---- The page ----------------------------------------------------------------------------
// A page on `device` (a KnownDevices name, a device of ours, or a viewport), at `query`, with
// the title shown.
async function open(device, query = '', prepare = null) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (typeof device === 'string') await page.emulate(KnownDevices[device] || devices[device]);
  else await page.setViewport(device);
  if (prepare) await page.evaluateOnNewDocument(prepare);
  await page.evaluateOnNewDocument(() => {
    // A fingerprint of the picture, to wait for it to change. The canvas holds the picture at a
    // whole scale of 640 x 480 (a phone's picture is 1920 x 1440), so it is taken down to one
    // sample a picture pixel first: the canvas's top left corner alone can stay still while the
    // screen changes.
    const sample = document.createElement('canvas');
    sample.width = 640;
    sample.height = 480;
    const sampled = sample.getContext('2d', { willReadFrequently: true });
    window.picture = () => {
      sampled.imageSmoothingEnabled = false;
      sampled.drawImage(document.getElementById('canvas'), 0, 0, 640, 480);
      const d = sampled.getImageData(0, 0, 640, 480).data;
      let h = 2166136261;
      for (let i = 0; i < d.length; i += 7) h = Math.imul(h ^ d[i], 16777619);
      return h >>> 0;
    };
  });
  await page.goto(site.url + 'index.html' + query);
  await waitFor(page, 'window.hanemari && window.hanemari.firstFrameMs !== null', 'the game\'s first picture', { timeout });
  const cdp = await page.createCDPSession();
  return { page, errors, fingers: new Fingers(cdp) };
}

async function save(page, name) {
  if (look) await page.screenshot({ path: path.join(look, name + '.png') });
}

// Fingers on the screen, sent as the DevTools protocol's touch events: a finger put down or
// moved is sent with every finger down; a finger lifted by a touchEnd naming that point alone
// (Chromium releases a finger only then), the others staying down.
class Fingers {
  constructor(cdp) { this.cdp = cdp; this.down = new Map(); }
  send() {
    const touchPoints = [...this.down.entries()].map(([id, [x, y]]) => ({ id, x, y }));
    return this.cdp.send('Input.dispatchTouchEvent', touchPoints.length
      ? { type: this.started ? 'touchMove' : 'touchStart', touchPoints }
      : { type: 'touchEnd', touchPoints: [] });
  }
  async put(id, x, y) {
    this.started = this.down.size > 0 && this.down.has(id);
    this.down.set(id, [x, y]);
    await this.send();
  }
  async lift(id) {
    const [x, y] = this.down.get(id);
    this.down.delete(id);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [{ id, x, y }] });
  }
}

// The middle of an element, or a point in it by fractions of its size.
async function spot(page, selector, fx = 0.5, fy = 0.5) {
  const box = await (await page.$(selector)).boundingBox();
  return [box.x + box.width * fx, box.y + box.height * fy];
}

const control = {
  confirm: '#buttons .confirm', dash: '#buttons .dash', jump: '#buttons .jump',
  menu: '#buttons .menu', pad: '#pad .face', retry: '#buttons .retry',
};
// Where a finger rests on the pad for each direction: well inside the arrow.
const padAt = { left: [0.15, 0.5], right: [0.85, 0.5], up: [0.5, 0.15], down: [0.5, 0.85] };

async function untilPictureChanges(page, from) {
  await waitFor(page, (f) => window.picture() !== f, 'the picture changing', { args: [from], timeout, polling: 30 });
  return page.evaluate(() => window.picture());
}

// `count` of the page's animation frames, about as many steps of the game.
const frames = (page, count) => page.evaluate((n) => new Promise((resolve) => {
  const next = () => (--n <= 0 ? resolve() : requestAnimationFrame(next));
  requestAnimationFrame(next);
}), count);

// One tap as a player's: the finger stays down until the picture answers and a few frames
// more, and the next touch comes a few frames after it is lifted (a screen that has just
// changed reads its keys from its next step on). The picture then.
async function tap(page, fingers, selector, fx, fy) {
  const from = await page.evaluate(() => window.picture());
  const [x, y] = await spot(page, selector, fx, fy);
  await fingers.put(9, x, y);
  await untilPictureChanges(page, from);
  await frames(page, 4);
  await fingers.lift(9);
  await frames(page, 4);
  return page.evaluate(() => window.picture());
}
const tapPad = (page, fingers, direction) => tap(page, fingers, control.pad, ...padAt[direction]);

// A demo recorded by the page (?record=1) replayed in the page: its trace, one object a frame.
async function replayTrace(record, name) {
  fs.writeFileSync(path.join(demoDir, name + '.demo'), record);
  const replay = await browser.newPage();
  await replay.goto(site.url + `index.html?replay=${name}&trace=1&headless=1`);
  await waitFor(replay, 'window.hanemari.done', `the replay of ${name}`, { timeout: 120000 });
  const trace = await replay.evaluate(() => window.hanemari.trace);
  await replay.close();
  return trace.trim().split('\n').map((l) => JSON.parse(l));
}

// Quit game from the pause menu by touch: the pause button, Up from Resume round to Quit game,
// confirm, and confirm again as the menu asks. The run's results, its recorded demo among them.
async function quitByTouch(page, fingers) {
  await tap(page, fingers, control.menu);
  await tapPad(page, fingers, 'up');
  await tap(page, fingers, control.confirm);
  await save(page, 'touch-quit-asks');
  const [x, y] = await spot(page, control.confirm);
  await fingers.put(9, x, y);
  await waitFor(page, 'window.hanemari.done', 'the game ended by Quit game', { timeout });
  await fingers.lift(9);
  return page.evaluate(() => window.hanemari);
}

// The rectangles of the picture and of every touch control, in CSS pixels of the viewport.
function rects(page) {
  return page.evaluate(() => {
    const r = (e) => { const b = e.getBoundingClientRect();
      return { left: b.left, top: b.top, right: b.right, bottom: b.bottom }; };
    return {
      canvas: r(document.getElementById('canvas')),
      controls: [...document.querySelectorAll('.touch-controls button')].map((e) =>
        ({ name: e.getAttribute('aria-label'), shown: e.offsetParent !== null,
          onPad: !!e.closest('#pad'), ...r(e) })),
      turn: { shown: !document.getElementById('turn').hidden,
        text: document.getElementById('turn').textContent, ...r(document.getElementById('turn')) },
      pad: r(document.getElementById('pad')), buttons: r(document.getElementById('buttons')),
      face: r(document.querySelector('#pad .face')),
      view: { width: visualViewport.width, height: visualViewport.height, scale: visualViewport.scale,
        left: visualViewport.offsetLeft, top: visualViewport.offsetTop, scrollX, scrollY },
      legend: { shown: getComputedStyle(document.getElementById('legend')).visibility === 'visible',
        ...r(document.getElementById('legend')) },
      lang: document.documentElement.lang,
    };
  });
}
const inside = (a, view) => a.left >= 0 && a.top >= 0 && a.right <= view.width + 0.5 &&
  a.bottom <= view.height + 0.5;
const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// ---- Phones and tablets: the whole picture, and the controls around it --------------------
// The Pixel 7 as Chromium's DevTools list it (puppeteer's list stops at the Pixel 5).
const pixel7 = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const devices = {
  'Pixel 7': { viewport: { ...pixel7, isLandscape: false }, userAgent: KnownDevices['Pixel 5'].userAgent },
  'Pixel 7 landscape': { viewport: { ...pixel7, width: pixel7.height, height: pixel7.width, isLandscape: true },
    userAgent: KnownDevices['Pixel 5 landscape'].userAgent },
};
// Each held both ways; `turn`: the page suggests turning it (the picture a fifth larger or more
// in landscape).
const layouts = [['iPhone SE', false], ['iPhone 13', true], ['Pixel 7', true], ['Galaxy S8', true],
  ['iPad Mini', false]].flatMap(([d, turn]) => [[d, turn], [d + ' landscape', false]]);
const thumb = 44;  // CSS px: the least a target may be across
const apart = 8;   // CSS px between two targets
for (const [device, turn] of layouts) {
  test(`${device}: the whole picture, with touch controls a thumb can hit beside or below it`, { timeout: budget(240000) }, async () => {
    const { page, errors } = await open(device);
    await waitFor(page, () => document.body.classList.contains('touch'), 'the touch controls', { timeout });
    // Retry shows on the game-over screen only: measured here as it shows there, in its cell
    // (once the game runs, which hides it until then).
    await waitFor(page, 'window.hanemari && window.hanemari.firstFrameMs !== null', 'the game\'s first picture', { timeout });
    await page.evaluate((s) => { document.querySelector(s).hidden = false; }, control.retry);
    const r = await rects(page);
    await save(page, 'touch-' + device.replace(/ /g, '-'));
    assert.ok(inside(r.canvas, r.view), `picture ${JSON.stringify(r.canvas)} in ${JSON.stringify(r.view)}`);
    assert.ok(r.canvas.right - r.canvas.left >= 0.5 * Math.min(r.view.width, r.view.height * 4 / 3),
      `the picture takes at least half the room a 4:3 picture could have: ${JSON.stringify(r.canvas)}`);
    for (const c of r.controls) {
      assert.ok(c.shown && c.name, `${c.name} shown and named`);
      assert.ok(inside(c, r.view), `${c.name} on screen: ${JSON.stringify(c)}`);
      assert.ok(!overlaps(c, r.canvas), `${c.name} off the picture: ${JSON.stringify(c)}`);
      assert.ok(c.right - c.left >= thumb && c.bottom - c.top >= thumb,
        `${c.name}: ${c.right - c.left} x ${c.bottom - c.top} px`);
    }
    // The targets a finger goes to one at a time: the pad (its arrows are parts of one face a
    // thumb slides across) and each button, never nearer each other than `apart`.
    const targets = [{ name: 'pad', ...r.face }, ...r.controls.filter((c) => !c.onPad)];
    for (const [i, a] of targets.entries())
      for (const b of targets.slice(i + 1)) {
        const grown = { left: a.left - apart, top: a.top - apart, right: a.right + apart, bottom: a.bottom + apart };
        assert.ok(!overlaps(grown, b), `${a.name} and ${b.name} at least ${apart} px apart: ${JSON.stringify([a, b])}`);
      }
    if (r.view.width > r.view.height)
      assert.ok(r.pad.right <= r.canvas.left && r.buttons.left >= r.canvas.right, 'landscape: pad left, buttons right');
    else {
      // The picture at the top, the controls at the bottom under the thumbs; the room between
      // them is no black half of the screen.
      assert.ok(r.canvas.top <= 1, `portrait: the picture at the top (${r.canvas.top})`);
      const controlsTop = Math.min(r.face.top, ...r.controls.map((c) => c.top));
      const controlsBottom = Math.max(r.face.bottom, ...r.controls.map((c) => c.bottom));
      assert.ok(controlsTop >= r.canvas.bottom && r.view.height - controlsBottom <= 32,
        `portrait: the controls at the bottom, under the picture: ${controlsTop} to ${controlsBottom}`);
      assert.ok(controlsTop - r.canvas.bottom <= 0.4 * r.view.height,
        `portrait: ${controlsTop - r.canvas.bottom} px between the picture and the controls`);
    }
    assert.equal(r.turn.shown, turn, `the suggestion to turn the phone: ${r.turn.text}`);
    if (turn) assert.ok(!overlaps(r.turn, r.canvas) && r.turn.text, 'the suggestion under the picture');
    assert.ok(!r.legend.shown, 'the keyboard legend gives way to the controls');
    assert.deepEqual(errors, []);
    await page.close();
  });
}

// ---- Playing by touch --------------------------------------------------------------------
test('by touch from the title to stage 1; dash, right and jump at once; the pause menu; recorded as keys', { timeout: budget(240000) }, async () => {
  const { page, errors, fingers } = await open('iPhone 13 Pro Max landscape', '?record=1&seed=7');
  const title = await page.evaluate(() => window.picture());
  const select = await tap(page, fingers, control.confirm);
  assert.notEqual(select, title);
  // The first touch starts the sound, as a first key does.
  await waitFor(page, () => Module.hmAudio && Module.hmAudio.context.state === 'running' &&
    Module.hmAudioFrames > 0, 'the sound running', { timeout });
  await tap(page, fingers, control.confirm);  // stage 1
  await save(page, 'touch-play-stage1');
  // Three fingers: dash held, the thumb slid from the pad's middle to its right, then a jump.
  const [dx, dy] = await spot(page, control.dash);
  const [cx, cy] = await spot(page, control.pad);
  const [rx, ry] = await spot(page, control.pad, ...padAt.right);
  const [jx, jy] = await spot(page, control.jump);
  await fingers.put(1, dx, dy);
  await fingers.put(2, cx, cy);
  for (let i = 1; i <= 4; ++i) await fingers.put(2, cx + (rx - cx) * i / 4, cy + (ry - cy) * i / 4);
  const held = await page.evaluate(() => [...document.querySelectorAll('.touch-controls button.on')]
    .map((b) => b.dataset.control).sort().join());
  assert.equal(held, '1,6', 'dash and right are held');
  // Stage 1 starts with the player dropping in: some forty pictures of dashing to land first.
  let moving = await page.evaluate(() => window.picture());
  for (let i = 0; i < 40; ++i) moving = await untilPictureChanges(page, moving);
  await fingers.put(3, jx, jy);
  // A dozen pictures of the jump (each one at least a step) before the fingers go up.
  for (let i = 0; i < 12; ++i) moving = await untilPictureChanges(page, moving);
  await save(page, 'touch-play-jump');
  // Jump lifted alone: dash and right stay held, for a dozen pictures more.
  await fingers.lift(3);
  const stillHeld = await page.evaluate(() => [...document.querySelectorAll('.touch-controls button.on')]
    .map((b) => b.dataset.control).sort().join());
  assert.equal(stillHeld, '1,6', 'dash and right are still held after Jump is lifted');
  // A dozen frames more (not pictures: run against a wall, the picture may stand still).
  await frames(page, 12);
  await fingers.lift(2);
  await fingers.lift(1);

  // The pause button opens the menu; Down reaches the music volume and Left lowers it.
  const settings = '/home/web_user/.config/hanemari/settings.ini';
  const music = () => page.evaluate((f) => {
    try { return /music_volume = (\d+)/.exec(Module.FS.readFile(f, { encoding: 'utf8' }))[1]; }
    catch { return null; }
  }, settings);
  const before = await music();
  await tap(page, fingers, control.menu);
  await save(page, 'touch-play-menu');
  await tapPad(page, fingers, 'down');
  await tapPad(page, fingers, 'left');
  await waitFor(page, (f) => /music_volume = 9/.test(Module.FS.readFile(f, { encoding: 'utf8' })),
    'music_volume = 9 saved', { args: [settings], timeout });
  assert.ok(before === null || before === '10', `the music at its loudest before (${before})`);
  await save(page, 'touch-play-volume');
  // Up to Resume, up again round to Quit game, and confirm twice: the run ends and its demo is
  // kept.
  await tapPad(page, fingers, 'up');
  await tapPad(page, fingers, 'up');
  await tap(page, fingers, control.confirm);
  const [qx, qy] = await spot(page, control.confirm);
  await fingers.put(9, qx, qy);
  await waitFor(page, 'window.hanemari.done', 'the game ended by Quit game', { timeout });
  await fingers.lift(9);
  const run = await page.evaluate(() => window.hanemari);
  assert.equal(run.exitCode, 0);
  assert.deepEqual(errors, []);
  await page.close();

  // The touches are in the demo as the keys they stand for, and replaying it shows the player
  // dashing right in the air.
  const lines = run.record.split('\n');
  const keysOf = (l) => (l.split(' ')[1] || '').split('+').sort().join('+');
  const jumped = lines.findIndex((l) => keysOf(l) === 'c+right+z');
  assert.ok(jumped > 0, `a snapshot with Z, C and Right down in ${JSON.stringify(lines.slice(0, 30))}`);
  // The release of Jump alone: the next keys are Z and Right, held for the dozen pictures.
  const next = lines.slice(jumped + 1).find((l) => keysOf(l) !== 'c+right+z');
  assert.equal(keysOf(next), 'right+z', `Jump released alone after ${lines[jumped]}`);
  assert.ok(Number(next.split(' ')[0]) >= 12, `Z and Right held on: ${next}`);
  const trace = await replayTrace(run.record, 'touch');
  // keyHeld: Enter, Z, C, Up, Left, Right, Down.
  const jump = trace.findIndex((f, i) => i > 0 && !trace[i - 1].airborne && f.keyHeld[1] > 1 &&
    f.keyHeld[2] === 1 && f.keyHeld[5] > 1);
  assert.ok(jump > 0, 'a frame where the player on the ground jumps with dash and right held');
  const later = trace[jump + 8];
  assert.ok(later.playerX > trace[jump - 1].playerX && later.playerY < trace[jump - 1].playerY,
    `the player moves right and up: ${trace[jump - 1].playerX},${trace[jump - 1].playerY} to ${later.playerX},${later.playerY}`);
});

test('the music room and the stage select by touch, a quick tap included', { timeout: budget(240000) }, async () => {
  const { page, errors, fingers } = await open('iPad Mini', '?record=1&seed=3');
  // A quick tap, down and up at once: the game still sees it down for one step.
  const [dx, dy] = await spot(page, control.pad, ...padAt.down);
  await fingers.put(9, dx, dy);
  await fingers.lift(9);
  await frames(page, 4);
  await tap(page, fingers, control.confirm);  // the music room
  await save(page, 'touch-music-room');
  await tapPad(page, fingers, 'down');
  await tap(page, fingers, control.jump);  // C: back to the title
  await tapPad(page, fingers, 'up');
  await tap(page, fingers, control.confirm);  // the stage select
  await tapPad(page, fingers, 'down');
  await tap(page, fingers, control.confirm);  // stage 2
  await save(page, 'touch-stage2');
  const run = await quitByTouch(page, fingers);
  assert.equal(run.exitCode, 0);
  assert.deepEqual(errors, []);
  await page.close();
  // The replay's screens (0 title, 1 stage select, 2 play, 4 music room) in this order.
  const trace = await replayTrace(run.record, 'touch-menus');
  const steps = [['the quick tap: Music Room', (f) => f.screen === 0 && f.modeCursor === 1],
    ['the music room', (f) => f.screen === 4], ['its second track', (f) => f.screen === 4 && f.trackCursor === 1],
    ['back to the title', (f) => f.screen === 0], ['Play', (f) => f.screen === 0 && f.modeCursor === 0],
    ['the stage select', (f) => f.screen === 1], ['stage 2 under the cursor', (f) => f.screen === 1 && f.stageCursor === 1],
    ['stage 2', (f) => f.screen === 2 && f.stageIndex === 1]];
  let at = 0;
  for (const [what, seen] of steps) {
    const i = trace.slice(at).findIndex(seen);
    assert.ok(i >= 0, `${what}, after frame ${at}`);
    at += i;
  }
});

// The game-over screen by touch: a Retry control shows there only, and one tap of it takes the
// player back to the stage's start, recorded and traced as the retry action R posts.
test('game over by touch: one tap of Retry, shown only then, back to the stage\'s start', { timeout: budget(240000) }, async () => {
  const { page, errors, fingers } = await open('iPhone SE landscape', '?record=1&trace=1&seed=1');
  await countSteps(page);
  const retryShown = () => page.evaluate((s) => document.querySelector(s).offsetParent !== null, control.retry);
  await tap(page, fingers, control.confirm);
  await tap(page, fingers, control.confirm);  // stage 1
  assert.equal(await retryShown(), false, 'no Retry in play');
  // Right held, a jump over the first wall, into the enemy beyond it.
  const [rx, ry] = await spot(page, control.pad, ...padAt.right);
  const [jx, jy] = await spot(page, control.jump);
  await fingers.put(2, rx, ry);
  await afterSteps(page, 40);
  await fingers.put(3, jx, jy);
  await afterSteps(page, 4);
  await fingers.lift(3);
  await waitFor(page, (s) => document.querySelector(s).offsetParent !== null,
    'the Retry control shown', { args: [control.retry], timeout });
  await fingers.lift(2);
  await save(page, 'touch-game-over-iPhone-SE-landscape');
  const over = await page.evaluate(() => window.picture());
  const [tx, ty] = await spot(page, control.retry);
  await fingers.put(9, tx, ty);
  await waitFor(page, (s) => document.querySelector(s).offsetParent === null,
    'the Retry control gone', { args: [control.retry], timeout });
  await fingers.lift(9);
  await untilPictureChanges(page, over);
  const run = await quitByTouch(page, fingers);
  assert.equal(run.exitCode, 0);
  assert.deepEqual(errors, []);
  await page.close();
  assert.ok(run.record.split('\n').includes('action 1'), 'the demo holds the retry action');
  const trace = run.trace.trim().split('\n').map((l) => JSON.parse(l));
  const retried = trace.findIndex((f) => f.events.some((e) => e[0] === 'action' && e[1] === 1));
  assert.ok(retried > 0, 'the trace shows the retry action');
  const kinds = trace[retried].events.map((e) => e[0]);
  assert.ok(kinds.includes('waitAnyKey') && kinds.indexOf('waitAnyKey') < kinds.indexOf('action'),
    `taken in the game-over screen's wait: ${JSON.stringify(kinds)}`);
  const next = trace[retried + 1];
  assert.deepEqual([next.screen, next.stageIndex, next.playerDead, next.stageFrames < 3],
    [2, 0, false, true], 'stage 1 from its start');
});

// Quit by touch (the menu asks once), then the page's offer to play again, in the game's
// language, one tap: the game starts again. The first visit's hint names the touch controls.
for (const device of ['iPhone SE', 'iPhone SE landscape']) {
  test(`${device}: quit by touch, then play again by touch`, { timeout: budget(240000) }, async () => {
    const context = await browser.createBrowserContext();  // a first visit: the hint shows
    const page = await context.newPage();
    await page.emulate(KnownDevices[device]);
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(site.url + 'index.html');
    await waitFor(page, 'window.hanemari && window.hanemari.firstFrameMs !== null', 'the game\'s first picture', { timeout });
    await page.evaluateOnNewDocument(() => { window.reloaded = true; });
    await frames(page, 10);
    await save(page, 'touch-hint-' + device.replace(/ /g, '-'));
    const fingers = new Fingers(await page.createCDPSession());
    // The picture's fingerprint for tap(), as open() gives it.
    await page.evaluate(() => {
      window.picture = () => {
        const c = document.getElementById('canvas');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let h = 2166136261;
        for (let i = 0; i < d.length; i += 7) h = Math.imul(h ^ d[i], 16777619);
        return h >>> 0;
      };
    });
    const run = await quitByTouch(page, fingers);
    assert.equal(run.exitCode, 0);
    await page.waitForSelector('#legend #play-again', { visible: true, timeout: budget(timeout) });
    await save(page, 'touch-ended-' + device.replace(/ /g, '-'));
    const said = await page.evaluate(() => [document.documentElement.lang,
      document.getElementById('legend').textContent]);
    const words = { ja: ['ゲームを終了しました。', 'もう一度遊ぶ'], en: ['The game has ended.', 'Play again'] };
    for (const w of words[said[0]]) assert.ok(said[1].includes(w), `${w} in ${said[1]}`);
    const [x, y] = await spot(page, '#play-again');
    await fingers.put(1, x, y);
    await Promise.all([page.waitForNavigation({ timeout: budget(timeout) }), fingers.lift(1)]);
    await waitFor(page, 'window.reloaded && window.hanemari && window.hanemari.firstFrameMs !== null',
      'the game started again', { timeout });
    assert.equal(await page.evaluate(() => window.hanemari.done), false, 'the game runs again');
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test('a swipe, a double tap and a pinch neither scroll nor zoom the page nor select text', { timeout: budget(240000) }, async () => {
  const { page, errors, fingers } = await open('Pixel 5');
  const [x, y] = await spot(page, '#canvas');
  const [px, py] = await spot(page, control.pad);
  for (const [sx, sy] of [[x, y], [px, py], [x, 10]]) {
    await fingers.put(1, sx, sy);
    for (let i = 1; i <= 6; ++i) await fingers.put(1, sx - 20 * i, sy + 40 * i);
    await fingers.lift(1);
  }
  for (let i = 0; i < 2; ++i) { await fingers.put(1, x, y); await fingers.lift(1); }
  await fingers.put(1, x - 10, y);
  await fingers.put(2, x + 10, y);
  for (let i = 1; i <= 6; ++i) { await fingers.put(1, x - 10 - 25 * i, y); await fingers.put(2, x + 10 + 25 * i, y); }
  await fingers.lift(2);
  await fingers.lift(1);
  // The page has had a few animation frames to apply any gesture.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const { view } = await rects(page);
  const selected = await page.evaluate(() => getSelection().toString());
  assert.deepEqual([view.scale, view.left, view.top, view.scrollX, view.scrollY, selected], [1, 0, 0, 0, 0, '']);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the controls come with the first touch and step aside for a key', { timeout: budget(240000) }, async () => {
  const { page, fingers } = await open({ width: 1024, height: 768 });
  const shown = () => page.evaluate(() => document.getElementById('pad').offsetParent !== null);
  assert.equal(await shown(), false, 'no controls before a touch');
  const [x, y] = await spot(page, '#canvas');
  await fingers.put(1, x, y);
  await fingers.lift(1);
  await waitFor(page, () => document.body.classList.contains('touch'), 'the touch controls', { timeout });
  assert.equal(await shown(), true, 'the controls after a touch');
  await page.keyboard.press('ArrowDown');
  assert.equal(await shown(), false, 'a key puts them away');
  await page.close();
});

// ---- The legend, the language and the page's names ---------------------------------------
const legendCases = [
  { settings: '[game]\nlanguage = ja\n', lang: 'ja', has: ['← → 移動', 'Z ダッシュ', 'C ジャンプ', '↑ 扉に入る', 'Enter 決定', 'P メニュー'],
    canvas: '跳鞠譚 ゲーム画面', jump: 'ジャンプ', switched: true },
  { settings: '[game]\nlanguage = en\n[keys]\njump = Space\ndash = P\n', lang: 'en',
    has: ['← → move', 'P dash', 'Space jump', 'Enter choose'], not: ['C jump', 'menu'],
    canvas: '跳鞠譚 game screen', jump: 'Jump' },
  { settings: '[game]\nlanguage = en\n[keys]\nleft = A\nright = D\nconfirm = E\n', lang: 'en',
    has: ['A D move', 'Z dash', 'C jump', 'E choose', 'P menu'], not: ['←', 'Enter'],
    canvas: '跳鞠譚 game screen', jump: 'Jump' },
];
for (const c of legendCases) {
  test(`the legend, lang and names follow the language and bindings (${JSON.stringify(c.settings)})`, { timeout: budget(240000) }, async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1366, height: 768 });
    await page.evaluateOnNewDocument((text) => localStorage.setItem('hanemari/settings.ini', text), c.settings);
    await page.goto(site.url + 'index.html');
    await waitFor(page, () => document.getElementById('keys').textContent !== '', 'the keys\' legend', { timeout });
    const seen = await page.evaluate(() => ({
      legend: document.getElementById('keys').textContent.replace(/\s+/g, ' '),
      title: document.title,
      lang: document.documentElement.lang,
      canvas: document.getElementById('canvas').getAttribute('aria-label'),
      jump: document.querySelector('#buttons .jump').getAttribute('aria-label'),
    }));
    for (const text of c.has) assert.ok(seen.legend.includes(text), `${JSON.stringify(text)} in ${seen.legend}`);
    for (const text of [...(c.not || []), 'Esc']) assert.ok(!seen.legend.includes(text), `no ${JSON.stringify(text)} in ${seen.legend}`);
    assert.deepEqual([seen.lang, seen.canvas, seen.jump], [c.lang, c.canvas, c.jump]);
    // The page's title is the game's name in the game's language.
    const name = { ja: '跳鞠譚', en: 'Hanemari' };
    assert.equal(seen.title, name[c.lang]);
    if (c.switched) {
      // Switched in the pause menu (its Language row, four up from Resume), while it is open.
      for (const key of ['Escape', 'ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowRight']) await page.keyboard.press(key);
      await waitFor(page, (n) => document.title === n, 'the English title', { args: [name.en], timeout });
      await page.keyboard.press('ArrowRight');
      await waitFor(page, (n) => document.title === n, 'the Japanese title', { args: [name.ja], timeout });
    }
    await context.close();
  });
}

// The legend never takes height from the picture: it sits in a bar the picture leaves free,
// beside it, or nowhere. The picture fills the window's height or width at 4:3, or with whole
// pixels only (chosen in the pause menu, kept in the settings) takes the largest whole scale.
const legendSizes = [
  // width, height of the window; the picture's height filling it, and with whole pixels only
  [1920, 969, 969, 960], [1366, 768, 768, 480], [1400, 1100, 1050, 960], [821, 462, 462, 462],
];
for (const [width, height, fillHeight, wholeHeight] of legendSizes) {
  for (const whole of [false, true]) {
    const canvasHeight = whole ? wholeHeight : fillHeight;
    test(`${width} x ${height}${whole ? ', whole pixels only' : ''}: the picture ${canvasHeight} px high, the legend off it`, { timeout: budget(240000) }, async () => {
      // A browser context of its own: the setting stays out of the other tests' storage.
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width, height });
      if (whole)
        await page.evaluateOnNewDocument(() => localStorage.setItem('hanemari/settings.ini', '[window]\nwhole_pixels = true\n'));
      await page.goto(site.url + 'index.html');
      // The game gives the page its settings as it opens, before the title's picture.
      await waitFor(page, 'window.hanemari && window.hanemari.firstFrameMs !== null', 'the game\'s first picture', { timeout });
      await waitFor(page, () => document.getElementById('keys').textContent !== '', 'the keys\' legend', { timeout });
      const r = await rects(page);
      await save(page, `legend-${width}x${height}${whole ? '-whole' : ''}`);
      assert.equal(Math.round(r.canvas.bottom - r.canvas.top), canvasHeight);
      assert.ok(inside(r.canvas, r.view));
      if (r.legend.shown) assert.ok(inside(r.legend, r.view) && !overlaps(r.legend, r.canvas), JSON.stringify(r));
      await context.close();
    });
  }
}

// Quitting from the pause menu by keys: the page says how to play again under the picture,
// which leaves room for it.
for (const [width, height] of [[1920, 969], [821, 462]]) {
  test(`${width} x ${height}: the game's end said under the whole picture`, { timeout: budget(240000) }, async () => {
    const context = await browser.createBrowserContext();  // the settings it saves stay in it
    const page = await context.newPage();
    await page.setViewport({ width, height });
    await page.goto(site.url + 'index.html');
    await waitFor(page, 'window.hanemari && window.hanemari.firstFrameMs !== null', 'the game\'s first picture', { timeout });
    // The menu opens on Resume; Up goes round to Quit game, which asks once.
    for (const key of ['Escape', 'ArrowUp', 'Enter', 'Enter']) {
      await page.keyboard.press(key);
      await frames(page, 4);
    }
    await waitFor(page, 'window.hanemari.done', 'the game\'s end', { timeout });
    const r = await rects(page);
    await save(page, `ended-${width}x${height}`);
    assert.match(await page.$eval('#legend', (e) => e.textContent), /ゲームを終了しました。|The game has ended\./);
    assert.ok(await page.$('#legend #play-again'), 'the offer to play again');
    const where = JSON.stringify({ canvas: r.canvas, message: r.legend });
    assert.ok(r.legend.shown && inside(r.legend, r.view) && inside(r.canvas, r.view), where);
    assert.ok(r.legend.top >= r.canvas.bottom, `the message under the picture: ${where}`);
    await context.close();
  });
}

test('in an iframe without allow="fullscreen" the page says fullscreen is not allowed', { timeout: budget(240000) }, async () => {
  const host = fs.mkdtempSync(path.join(os.tmpdir(), 'hanemari-host-'));
  fs.writeFileSync(path.join(host, 'index.html'), `<!doctype html><body style="margin:0">
<iframe id="game" src="${site.url}index.html" width="700" height="560"></iframe>`);
  const hostSite = await serve(host);
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 700 });
  await page.goto(hostSite.url + 'index.html');
  const frame = await (await page.$('#game')).contentFrame();
  await waitFor(frame, () => document.getElementById('keys').textContent !== '', 'the keys\' legend', { timeout });
  await (await frame.$('#fullscreen')).click();
  await waitFor(frame, () => !document.getElementById('note').hidden, 'the note that fullscreen is not allowed', { timeout });
  const note = await frame.$eval('#note', (e) => [e.textContent, e.querySelector('a')?.target]);
  assert.match(note[0], /does not allow fullscreen for its frame|全画面表示を許可していません/);
  assert.equal(note[1], '_blank', 'with a link to the game in a tab of its own');
  assert.equal(await frame.evaluate(() => document.fullscreenElement), null);
  await page.close();
  fs.rmSync(host, { recursive: true });
});
