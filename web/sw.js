// The page's service worker: keeps every file of one build in a cache named after the build's
// version (web/build writes the version, a hash of the files, in place of the mark below), so a
// second visit starts without the network. A new build installs beside the old one, checks
// every file against its list, and replaces the old cache whole once the page that uses it has
// all its files in memory: a page never gets files of two builds.
'use strict';
const version = '@VERSION@';
const cacheName = 'hanemari-' + version;
const scope = self.registration.scope;  // the folder the game was served from, with its /

// The SHA-256 of a file's bytes in hex.
async function sha256(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

// Every file of the build, each checked against the hash in files.json, which must be this
// build's own: a server half-way through replacing the build fails the install, and the old
// build stays.
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const list = await fetch(new Request(scope + 'files.json', { cache: 'no-store' }));
    if (!list.ok) throw new Error('files.json: HTTP ' + list.status);
    const listBytes = await list.arrayBuffer();
    const build = JSON.parse(new TextDecoder().decode(listBytes));
    if (build.version !== version) throw new Error('files.json is of another build');
    const responses = await Promise.all(build.files.map(async (f) => {
      const url = new URL(f.path, scope).href;
      // Asked again, so a copy the page just fetched can come back as "not modified".
      const response = await fetch(new Request(url, { cache: 'no-cache' }));
      if (!response.ok) throw new Error(f.path + ': HTTP ' + response.status);
      const bytes = await response.arrayBuffer();
      if (await sha256(bytes) !== f.sha256) throw new Error(f.path + ' is of another build');
      const headers = { 'Content-Type': response.headers.get('Content-Type') || '' };
      return [url, new Response(bytes, { headers })];
    }));
    const cache = await caches.open(cacheName);
    for (const [url, response] of responses) await cache.put(url, response);
    await cache.put(scope + 'files.json',
                    new Response(listBytes, { headers: { 'Content-Type': 'application/json' } }));
  })());
});

// The old builds' caches go as this one takes over.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('hanemari-') && name !== cacheName) await caches.delete(name);
  })());
});

// A page that has all its files asks the waiting worker of a newer build to take over now.
self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

// Files of the build come from this build's cache only, whatever the query (the page's test
// parameters); anything else (the tests' demos) from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(scope)) return;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  if (url.href === scope) url.href = scope + 'index.html';
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    const kept = await cache.match(url.href);
    return kept || fetch(request);
  })());
});
