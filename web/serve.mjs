// A static file server for the browser build on 127.0.0.1: build/web at /, and for the tests
// the regression demos at /demos/. `hide` names files answered with 404 and `corrupt` files
// answered with damaged bytes, to show how the page meets a missing or broken asset.
// Text and wasm go out gzip-compressed to browsers that accept it (compressed once per file
// version and kept in memory; `gzip: false` for figures without it); `server.serveFrom(dir)`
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
// Formats that are not compressed already (MP3, PNG, JPEG and the zlib text atlas are).
const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.json', '.demo', '.webmanifest', '.svg']);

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
  const compressed = new Map();  // real path -> { key: size and mtime, body }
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
    // Every use asks again (no-cache); the tag lets an unchanged file answer 304 without its
    // bytes, as the service worker's copy of a build already fetched by the page does.
    const tag = '"' + crypto.createHash('sha1').update(body).digest('base64url') + '"';
    const headers = { 'Content-Type': types[extension] || 'application/octet-stream',
      'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding', 'ETag': tag };
    if (request.headers['if-none-match'] === tag) {
      response.writeHead(304, headers);
      response.end();
      return;
    }
    if (gzip && compressible.has(extension) && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      const stat = fs.statSync(file);
      const key = `${stat.size}:${stat.mtimeMs}:${corrupt.includes(relative)}`;
      let kept = compressed.get(file);
      if (!kept || kept.key !== key) {
        kept = { key, body: zlib.gzipSync(body, { level: 9 }) };
        compressed.set(file, kept);
      }
      body = kept.body;
      headers['Content-Encoding'] = 'gzip';
    }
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
