// Writes a brotli (quality 11) and a gzip (level 9) copy beside each file of a browser build that
// compresses (the page, scripts, lists, manifest and wasm; MP3, PNG, JPEG and the zlib text
// atlases are compressed already), for servers that send a file's .br or .gz to browsers that
// accept it (web/serve, nginx's brotli_static and gzip_static, a CDN). Brotli at quality 11
// takes seconds for the wasm: too slow to do per request, so it is done once here. A copy no
// smaller than the file is not written.
//   node web/precompress.mjs BUILD_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { compressible } from './serve.mjs';

const root = path.resolve(process.argv[2] || '');
if (!process.argv[2] || !fs.existsSync(root)) {
  console.error('usage: node web/precompress.mjs BUILD_DIR');
  process.exit(2);
}

let files = 0, before = 0, after = 0;
for (const entry of fs.readdirSync(root, { recursive: true, withFileTypes: true })) {
  if (!entry.isFile() || !compressible.has(path.extname(entry.name))) continue;
  const file = path.join(entry.parentPath || entry.path, entry.name);
  const bytes = fs.readFileSync(file);
  const brotli = zlib.brotliCompressSync(bytes, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    [zlib.constants.BROTLI_PARAM_MODE]: path.extname(file) === '.wasm'
      ? zlib.constants.BROTLI_MODE_GENERIC : zlib.constants.BROTLI_MODE_TEXT } });
  const gzip = zlib.gzipSync(bytes, { level: 9 });
  for (const [suffix, copy] of [['.br', brotli], ['.gz', gzip]])
    if (copy.length < bytes.length) fs.writeFileSync(file + suffix, copy);
  files += 1;
  before += bytes.length;
  after += Math.min(brotli.length, bytes.length);
}
console.log(`precompress: ${files} files, ${before} bytes, ${after} with brotli`);
