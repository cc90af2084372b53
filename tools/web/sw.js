// The phone page's service worker: keeps every file the game needs to start, so that it starts with
// no network after the first visit. tools/web/pack.js fills in the version and the file list.
//
// The files are kept in one cache per version of the site. A new version (a changed page, program
// or picture gives a changed worker) is stored whole before it takes over, then the caches of older
// versions are deleted. The page is asked from the network first, so an update shows on the next
// visit, and from the cache when the network is away; the versioned files never change, so the
// cache answers for them.
'use strict';
const VERSION = '{{VERSION}}';
const CACHE = `astrowing-${VERSION}`;
const PRECACHE = {{PRECACHE}};

self.addEventListener('install', (event) => {
    event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(PRECACHE)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(caches.keys()
        .then((keys) => Promise.all(keys.filter((k) => k.startsWith('astrowing-') && k !== CACHE).map((k) => caches.delete(k))))
        .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
    if (request.mode === 'navigate') {
        // The page: fresh when the network answers, else the kept one (with its own query, if any).
        event.respondWith(fetch(request)
            .then((response) => {
                if (response.ok) {
                    const copy = response.clone();
                    caches.open(CACHE).then((cache) => cache.put('./', copy));
                }
                return response;
            })
            .catch(() => caches.open(CACHE).then((cache) => cache.match('./')))
            .then((response) => response || Response.error()));
        return;
    }
    event.respondWith(caches.open(CACHE)
        .then((cache) => cache.match(request))
        .then((kept) => kept || fetch(request)));
});
