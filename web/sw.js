// The page's service worker: keeps the page's files so that a second visit
// plays without the network, and takes up a new version of the game on the
// visit after it was put up.
//
// scripts/web writes the build's fingerprint into `version`, so every new
// build is a new worker, whose cache is filled in full before it takes over
// from the old one and the old cache goes. A page never mixes the code of two
// builds: it loads its files once, at its start, from one cache.
'use strict';
const version = '@VERSION@';
const cacheName = 'voltrane-' + version;
// The build this browser runs (the page names it: with or without SIMD).
const engine = new URL(self.location).searchParams.get('engine') || 'voltrane.js';
const files = ['./', 'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png',
               engine, engine.replace(/\.js$/, '.wasm'), 'Music.ogg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('voltrane-') && n !== cacheName)
                                      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page's own files from the cache (the address's words do not matter to
// which page it is); anything else, such as a recording named in the address,
// from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  const path = new URL(request.url).pathname;
  const scope = new URL(self.registration.scope).pathname;
  const page = request.mode === 'navigate' && (path === scope || path === scope + 'index.html');
  const lookup = page ? caches.match('./', { cacheName }) : caches.match(request, { cacheName });
  event.respondWith(lookup.then((kept) => kept || fetch(request)));
});
