// web/serve's compression: a browser that accepts brotli gets the build's .br copy, one that
// accepts only gzip the .gz copy (or gzip made on the fly), one that accepts neither the file as
// it is; each with Vary and an ETag of its own encoding. A copy left over from before its file
// changed is never sent, and formats compressed already go as they are.
//   node --test web/tests/compression.test.mjs
//   (HANEMARI_WEB: the browser build, default build/web)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before, test } from 'node:test';
import { serveFolder, stopServer } from './harness.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const build = path.resolve(process.env.HANEMARI_WEB || path.join(here, '../../build/web'));

// The response to GET url with `headers`: status, headers and the body as sent.
function get(url, headers) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
        body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}
const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, none: (b) => b };

// A small build: a script with good copies, a list whose copies are of its earlier version, and
// a picture.
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'hanemari-compression-'));
const script = Buffer.from('// the game\n'.repeat(400));
const list = Buffer.from(JSON.stringify({ files: Array.from({ length: 200 }, (_, i) => `file${i}`) }));
const picture = Buffer.alloc(3000, 7);
fs.writeFileSync(path.join(folder, 'game.js'), script);
fs.writeFileSync(path.join(folder, 'game.js.br'), zlib.brotliCompressSync(script));
fs.writeFileSync(path.join(folder, 'game.js.gz'), zlib.gzipSync(script));
const oldList = Buffer.from(JSON.stringify({ files: ['an', 'older', 'list'] }));
fs.writeFileSync(path.join(folder, 'files.json'), list);
fs.writeFileSync(path.join(folder, 'files.json.br'), zlib.brotliCompressSync(oldList));
fs.writeFileSync(path.join(folder, 'files.json.gz'), zlib.gzipSync(oldList));
fs.writeFileSync(path.join(folder, 'icon.png'), picture);
fs.writeFileSync(path.join(folder, 'icon.png.br'), zlib.brotliCompressSync(picture));

let server, base;
before(async () => { ({ server, url: base } = await serveFolder(folder)); });
after(() => {
  if (server) stopServer(server);
  fs.rmSync(folder, { recursive: true, force: true });
});

for (const c of [
  { file: 'game.js', accept: 'gzip, deflate, br, zstd', encoding: 'br', copy: true },
  { file: 'game.js', accept: 'gzip', encoding: 'gzip', copy: true },
  { file: 'game.js', accept: 'br;q=0, gzip;q=0.8', encoding: 'gzip', copy: true },
  { file: 'game.js', accept: 'identity', encoding: 'none' },
  { file: 'game.js', accept: undefined, encoding: 'none' },
  { file: 'files.json', accept: 'gzip, deflate, br', encoding: 'gzip', copy: false },
  { file: 'icon.png', accept: 'gzip, deflate, br', encoding: 'none' },
]) {
  test(`${c.file} asked for with Accept-Encoding ${c.accept}: ${c.encoding}`, async () => {
    const headers = c.accept === undefined ? {} : { 'Accept-Encoding': c.accept };
    const r = await get(base + c.file, headers);
    assert.equal(r.status, 200);
    assert.equal(r.headers['content-encoding'], c.encoding === 'none' ? undefined : c.encoding);
    const own = fs.readFileSync(path.join(folder, c.file));
    assert.ok(decode[c.encoding](r.body).equals(own), 'decodes to the file as it is now');
    assert.equal(Number(r.headers['content-length']), r.body.length);
    if (c.copy !== undefined) {
      const copy = path.join(folder, c.file + (c.encoding === 'br' ? '.br' : '.gz'));
      assert.equal(r.body.equals(fs.readFileSync(copy)), c.copy, 'the build\'s own copy sent');
    }
    if (c.file !== 'icon.png') assert.equal(r.headers.vary, 'Accept-Encoding');
    // The tag names the encoding: asked again with it, nothing is sent; another encoding's
    // tag gets the whole body.
    assert.ok(r.headers.etag.endsWith(c.encoding === 'none' ? '"' : `-${c.encoding}"`), r.headers.etag);
    const again = await get(base + c.file, { ...headers, 'If-None-Match': r.headers.etag });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
    const other = r.headers.etag.replace(/(-br|-gzip)?"$/, c.encoding === 'br' ? '-gzip"' : '-br"');
    assert.equal((await get(base + c.file, { ...headers, 'If-None-Match': other })).status, 200);
  });
}

// A file replaced by one of the same size and times (cp -p, rsync -a), after it was sent once:
// what goes out decodes to the new bytes, whichever encoding, the build's copy or gzip made here.
for (const [accept, copies] of [['gzip, deflate, br', true], ['gzip', true], ['gzip', false]]) {
  test(`a file replaced keeping its size and times, asked with ${accept}${copies ? '' : ', no copies'}: the new bytes`, async () => {
    const name = `same-${accept.length}-${copies}.js`, file = path.join(folder, name);
    const old = Buffer.from('// the old game\n'.repeat(300)), now = Buffer.from('// the new game\n'.repeat(300));
    assert.equal(old.length, now.length);
    fs.writeFileSync(file, old);
    if (copies) {
      fs.writeFileSync(file + '.br', zlib.brotliCompressSync(old));
      fs.writeFileSync(file + '.gz', zlib.gzipSync(old));
    }
    const time = 1700000000;  // whole seconds, kept exactly by every file system
    fs.utimesSync(file, time, time);
    const first = await get(base + name, { 'Accept-Encoding': accept });
    assert.ok(decode[first.headers['content-encoding']](first.body).equals(old));
    fs.writeFileSync(file, now);
    fs.utimesSync(file, time, time);
    const second = await get(base + name, { 'Accept-Encoding': accept });
    assert.equal(second.headers['content-encoding'], 'gzip', 'no stale copy: gzip made here');
    assert.ok(zlib.gunzipSync(second.body).equals(now), 'the new bytes');
  });
}

test('the build\'s wasm goes out as its brotli copy, smaller than gzip', async () => {
  const wasm = path.join(build, 'hanemari.wasm');
  assert.ok(fs.existsSync(wasm + '.br'), `no brotli copy of ${wasm} (web/build)`);
  const { server: buildServer, url } = await serveFolder(build);
  try {
    const br = await get(url + 'hanemari.wasm', { 'Accept-Encoding': 'gzip, deflate, br' });
    const gzip = await get(url + 'hanemari.wasm', { 'Accept-Encoding': 'gzip' });
    assert.equal(br.headers['content-encoding'], 'br');
    assert.equal(br.headers['content-type'], 'application/wasm');
    assert.ok(zlib.brotliDecompressSync(br.body).equals(fs.readFileSync(wasm)));
    assert.ok(br.body.length < gzip.body.length * 0.9, `${br.body.length} against ${gzip.body.length}`);
  } finally {
    stopServer(buildServer);
  }
});
