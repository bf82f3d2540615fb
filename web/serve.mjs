// A static file server for the browser build on 127.0.0.1: build/web at /, and for the tests
// the regression demos at /demos/. `hide` names files answered with 404 and `corrupt` files
// answered with damaged bytes, to show how the page meets a missing or broken asset.
// Text and wasm go out compressed to browsers that accept it: the build's own brotli (.br) or
// gzip (.gz) copy beside the file (web/precompress.mjs), used only while it still decodes to
// the file's bytes, else gzip made here (once per file content, kept in memory); `gzip: false`
// sends everything as it is, for figures without compression. `server.serveFrom(dir)`
// switches the served build in place.
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.json': 'application/json', '.png': 'image/png',
  '.jpg': 'image/jpeg', '.mp3': 'audio/mpeg', '.bin': 'application/octet-stream',
  '.demo': 'text/plain; charset=utf-8', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
};
// Formats that are not compressed already (MP3, PNG, JPEG and the zlib text atlases are).
export const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.json', '.demo', '.webmanifest', '.svg']);

// The encodings a request accepts, by its Accept-Encoding (a q of 0 refuses one).
function accepted(request) {
  const names = new Set();
  for (const part of (request.headers['accept-encoding'] || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => /^\s*q=([\d.]+)/.exec(p)).find(Boolean);
    if (name && !(q && Number(q[1]) === 0)) names.add(name);
  }
  return names;
}

// The encoded copy `file + suffix` if it decodes to `body`, else null. Checked once per content
// of the two files (`bodyHash` is the file's): a copy left from before the file changed is never
// sent, even where the new file has the old one's size and time (cp -p, rsync -a).
const decoders = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync };
const sha1 = (bytes) => crypto.createHash('sha1').update(bytes).digest('base64url');
function precompressed(checked, file, suffix, encoding, body, bodyHash) {
  const id = file + suffix;
  let bytes;
  try {
    bytes = fs.readFileSync(id);
  } catch {
    return null;
  }
  const key = bodyHash + ':' + sha1(bytes);
  let kept = checked.get(id);
  if (!kept || kept.key !== key) {
    let copy = null;
    try {
      if (decoders[encoding](bytes).equals(body)) copy = bytes;
    } catch {}
    kept = { key, copy };
    checked.set(id, kept);
  }
  return kept.copy;
}

// The real path of an existing regular file, or null: links are followed to their end, so
// that the folder check below sees where the bytes really are.
function realFile(file) {
  try {
    const real = fs.realpathSync(file);
    return fs.statSync(real).isFile() ? real : null;
  } catch {
    return null;
  }
}

function realFolder(dir) {
  try { return dir ? fs.realpathSync(dir) : null; } catch { return null; }
}

export function startServer({ root, demos = null, hide = [], corrupt = [], port = 0, gzip = true }) {
  const config = { root, demos };
  const compressed = new Map();  // real path -> { key: the file's hash, body }
  const checked = new Map();  // a precompressed copy's path -> { key: both files' hashes, copy }
  const server = http.createServer((request, response) => {
    const fail = (status) => { response.writeHead(status); response.end(); };
    if (request.method !== 'GET' && request.method !== 'HEAD') return fail(405);
    let url;
    try {
      url = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    } catch {
      return fail(400);  // a malformed escape such as /%
    }
    if (url.includes('\0')) return fail(400);
    if (url.endsWith('/')) url += 'index.html';
    const relative = url.slice(1);
    const rootDir = realFolder(config.root), demoDir = realFolder(config.demos);
    let file;
    if (demoDir && relative.startsWith('demos/')) file = path.join(demoDir, relative.slice(6));
    else file = rootDir && path.join(rootDir, relative);
    // Nothing outside the two folders, whatever the request's dots, encoded slashes or links.
    file = file && realFile(file);
    const inside = (dir) => dir && file && (file + path.sep).startsWith(dir + path.sep);
    if (!inside(rootDir) && !inside(demoDir)) file = null;
    if (!file || hide.includes(relative)) return fail(404);
    let body;
    try {
      body = fs.readFileSync(file);
    } catch {
      return fail(404);  // unreadable, or gone since the check
    }
    // A damaged file: its first bytes overwritten, so no decoder accepts it.
    if (corrupt.includes(relative)) { body = Buffer.from(body); body.fill(0x5a, 0, Math.min(64, body.length)); }
    const extension = path.extname(file);
    const hash = sha1(body);
    // The body as sent: brotli where the browser takes it and the build has a good copy, else
    // gzip (the build's copy or made here), else as it is.
    let encoding = null, sent = body;
    const encodings = gzip && compressible.has(extension) ? accepted(request) : new Set();
    const damaged = corrupt.includes(relative);
    if (encodings.has('br') && !damaged) {
      sent = precompressed(checked, file, '.br', 'br', body, hash);
      if (sent) encoding = 'br';
    }
    if (!encoding && encodings.has('gzip')) {
      sent = !damaged && precompressed(checked, file, '.gz', 'gzip', body, hash);
      if (!sent) {
        const key = `${hash}:${damaged}`;
        let kept = compressed.get(file);
        if (!kept || kept.key !== key) {
          kept = { key, body: zlib.gzipSync(body, { level: 9 }) };
          compressed.set(file, kept);
        }
        sent = kept.body;
      }
      encoding = 'gzip';
    }
    if (!encoding) sent = body;
    // Every use asks again (no-cache); the tag lets an unchanged file answer 304 without its
    // bytes, as the service worker's copy of a build already fetched by the page does. Each
    // encoding of the same bytes has a tag of its own, as caches between expect.
    const tag = '"' + hash + (encoding ? '-' + encoding : '') + '"';
    const headers = { 'Content-Type': types[extension] || 'application/octet-stream',
      'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding', 'ETag': tag };
    if (encoding) headers['Content-Encoding'] = encoding;
    if (request.headers['if-none-match'] === tag) {
      response.writeHead(304, headers);
      response.end();
      return;
    }
    body = sent;
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  server.serveFrom = (dir) => { config.root = dir; };
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

// Run alone: serves build/web and prints its address until stopped.
if (import.meta.url === `file://${process.argv[1]}`) {
  const root = path.resolve(process.argv[2] || 'build/web');
  const port = Number(process.argv[3] || 8080);
  const server = await startServer({ root, port });
  console.log(`跳鞠譚: http://127.0.0.1:${server.address().port}/`);
}
