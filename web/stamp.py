#!/usr/bin/env python3
"""Writes a browser build's files.json and sw.js (web/build; the offline tests for a second build).

files.json lists every file of the build with its size and SHA-256, the build's version (a hash
of them all) and, for data files, when the game needs it: "start" before main (the images the
game draws: an image load waits for its file), "text" (the text atlases, one per
language: the page fetches the one of the language the game starts in before main and the
other first behind it), "title" (the sounds the first frame loads: a sound still on its way
gets its handle at once and plays once it is there) and "play" (the rest: the stages' tracks).
It is the page's loading list and the service worker's cache, which takes a build whole or not
at all; sw.js is web/sw.js with the version written in. The .br and .gz copies beside files
(web/precompress.mjs) are not listed: a server sends them in place of their files.
  web/stamp.py BUILD_DIR SW_TEMPLATE [TRACE]
TRACE: a one-frame trace of the desktop game, whose first frame's loads tell. Without it the
previous files.json's marks are kept.
"""
import hashlib
import json
import os
import sys
import urllib.parse


def main():
    out, template = sys.argv[1], sys.argv[2]
    if len(sys.argv) > 3:
        with open(sys.argv[3], encoding='utf-8') as f:
            first = json.loads(f.readline())
        loads = {os.path.normpath(e[1]): 'start' if e[0] == 'loadImage' else 'title'
                 for e in first['events'] if e[0] in ('loadImage', 'loadSound')}
        if 'start' not in loads.values():
            sys.exit('stamp.py: the trace names no image the title loads')
        # An image the first frame does not load (the English title's lettering, loaded when
        # the title first shows in English) is still wanted at once, as every image the game
        # draws is; the desktop window's icon is not one of them.
        def when(path):
            image = path.startswith('data/image/') and path != 'data/image/icon.png'
            return loads.get(os.path.normpath(path[5:]), 'start' if image else 'play')
    else:
        with open(os.path.join(out, 'files.json'), encoding='utf-8') as f:
            marks = {e['path']: e.get('when') for e in json.load(f)['files']}
        when = lambda path: marks.get(path) or 'play'

    files = []
    for folder, dirs, names in os.walk(out):
        dirs.sort()
        for name in sorted(names):
            path = os.path.relpath(os.path.join(folder, name), out)
            # The .br and .gz copies (web/precompress.mjs) are the same files for a server.
            if path in ('files.json', 'sw.js') or path.endswith(('.br', '.gz')):
                continue
            with open(os.path.join(out, path), 'rb') as f:
                data = f.read()
            entry = {'path': path, 'size': len(data), 'sha256': hashlib.sha256(data).hexdigest()}
            # The text atlases are read by the font, not loaded by name: the page picks one
            # for the start. Every other data file is loaded by name, so the trace tells.
            if path.startswith('data/'):
                atlas = path.startswith('data/text_atlas_') and path.endswith('.bin')
                entry['when'] = 'text' if atlas else when(path)
            files.append(entry)
    # The page asks for the code, the list and what the title needs with itself: its own
    # script first, which asks for the text atlas of the language the game starts in (a
    # browser opens six connections to a server without HTTP/2, and on a slow link each
    # request costs a round trip: page.js, found last in the page, came after all the
    # images).
    index = os.path.join(out, 'index.html')
    with open(index, encoding='utf-8') as f:
        page = f.read()
    begin, end = '<!-- preload -->\n', '<!-- end of preload -->'
    if begin in page and end in page:
        links = ['<link rel="preload" href="page.js" as="script">',
                 # Fetched (not run) by the page, which checks it against the list first.
                 '<link rel="preload" href="hanemari.js" as="fetch" crossorigin="anonymous">',
                 '<link rel="preload" href="hanemari.wasm" as="fetch" type="application/wasm"'
                 ' crossorigin="anonymous">']
        links += [f'<link rel="preload" href="{urllib.parse.quote(f["path"])}" as="fetch"'
                  ' crossorigin="anonymous">'
                  for f in [{'path': 'files.json'}] + files if f.get('when') == 'start'
                  or f['path'] == 'files.json']
        page = page[:page.index(begin) + len(begin)] + ''.join(l + '\n' for l in links) + \
            page[page.index(end):]
        with open(index, 'w', encoding='utf-8') as f:
            f.write(page)
        data = page.encode('utf-8')
        for f in files:
            if f['path'] == 'index.html':
                f['size'], f['sha256'] = len(data), hashlib.sha256(data).hexdigest()
    listing = ''.join(f['path'] + '\0' + f['sha256'] + '\n' for f in files)
    version = hashlib.sha256(listing.encode()).hexdigest()[:16]
    with open(os.path.join(out, 'files.json'), 'w', encoding='utf-8') as f:
        json.dump({'version': version, 'files': files}, f, ensure_ascii=False, indent=0)
    with open(template, encoding='utf-8') as f:
        worker = f.read()
    with open(os.path.join(out, 'sw.js'), 'w', encoding='utf-8') as f:
        f.write(worker.replace('@VERSION@', version))
    print(version)


main()
