// The offline copy of one build of the game, kept by a service worker beside the page. The
// site writer (web/site.mjs) fills in the build and its files with their SHA-256 digests.
//
// Installing fetches every file of the build, checks each against its digest and keeps them
// all in a cache named after the build, or keeps nothing (a half-published site, or a stale
// copy in the browser's HTTP cache, never becomes an offline copy). The new
// build then waits: the page tells it to take over as it next starts, before the game
// begins, so one start is always one build's files. Taking over drops the caches of older
// builds at this scope. Progress lives in the page's IndexedDB, which this never touches.
const BUILD = 'unversioned';
const FILES = {};

const scope = self.registration.scope;
const family = `pillion ${scope} `;
const cacheName = family + BUILD;

async function digest(bytes) {
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(hash, (b) => b.toString(16).padStart(2, '0')).join('');
}

/// The build's file `name` as the host serves it now, checked. The page has just downloaded
/// it, so the browser's HTTP cache, asked whether it is still current, mostly has it; a
/// copy that is not this build's is fetched afresh, past the cache, once.
async function fetchFile(name, sha) {
  const url = new URL(name, scope).href;
  for (const mode of ['no-cache', 'reload']) {
    const response = await fetch(url, { cache: mode });
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    if (await digest(await response.clone().arrayBuffer()) === sha) return [url, response];
  }
  throw new Error(`${name} is not the file of build ${BUILD}`);
}

async function keepBuild() {
  const cache = await caches.open(cacheName);
  try {
    const files = await Promise.all(Object.entries(FILES).map(([name, sha]) => fetchFile(name, sha)));
    // All or nothing: the cache holds the build only once every file of it has come.
    await Promise.all(files.map(([url, response]) => cache.put(url, response)));
  } catch (err) {
    await caches.delete(cacheName);
    throw err;
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepBuild());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith(family) && n !== cacheName).map((n) => caches.delete(n)))));
});

self.addEventListener('message', (event) => {
  if (event.data && event.data.type === 'take-over') self.skipWaiting();
});

/// The build's file a request asks for, by its name in FILES, or null.
function fileOf(request) {
  if (request.method !== 'GET' || !request.url.startsWith(scope)) return null;
  let name = request.url.slice(scope.length).replace(/[?#].*$/, '');
  // The page itself, at the folder's address or by name, whatever it carries after "?".
  if (request.mode === 'navigate' && name === '') name = 'index.html';
  return Object.prototype.hasOwnProperty.call(FILES, name) ? name : null;
}

self.addEventListener('fetch', (event) => {
  const name = fileOf(event.request);
  if (!name) return;  // not the game's: the network, as if there were no worker
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(new URL(name, scope).href))
    .then((kept) => kept || fetch(event.request)));
});
