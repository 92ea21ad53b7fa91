// The page's service worker: keeps one build of the page's files in a cache of its own, so the
// game opens and plays offline after a first visit. scripts/build-web fills in the build's name
// and its files. A new build is cached whole, beside the old one, before it takes over; the page
// itself always asks the network first, so a visit after a publication runs the new files, all
// of them (their names change with their content), and the old cache goes once the new one is
// complete.
"use strict";
const BUILD = /*build*/ "unbuilt" /*end*/;
const FILES = /*files*/ [] /*end*/;
const CACHE = "crumbleway-" + BUILD;
const PAGE = new URL("index.html", self.registration.scope).href;

self.addEventListener("install", (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE);
      // The page names its build: one fetched from a later publication than this worker would
      // point at files this cache does not hold, so the install fails and is tried again.
      const page = await fetch(PAGE, { cache: "no-cache" });
      if (!page.ok || !(await page.clone().text()).includes(BUILD)) throw new Error("the page is of another build");
      await cache.addAll(FILES.map((f) => new Request(new URL(f, self.registration.scope).href, { cache: "no-cache" })));
      await cache.put(PAGE, page);
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) if (name.startsWith("crumbleway-") && name !== CACHE) await caches.delete(name);
      await self.clients.claim();
    })(),
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === "navigate") {
    // The network's page when there is one, else this build's.
    event.respondWith(fetch(request).catch(async () => (await (await caches.open(CACHE)).match(PAGE)) ?? Response.error()));
    return;
  }
  event.respondWith(
    (async () => (await (await caches.open(CACHE)).match(request, { ignoreSearch: true })) ?? fetch(request))(),
  );
});
