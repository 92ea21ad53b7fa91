// The page as a phone gets it: compressed files with their types and cache rules and nothing from
// outside the folder, a service worker that plays the game offline and takes a new build whole,
// the interface inside a notched phone's safe area, the screen kept awake during play, and short
// vibrations. Run by scripts/test with the other browser tests (node --test).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { chromiumOptions, pageDir, servePage, waitFor } from "./serve.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const viewport = { width: 360, height: 640 };
const pixelRatio = 1.5;

let browser;
before(async () => {
  browser = await chromium.launch(chromiumOptions());
});
after(async () => {
  await browser?.close();
});

const phone = () => browser.newContext({ viewport, deviceScaleFactor: pixelRatio, hasTouch: true, isMobile: true });

async function open(context, origin, query = "") {
  const page = await context.newPage();
  await page.goto(origin + "/" + query);
  await waitFor(page, (s) => s.frames >= 1, "the first frame");
  return page;
}

// Until the page's service worker controls it and holds its build's files.
async function cachedForOffline(page) {
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    while (!navigator.serviceWorker.controller) await new Promise((r) => setTimeout(r, 50));
  });
  const build = await page.evaluate(() => window.crumbleway.build);
  for (let i = 0; i < 600; i++) {
    const keys = await page.evaluate(() => caches.keys());
    if (keys.length === 1 && keys[0] === "crumbleway-" + build) return build;
    await page.waitForTimeout(100);
  }
  assert.fail(`the cache of build ${build} was not the only one`);
}

// Taps to play, then a thumb holds the stick forward until the level ends (a fall plays it
// again; the thumb goes down again on the new stick, a few times at most).
async function driveToTheEnd(page) {
  await waitFor(page, (s) => !s.started, "the start screen");
  await page.touchscreen.tap(viewport.width / 2, viewport.height / 2);
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  const x = viewport.width / 2;
  const y = viewport.height * 0.8;
  for (let attempt = 0; attempt < 3; attempt++) {
    const scene = (await waitFor(page, (s) => s.joystick && !s.forcedMovement, "the stick to be shown")).scenesLoaded;
    await touch("touchStart", [{ id: 1, x, y }]);
    await touch("touchMove", [{ id: 1, x, y: y - 30 }]);
    await touch("touchMove", [{ id: 1, x, y: y - 70 }]);
    const s = await waitFor(page, (t) => t.levelsCompleted >= 1 || t.scenesLoaded !== scene, "the level to end", 120);
    await touch("touchEnd", []);
    if (s.levelsCompleted >= 1) return s;
  }
  assert.fail("the level was not finished");
}

