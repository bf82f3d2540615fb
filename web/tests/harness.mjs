// What the browser tests in this folder share: Debian's Chromium driven by puppeteer-core, and
// web/serve's own server (startServer) for the build, so the tests fetch the files as players do.
import puppeteer from 'puppeteer-core';
import { startServer } from '../serve.mjs';

// Headless Chromium without a GPU or a sound card; CHROMIUM names another binary.
export function launchChromium() {
  return puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true, args: ['--no-sandbox', '--disable-gpu', '--mute-audio'] });
}

// `root` at / (and `demos` at /demos/) on 127.0.0.1: the server and its address, ending in /.
export async function serveFolder(root, demos = null) {
  const server = await startServer({ root, demos });
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// Stops a server, open connections (a page's keep-alive) included.
export function stopServer(server) {
  server.closeAllConnections();
  server.close();
}
