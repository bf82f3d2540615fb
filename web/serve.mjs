// A static file server for the browser build on 127.0.0.1: build/web at /, and for the tests
// the regression demos at /demos/. `hide` names files answered with 404 and `corrupt` files
// answered with damaged bytes, to show how the page meets a missing or broken asset.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.json': 'application/json', '.png': 'image/png',
  '.jpg': 'image/jpeg', '.mp3': 'audio/mpeg', '.bin': 'application/octet-stream',
  '.demo': 'text/plain; charset=utf-8',
};

export function startServer({ root, demos = null, hide = [], corrupt = [], port = 0 }) {
  // The folders as the file system names them, links resolved, for the check below.
  const realRoot = fs.realpathSync(root);
  const realDemos = demos && fs.realpathSync(demos);
  const server = http.createServer((request, response) => {
    const answer = (status) => { response.writeHead(status); response.end(); };
    // A path that does not decode (a lone '%', a NUL) is the request's fault, not the server's.
    let url;
    try {
      url = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    } catch (e) {
      return answer(400);
    }
    if (url.includes('\0')) return answer(400);
    if (url.endsWith('/')) url += 'index.html';
    const relative = url.slice(1);
    let file;
    if (demos && relative.startsWith('demos/')) file = path.join(demos, relative.slice(6));
    else file = path.join(root, relative);
    // Nothing outside the two folders, whatever the request's dots or encoded slashes, nor
    // through a link inside them that points out.
    const inside = (name, dir) => dir && (name + path.sep).startsWith(dir + path.sep);
    if (!inside(file, root) && !inside(file, demos)) return answer(404);
    let body;
    try {
      const real = fs.realpathSync(file);
      if (!inside(real, realRoot) && !inside(real, realDemos)) return answer(403);
      if (hide.includes(relative) || !fs.statSync(real).isFile()) return answer(404);
      body = fs.readFileSync(real);
    } catch (e) {
      return answer(404);
    }
    // A damaged file: its first bytes overwritten, so no decoder accepts it.
    if (corrupt.includes(relative)) { body = Buffer.from(body); body.fill(0x5a, 0, Math.min(64, body.length)); }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length, 'Cache-Control': 'no-store' });
    response.end(body);
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

// Run alone: serves build/web and prints its address until stopped.
if (import.meta.url === `file://${process.argv[1]}`) {
  const root = path.resolve(process.argv[2] || 'build/web');
  const port = Number(process.argv[3] || 8080);
  const server = await startServer({ root, port });
  console.log(`跳鞠譚: http://127.0.0.1:${server.address().port}/`);
}