// One request, its status, headers and body bytes exactly as sent (no decoding on the way).
function fetchRaw(origin, target, headers = {}) {
  return new Promise((resolve, reject) => {
    const u = new URL(origin);
    const req = http.request({ host: u.hostname, port: u.port, path: target, headers }, (res) => {
      const parts = [];
      res.on("data", (d) => parts.push(d));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on("error", reject);
    req.end();
  });
}

const bigFiles = (dir) => fs.readdirSync(dir).filter((n) => /^crumbleway\.[0-9a-f]{16}\.(js|wasm|data)$/.test(n));

test("the page's files are served compressed as asked, with their types and cache rules, and nothing outside the folder", async () => {
  const served = await servePage();
  try {
    const names = bigFiles(pageDir);
    assert.deepEqual(names.map((n) => path.extname(n)).sort(), [".data", ".js", ".wasm"], "three content-named files");
    const page = fs.readFileSync(path.join(pageDir, "index.html"), "utf8");
    for (const n of names) assert.ok(page.includes(n), `the page names ${n}`);
    const types = { ".js": /^text\/javascript/, ".wasm": /^application\/wasm$/, ".data": /^application\/octet-stream$/, ".html": /^text\/html/ };
    for (const name of [...names, "index.html"]) {
      const plain = fs.readFileSync(path.join(pageDir, name));
      const cases = [
        { row: "brotli", accept: "gzip, deflate, br", coding: "br", decode: zlib.brotliDecompressSync },
        { row: "gzip", accept: "gzip", coding: "gzip", decode: zlib.gunzipSync },
        { row: "brotli refused", accept: "br;q=0, gzip", coding: "gzip", decode: zlib.gunzipSync },
        { row: "nothing accepted", accept: null, coding: undefined, decode: (b) => b },
      ];
      for (const c of cases) {
        const what = `${name}, ${c.row}`;
        const r = await fetchRaw(served.origin, "/" + name, c.accept ? { "accept-encoding": c.accept } : {});
        assert.equal(r.status, 200, what);
        assert.equal(r.headers["content-encoding"], c.coding, what);
        assert.match(r.headers["content-type"], types[path.extname(name)], what);
        assert.ok(c.decode(r.body).equals(plain), `${what}: the body decodes to the file`);
        if (c.coding) assert.ok(r.body.length < plain.length, `${what}: smaller than the file`);
        assert.match(r.headers.vary ?? "", /accept-encoding/i, what);
        const cache = r.headers["cache-control"];
        if (name === "index.html") assert.equal(cache, "no-cache", what);
        else assert.match(cache, /max-age=31536000.*immutable/, what);
      }
    }
    const worker = await fetchRaw(served.origin, "/sw.js");
    assert.equal(worker.headers["cache-control"], "no-cache", "the service worker is revalidated");
    const manifest = await fetchRaw(served.origin, "/manifest.webmanifest");
    assert.equal(manifest.headers["content-type"], "application/manifest+json");
  } finally {
    await served.close();
  }
  // A folder with a file beside it that no address may reach.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "crumbleway-serve-"));
  fs.mkdirSync(path.join(dir, "page"));
  fs.writeFileSync(path.join(dir, "page", "index.html"), "<!doctype html><title>x</title>");
  fs.writeFileSync(path.join(dir, "secret.txt"), "secret");
  fs.symlinkSync(path.join(dir, "secret.txt"), path.join(dir, "page", "link.txt"));
  const small = await servePage(path.join(dir, "page"));
  try {
    for (const target of ["/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "/%2e%2e%5csecret.txt",
                          "/link.txt", "/index.html%00.png", "//etc/passwd", "/%ff"]) {
      const r = await fetchRaw(small.origin, target);
      assert.equal(r.status, 404, target);
      assert.ok(!r.body.toString().includes("secret"), target);
    }
    const post = await new Promise((resolve) => {
      const u = new URL(small.origin);
      http.request({ host: u.hostname, port: u.port, path: "/", method: "POST" }, resolve).end();
    });
    assert.equal(post.statusCode, 405);
  } finally {
    await small.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test("after a first visit the page plays offline: the server gone, the browser offline, a level finished by touch", async () => {
  const served = await servePage();
  const context = await phone();
  try {
    const page = await open(context, served.origin);
    await cachedForOffline(page);
    await served.close();
    await context.setOffline(true);
    await page.reload();
    await waitFor(page, (s) => s.frames >= 1, "the first frame offline");
    const done = await driveToTheEnd(page);
    assert.equal(done.storedLevel, 1, "the progress is stored offline too");
  } finally {
    await context.close();
    await served.close();
  }
});

test("a new build published after a visit is the one the next visit runs, all of it, and then offline too", async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "crumbleway-page-"));
  const parts = fs.mkdtempSync(path.join(os.tmpdir(), "crumbleway-parts-"));
  fs.cpSync(pageDir, dir, { recursive: true });
  const served = await servePage(dir);
  const context = await phone();
  try {
    const first = await open(context, served.origin);
    const old = await cachedForOffline(first);
    const oldNames = bigFiles(dir);
    await first.close();

    // The next build: the same program with one more line, packed over the folder being served.
    for (const n of oldNames) fs.copyFileSync(path.join(dir, n), path.join(parts, n.replace(/\.[0-9a-f]{16}\./, ".")));
    fs.appendFileSync(path.join(parts, "crumbleway.js"), "\n// the next build\n");
    const next = execFileSync("node", [path.join(root, "scripts", "pack-web.mjs"), parts, dir], { encoding: "utf8" }).trim();
    assert.notEqual(next, old);
    const newNames = bigFiles(dir);
    assert.equal(newNames.length, 3, "the old build's files are gone from the folder");

    const page = await context.newPage();
    const fetched = [];
    page.on("request", (r) => {
      const name = path.basename(new URL(r.url()).pathname);
      if (name.startsWith("crumbleway.")) fetched.push(name);
    });
    await page.goto(served.origin + "/");
    await waitFor(page, (s) => s.frames >= 1, "the first frame of the next visit");
    assert.equal(await page.evaluate(() => window.crumbleway.build), next);
    assert.deepEqual([...new Set(fetched)].sort(), [...newNames].sort(), "every file of the new build and none of the old");

    // The new build replaces the old one in the cache, whole, and plays offline.
    assert.equal(await cachedForOffline(page), next);
    await served.close();
    await context.setOffline(true);
    await page.reload();
    await waitFor(page, (s) => s.frames >= 1, "the first frame offline");
    assert.equal(await page.evaluate(() => window.crumbleway.build), next);
  } finally {
    await context.close();
    await served.close();
    fs.rmSync(dir, { recursive: true, force: true });
    fs.rmSync(parts, { recursive: true, force: true });
  }
});

// Every piece hung from the canvas lies inside the safe area, on the axes where it does not span
// the screen; pictures wholly off screen (a counter's hidden place) do not count.
function expectInside(layout, moment) {
  const [sx, sy, sw, sh] = layout.safeArea;
  const [w, h] = layout.screen;
  let checked = 0;
  for (const piece of layout.pieces) {
    if (piece.spans[0] && piece.spans[1]) continue;
    for (const g of piece.graphics) {
      const [x0, y0, x1, y1] = g.rect;
      if (x1 <= 0 || y1 <= 0 || x0 >= w || y0 >= h) continue;
      checked++;
      const what = `${moment}: ${g.name} of ${piece.name} at ${g.rect.map((v) => v.toFixed(1))}`;
      if (!piece.spans[0]) assert.ok(x0 >= sx - 0.5 && x1 <= sx + sw + 0.5, what);
      if (!piece.spans[1]) assert.ok(y0 >= sy - 0.5 && y1 <= sy + sh + 0.5, what);
    }
  }
  assert.ok(checked >= 2, `${moment}: pieces checked ${checked}`);
  return layout.pieces.filter((p) => p.graphics.length > 0).map((p) => p.name);
}

test("on a phone with a notch and a home indicator the interface keeps inside the safe area and the scene fills the screen", async () => {
  const served = await servePage();
  const context = await phone();
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: 47, bottom: 34, left: 0, right: 0 } });
    await page.goto(served.origin + "/");
    await waitFor(page, (s) => s.frames >= 120, "the logo and its sound button to glide in");
    const layout = () => page.evaluate(() => window.crumbleway.layout());
    const start = await layout();
    assert.deepEqual(start.screen, [viewport.width * pixelRatio, viewport.height * pixelRatio], "the scene's screen is the whole page");
    assert.deepEqual(start.safeArea, [0, 51, 540, 838], "47 and 34 CSS pixels at 1.5 pixels each");
    assert.ok(expectInside(start, "the start screen").includes("Logo"));
    const size = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
    assert.deepEqual(size, start.screen, "the canvas draws the whole screen");

    const done = await driveToTheEnd(page);
    assert.equal(done.levelsCompleted, 1);
    await page.waitForTimeout(3000); // the results glide in
    const results = expectInside(await layout(), "the results");
    for (const piece of ["Results", "LevelLabel", "NutCounter", "HumansCounter"]) assert.ok(results.includes(piece), piece);
  } finally {
    await context.close();
    await served.close();
  }
});

