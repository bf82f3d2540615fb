// web/serve's server: what it cannot decode is answered with 400, nothing outside its two
// folders is served (dots, encoded slashes, links inside them), and it goes on serving.
// Paths are sent as they are: fetch would resolve the dots.
//   node --test web/tests/serve.test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { paths, scratchFolder, serveFolder, stopServer } from './harness.mjs';

let server, port;
before(async () => {
  const root = scratchFolder('hanemari-serve-');
  fs.writeFileSync(path.join(root, 'index.html'), 'ok');
  fs.symlinkSync('/etc/passwd', path.join(root, 'passwd'));
  const outside = scratchFolder('hanemari-outside-');
  fs.writeFileSync(path.join(outside, 'secret.txt'), 'secret');
  fs.symlinkSync(outside, path.join(root, 'out'));
  fs.mkdirSync(path.join(root, 'folder'));
  ({ server } = await serveFolder(root, paths.demos));
  port = server.address().port;
});
after(() => server && stopServer(server));

const get = (rawPath) => new Promise((resolve) => {
  http.get({ host: '127.0.0.1', port, path: rawPath, agent: false }, (response) => {
    response.resume();
    response.on('end', () => resolve(response.statusCode));
  }).on('error', (e) => resolve(e.code));
});

// A link leading out may be refused (403) or denied to exist (404).
const out = [403, 404];
test('each path gets its answer, in turn on one server', async (t) => {
  for (const [rawPath, want] of [['/%', [400]], ['/%E0%A4%A', [400]], ['/index.html%00', [400]],
    ['/passwd', out], ['/out/secret.txt', out], ['/folder', [404]],
    ['/../../../../etc/passwd', [404]], ['/%2e%2e/%2e%2e/%2e%2e/etc/passwd', [404]],
    ['/demos/..%2f..%2f..%2f..%2fetc/passwd', [404]], ['/demos/menus.demo', [200]], ['/', [200]]]) {
    await t.test(`${rawPath}: ${want.join(' or ')}`, async () => {
      const got = await get(rawPath);
      assert.ok(want.includes(got), `${rawPath} answers ${got}`);
    });
  }
});
