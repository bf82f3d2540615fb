// web/build's folders, with every tool it runs stood in for by a stub that writes what it would
// (the desktop build's data and text atlas tool, emscripten's output, the list): the browser
// build goes where it is asked and never deletes what a desktop build owns, even a desktop build
// made in build/ itself, whose text atlas tool lives in build/web.
//   node --test web/tests/build.test.mjs
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { scratchFolder } from './harness.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const script = (file, text) => {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, '#!/bin/sh\n' + text + '\n', { mode: 0o755 });
};

// A tree with web/build and stubs of all it runs; `host` (from the tree) is a desktop build
// with its data, its game, its image generator and its text atlas tool in host/web.
function tree(host) {
  const root = scratchFolder('hanemari-webbuild-');
  fs.mkdirSync(path.join(root, 'web'));
  for (const f of ['build', 'shell.html', 'page.js', 'app.webmanifest', 'sw.js'])
    fs.copyFileSync(path.join(here, '..', f), path.join(root, 'web', f));
  script(path.join(root, 'scripts/setup.sh'), 'exit 0');
  script(path.join(root, 'web/deps.sh'), 'exit 0');
  script(path.join(root, 'web/stamp.py'), 'echo "{}" > "$1/files.json"');
  fs.writeFileSync(path.join(root, 'web/precompress.mjs'), '');
  const bin = path.join(root, 'stubs');
  for (const tool of ['cmake', 'emcmake', 'emcc']) script(path.join(bin, tool), 'exit 0');
  for (const f of ['hanemari.js', 'hanemari.wasm']) {
    fs.mkdirSync(path.join(root, 'build/web-wasm'), { recursive: true });
    fs.writeFileSync(path.join(root, 'build/web-wasm', f), f);
  }
  const h = path.join(root, host);
  for (const d of ['image', 'BGM', 'SE']) {
    fs.mkdirSync(path.join(h, d), { recursive: true });
    fs.writeFileSync(path.join(h, d, 'a'), d);
  }
  fs.mkdirSync(path.join(h, 'web/CMakeFiles'), { recursive: true });
  script(path.join(h, 'web/text_atlas'), 'echo atlas > "$1/text_atlas_ja.bin"');
  script(path.join(h, 'tools/artgen/artgen'), 'echo icon > "$3"');
  script(path.join(h, 'hanemari'), 'exit 0');
  const env = { ...process.env, PATH: bin + ':' + process.env.PATH, HANEMARI_WEB_HOST: host };
  delete env.HANEMARI_WEB_OUT;
  return { root, env };
}

for (const [what, host, out, code, built] of [
  ['a desktop build in build/web-host: build/web', 'build/web-host', null, 0, 'build/web'],
  ['a desktop build in build/ itself: build/web-site, build/web left to it', 'build', null, 0, 'build/web-site'],
  ['HANEMARI_WEB_OUT naming that desktop build\'s folder: refused, nothing deleted', 'build', 'build/web', 2, null],
  ['HANEMARI_WEB_OUT naming another folder: there', 'build/web-host', 'site', 0, 'site'],
]) {
  test(what, () => {
    const { root, env } = tree(host);
    if (out) env.HANEMARI_WEB_OUT = path.join(root, out);
    const run = spawnSync('bash', ['web/build'], { cwd: root, env, encoding: 'utf8' });
    assert.equal(run.status, code, run.stderr);
    // The desktop build's own folder is whole, and still builds its atlas.
    assert.ok(fs.existsSync(path.join(root, host, 'web/text_atlas')), 'the text atlas tool is there');
    assert.ok(fs.existsSync(path.join(root, host, 'web/CMakeFiles')), 'the build\'s CMake files are there');
    if (built) {
      const made = path.join(root, built);
      for (const f of ['index.html', 'page.js', 'hanemari.wasm', 'files.json', 'data/text_atlas_ja.bin', 'data/image/a', 'icons/512.png'])
        assert.ok(fs.existsSync(path.join(made, f)), `${built}/${f}`);
      assert.ok(!fs.existsSync(path.join(made, 'CMakeFiles')), 'none of the desktop build\'s files in the browser build');
    }
  });
}