test("the screen is kept awake during play, not while the tab is hidden, paused or on the results; rescues vibrate", async () => {
  const served = await servePage();
  const context = await phone();
  await context.addInitScript(() => {
    window.vibrations = [];
    navigator.vibrate = (ms) => {
      window.vibrations.push(ms);
      return true;
    };
  });
  try {
    const page = await open(context, served.origin, "?autopilot=1");
    const awake = () => page.evaluate(() => window.crumbleway.awake());
    const layout = () => page.evaluate(() => window.crumbleway.layout());
    const until = async (want, what) => {
      for (let i = 0; i < 100 && (await awake()) !== want; i++) await page.waitForTimeout(50);
      assert.equal(await awake(), want, what);
    };
    await waitFor(page, (s) => s.started, "the autopilot's tap to play");
    await until(true, "a lock during play");
    const show = (hidden) =>
      page.evaluate((h) => {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
        document.dispatchEvent(new Event("visibilitychange"));
      }, hidden);
    await show(true);
    await until(false, "released while hidden");
    await show(false);
    // Coming back finds the game paused: the screen may still dim until the player resumes.
    await waitFor(page, (s) => s.paused, "the pause after the hidden tab");
    await until(false, "no lock while paused");
    const resume = (await layout()).pieces.flatMap((p) => p.graphics).find((g) => g.name === "Resume");
    assert.ok(resume, "the pause panel shows its Resume button");
    const [x0, y0, x1, y1] = resume.rect;
    const screen = await page.evaluate(() => window.crumbleway.layout().screen);
    await page.touchscreen.tap((x0 + x1) / 2 / pixelRatio, (screen[1] - (y0 + y1) / 2) / pixelRatio);
    await waitFor(page, (s) => !s.paused, "play resumed by the Resume button");
    await until(true, "taken again once play resumes");

    const s = await waitFor(page, (t) => t.levelsCompleted >= 1, "the autopilot to finish the level", 120);
    await until(false, "released on the results");
    assert.ok(s.rescued >= 1);
    const buzzes = await page.evaluate(() => window.vibrations);
    assert.ok(buzzes.filter((ms) => ms === 60).length >= s.rescued, `vibrations: ${buzzes}`);
  } finally {
    await context.close();
    await served.close();
  }
});
