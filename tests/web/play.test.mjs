// The browser build played in headless Chromium with a touch screen: the first frame, the sun's
// shadow map, steering by a drag (several fingers at once) and by the mouse, hidden tabs (a pause
// during play), the open mask on a tall phone, a tap and a level finished by touch, progress
// across a reload, sound from the first touch and the sound button's mute, damaged saves, the
// bounded analytics log, the message where WebGL2 or a WebAssembly feature is missing, and a
// console without errors.
// Run by scripts/test (node --test); CW_WEB_DIR names the built page (default build-web/),
// CW_WEB_SHOT a PNG to keep of the level at its 60th frame.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { chromium } from "playwright-core";
import { chromiumOptions, servePage, waitFor } from "./serve.mjs";

const viewport = { width: 360, height: 640 };
const pixelRatio = 1.5; // a drawing buffer of 540 x 960, the native window's size

let served;
let origin;
let browser;
const problems = []; // console errors, page errors and failed requests of every page

before(async () => {
  served = await servePage();
  origin = served.origin;
  browser = await chromium.launch(chromiumOptions());
});

after(async () => {
  await browser?.close();
  served?.close();
});

async function phone() {
  return browser.newContext({ viewport, deviceScaleFactor: pixelRatio, hasTouch: true, isMobile: true });
}

// Opens the game and waits for its first frame.
async function open(context, query = "") {
  const page = await context.newPage();
  page.on("console", (m) => m.type() === "error" && problems.push(`console: ${m.text()} (${m.location().url})`));
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  // A fetch the browser gives up itself (the manifest's icons when a test closes its page) is not
  // a fault of the page; refusals and errors from the server are.
  page.on("requestfailed", (r) => r.failure()?.errorText !== "net::ERR_ABORTED" && problems.push(`request failed: ${r.url()} (${r.failure()?.errorText})`));
  page.on("response", (r) => r.status() >= 400 && problems.push(`HTTP ${r.status()}: ${r.url()}`));
  await page.goto(origin + "/" + query);
  await waitFor(page, (s) => s.frames >= 1, "the first frame");
  return page;
}

// An item in the browser's storage before the page's first load (and not again on a reload).
function seedStorage(context, name, value) {
  return context.addInitScript(
    ([n, v]) => {
      if (sessionStorage.getItem("seeded")) return;
      sessionStorage.setItem("seeded", "1");
      localStorage.setItem(n, v);
    },
    [name, value],
  );
}

const state = (page) => page.evaluate(() => window.crumbleway.state());


// Taps the start screen and waits until the vehicle is the player's to steer.
async function play(page, tap = () => page.touchscreen.tap(viewport.width / 2, viewport.height / 2)) {
  await waitFor(page, (s) => !s.started, "the start screen");
  await tap();
  return waitFor(page, (s) => s.started && s.joystick && !s.forcedMovement, "play to begin with the stick shown");
}

// Raw touch points (CSS pixels), as a phone's screen sends them: several fingers at once.
class Fingers {
  constructor(cdp) {
    this.cdp = cdp;
    this.down = new Map();
  }
  static async on(page) {
    return new Fingers(await page.context().newCDPSession(page));
  }
  async send(type) {
    const touchPoints = [...this.down].map(([id, [x, y]]) => ({ id, x, y }));
    await this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints });
  }
  async press(id, x, y) {
    this.down.set(id, [x, y]);
    await this.send("touchStart");
  }
  async move(id, x, y) {
    this.down.set(id, [x, y]);
    await this.send("touchMove");
  }
  async lift(id) {
    this.down.delete(id);
    await this.send("touchEnd");
  }
}

// The page as the player sees it, as RGB triples, through the browser's own image decoder.
async function screenPixels(page) {
  const png = (await page.screenshot()).toString("base64");
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = "data:image/png;base64," + data;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    return { width: img.width, height: img.height, rgba: Array.from(g.getImageData(0, 0, img.width, img.height).data) };
  }, png);
}

// The share of pixels in a box (fractions of the screen) that `kind` accepts.
function share(shot, [x0, y0, x1, y1], kind) {
  let hits = 0;
  let all = 0;
  for (let y = Math.floor(y0 * shot.height); y < y1 * shot.height; y += 2)
    for (let x = Math.floor(x0 * shot.width); x < x1 * shot.width; x += 2) {
      const i = (y * shot.width + x) * 4;
      all++;
      if (kind(shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2])) hits++;
    }
  return hits / all;
}

const roadWood = (r, g, b) => r > 150 && g > 90 && g < 200 && b > 30 && b < 130 && r - g > 45;
const vehicleYellow = (r, g, b) => r > 200 && g > 160 && b < 100;
// The meadow beside the road: bright grass on top, its ravine's walls greener than anything else
// however dark they grow with depth (the road's wood is redder, the page's background black).
const landGreen = (r, g, b) => g > r + 8 && g > b + 8;

test("the level is drawn under the start screen: the road, grass beside it, the yellow vehicle", async () => {
  const context = await phone();
  // A second of frames of 1/60 s, as the native screenshot draws them; then the loop stops.
  const page = await open(context, "?frames=60&frameTime=0.016666667");
  await waitFor(page, (s) => s.frames === 60, "the 60th frame");
  const shot = await screenPixels(page);
  // To look at it beside the native `--screenshot FILE --frames 60`.
  if (process.env.CW_WEB_SHOT) await page.screenshot({ path: process.env.CW_WEB_SHOT });
  assert.equal(shot.width, viewport.width * pixelRatio);
  // The start screen's view: the vehicle between the logo and the tap-to-play line, the road
  // ahead of it and below, the meadow at the sides.
  const road = share(shot, [0.25, 0.82, 0.75, 0.9], roadWood);
  const vehicle = share(shot, [0.25, 0.45, 0.75, 0.75], vehicleYellow);
  const grass = share(shot, [0.0, 0.42, 0.05, 0.5], landGreen) + share(shot, [0.95, 0.42, 1.0, 0.5], landGreen);
  assert.ok(road > 0.8, `road-coloured share below the vehicle: ${road}`);
  assert.ok(vehicle > 0.04, `vehicle-coloured share where the vehicle stands: ${vehicle}`);
  assert.ok(grass > 1.5, `land-coloured share at the sides: ${grass / 2}`);
  // The canvas's drawing buffer has the screen's own pixels.
  const size = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
  assert.deepEqual(size, [viewport.width * pixelRatio, viewport.height * pixelRatio]);
  await context.close();
});

test("a drag on the lower screen steers, and the first finger on it holds the stick", async () => {
  const context = await phone();
  const page = await open(context);
  await play(page);
  const fingers = await Fingers.on(page);
  const x = viewport.width / 2;
  const y = viewport.height * 0.8;
  await fingers.press(1, x, y);
  await fingers.move(1, x + 25, y);
  await fingers.move(1, x + 60, y);
  const steering = await waitFor(page, (s) => s.steer[0] > 0.9, "the stick to read right");
  await waitFor(page, (s) => s.vehicle[0] > steering.vehicle[0] + 0.5, "the vehicle to move right");
  await fingers.lift(1);
  await waitFor(page, (s) => s.steer[0] === 0 && s.steer[1] === 0, "the stick to let go");

  // A finger held on the upper screen first, then a thumb on the lower screen: the thumb steers.
  await fingers.press(2, x, viewport.height * 0.3);
  await fingers.press(3, x, y);
  await fingers.move(3, x - 60, y);
  await waitFor(page, (s) => s.steer[0] < -0.9, "the thumb, the second finger down, to steer left");
  // A finger landing on the stick's area while the thumb holds it changes nothing.
  await fingers.press(4, x + 80, y - 40);
  await fingers.move(4, x + 140, y - 40);
  await page.waitForTimeout(300);
  assert.ok((await state(page)).steer[0] < -0.9);
  await fingers.lift(3);
  await waitFor(page, (s) => s.steer[0] === 0, "the stick to let go with the thumb");
  await context.close();
});

test("a mouse drag steers in a desktop browser", async () => {
  const context = await browser.newContext({ viewport });
  const page = await open(context);
  await play(page, () => page.mouse.click(viewport.width / 2, viewport.height / 2));
  await page.mouse.move(viewport.width / 2, viewport.height * 0.8);
  await page.mouse.down();
  await page.mouse.move(viewport.width / 2, viewport.height * 0.8 - 120, { steps: 3 });
  await waitFor(page, (s) => s.steer[1] > 0.9, "the stick to read up");
  await page.mouse.up();
  await waitFor(page, (s) => s.steer[1] === 0, "the stick to let go");
  await context.close();
});

test("a hidden tab gets no frames, and on its return the game goes on by one ordinary frame", async () => {
  const context = await phone();
  const page = await open(context);
  await waitFor(page, (s) => s.frames >= 10, "a few frames");
  // What the browser reports when the tab goes to the background, and back.
  const show = (hidden) =>
    page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
      document.dispatchEvent(new Event("visibilitychange"));
      // The game's frame callback was asked for before this one: this runs after its next frame.
      return new Promise((resolve) => requestAnimationFrame(() => resolve(window.crumbleway.state())));
    }, hidden);
  const hidden = await show(true);
  await page.waitForTimeout(500);
  const still = await state(page);
  assert.equal(still.frames, hidden.frames, "no frames while hidden");
  const back = await show(false);
  assert.equal(back.frames, still.frames + 1);
  assert.ok(Math.abs(back.seconds - still.seconds - 1 / 60) < 1e-4, `game time of the first frame back: ${back.seconds - still.seconds}`);
  await context.close();
});

test("on a tall phone the open mask leaves the whole screen to the scene, and a hidden tab pauses play", async () => {
  const tall = { width: 390, height: 844 };
  const context = await browser.newContext({ viewport: tall, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  // The autopilot taps to play and keeps ahead of the collapse meanwhile.
  const page = await open(context, "?autopilot=1");
  const began = await waitFor(page, (s) => s.started, "play to begin");
  await waitFor(page, (s) => s.seconds >= began.seconds + 3, "3 s of play");
  const shot = await screenPixels(page);
  // The mask's own colour (assets/materials/screen_mask.json); the scene may be as dark as a
  // shaded verge, so only that colour says the mask is there.
  const mask = [13, 15, 28];
  for (const [x, y] of [[2, 2], [shot.width - 3, 2], [2, shot.height - 3], [shot.width - 3, shot.height - 3]]) {
    const i = (y * shot.width + x) * 4;
    const off = Math.max(...mask.map((m, k) => Math.abs(shot.rgba[i + k] - m)));
    assert.ok(off > 12, `the corner (${x}, ${y}) shows the mask: ${shot.rgba.slice(i, i + 3)}`);
  }
  // The tab goes to the background and comes back: the game waits, paused, for the player.
  await page.evaluate(() => {
    for (const h of [true, false]) {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
      document.dispatchEvent(new Event("visibilitychange"));
    }
  });
  const paused = await waitFor(page, (s) => s.paused, "the pause after the hidden tab");
  await page.waitForTimeout(500);
  const still = await state(page);
  assert.equal(still.seconds, paused.seconds, "game time stands still while paused");
  assert.deepEqual(still.vehicle, paused.vehicle);
  await context.close();
});

// Browsers the game cannot run in, each as the page sees it: a clear message, and no download.
const unable = [
  {
    name: "without WebGL2",
    hide: () => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === "webgl2" ? null : getContext.call(this, kind, ...rest);
      };
    },
    says: /needs WebGL2/,
  },
  {
    name: "without the WebAssembly features the program uses",
    hide: () => {
      WebAssembly.validate = () => false;
    },
    says: /needs a newer browser/,
  },
];
for (const row of unable) {
  test(`a browser ${row.name} gets a clear message instead of the game`, async () => {
    const context = await phone();
    await context.addInitScript(row.hide);
    const page = await context.newPage();
    const requested = [];
    page.on("request", (r) => requested.push(new URL(r.url()).pathname));
    await page.goto(origin + "/");
    const message = page.locator("#message");
    await message.waitFor({ state: "visible" });
    assert.match(await message.textContent(), row.says);
    assert.ok(!requested.some((p) => p.endsWith(".wasm") || p.endsWith(".data")), "the game is not downloaded");
    await context.close();
  });
}

test("a tap plays, a thumb drives the level to its end, and the progress survives a reload", async () => {
  const context = await phone();
  const page = await open(context);
  assert.equal((await state(page)).storedLevel, 0);
  await play(page);

  // The thumb pushes the stick up and holds it. A fall plays the level again: the thumb lifts and
  // goes down again on the new stick, as a player's would, a few times at most.
  const fingers = await Fingers.on(page);
  const x = viewport.width / 2;
  const y = viewport.height * 0.8;
  let done = null;
  for (let attempt = 0; attempt < 3 && !done; attempt++) {
    const scene = (await waitFor(page, (s) => s.joystick && !s.forcedMovement, "the stick to be shown")).scenesLoaded;
    await fingers.press(1, x, y);
    await fingers.move(1, x, y - 30);
    await fingers.move(1, x, y - 70);
    const s = await waitFor(page, (t) => t.levelsCompleted >= 1 || t.scenesLoaded !== scene, "the level to end", 120);
    if (s.levelsCompleted >= 1) done = s;
    await fingers.lift(1);
  }
  assert.ok(done, "the level was finished");
  assert.equal(done.storedLevel, 1);

  await page.reload();
  const again = await waitFor(page, (s) => s.frames >= 1, "the first frame after the reload");
  assert.equal(again.storedLevel, 1);
  assert.equal(again.level, 1, "the next level is the one played");
  // A closed tab keeps it too.
  await page.close();
  const later = await open(context);
  assert.equal((await state(later)).storedLevel, 1);
  await context.close();
});

test("the autopilot plays the first level to its end through the page's touch input", async () => {
  const context = await phone();
  const page = await open(context, "?autopilot=1");
  const s = await waitFor(page, (t) => t.levelsCompleted >= 1, "the autopilot to finish the level", 120);
  assert.equal(s.storedLevel, 1);
  assert.ok(s.rescued >= 1, `rescued ${s.rescued}`);
  await context.close();
});

test("sound starts with the first touch; the sound button mutes without starting play, and a reload keeps it", async () => {
  const context = await phone();
  const page = await open(context);
  await waitFor(page, (s) => s.frames >= 90, "the logo and the sound button to glide in");
  // The page's audio contexts (emscripten's OpenAL makes one when the game opens its device).
  const audio = () => page.evaluate(() => (typeof AL === "undefined" ? null : Object.values(AL.contexts).map((c) => c.audioCtx.state)));
  assert.deepEqual(await audio(), [], "audio was started before the player touched the page");
  // The round speaker button, top right under the nut counter.
  await page.touchscreen.tap(viewport.width * 0.88, viewport.height * 0.175);
  const muted = await waitFor(page, (s) => s.muted, "the sound button to mute");
  assert.equal(muted.started, false, "the tap on the sound button started play");
  assert.deepEqual(await audio(), ["running"]);
  await page.reload();
  await waitFor(page, (s) => s.frames >= 1 && s.muted, "the reloaded page to stay muted");
  await context.close();
});

test("a damaged save in the browser is set aside and the game starts from empty values", async () => {
  const context = await phone();
  await seedStorage(context, "crumbleway/store.json", '{"level": 3, "nuts": ');
  const page = await open(context);
  assert.equal((await state(page)).storedLevel, 0);
  const kept = await page.evaluate(() => [localStorage.getItem("crumbleway/store.json.damaged"), localStorage.getItem("crumbleway/store.json")]);
  assert.deepEqual(kept, ['{"level": 3, "nuts": ', kept[1]]);
  assert.notEqual(kept[1], kept[0]);
  await context.close();
});

test("a damaged save too large to copy is kept in place and play saves beside it", async () => {
  const context = await phone();
  const big = '{"level": 3, "nuts": ' + "9".repeat(3_000_000);
  await seedStorage(context, "crumbleway/store.json", big);
  const page = await open(context);
  assert.equal((await state(page)).storedLevel, 0);
  const items = await page.evaluate(() => [
    localStorage.getItem("crumbleway/store.json"),
    localStorage.getItem("crumbleway/store.json.damaged"),
  ]);
  assert.ok(items.includes(big), "the damaged save is kept whole somewhere in the storage");
  await page.reload();
  await waitFor(page, (s) => s.frames >= 1, "the reloaded page to run");
  const after = await page.evaluate(() => [
    localStorage.getItem("crumbleway/store.json"),
    localStorage.getItem("crumbleway/store.json.damaged"),
  ]);
  assert.ok(after.includes(big), "the damaged save is still kept after a reload");
  await context.close();
});

test("a NUL inside the stored save is damage, not the end of the text", async () => {
  const context = await phone();
  const text = '{"level": 3}\u0000 and the rest';
  await seedStorage(context, "crumbleway/store.json", text);
  const page = await open(context);
  assert.equal((await state(page)).storedLevel, 0, "the text before the NUL was not read as the saves");
  const damaged = await page.evaluate(() => localStorage.getItem("crumbleway/store.json.damaged"));
  assert.equal(damaged, text, "the damaged save is kept whole, NUL included");
  await context.close();
});

test("analytics reports go to a bounded log in the browser's storage", async () => {
  const context = await phone();
  const old = Array.from({ length: 500 }, (_, i) => `{"old":${i}}`);
  await seedStorage(context, "crumbleway/analytics.jsonl", old.join("\n"));
  const page = await open(context);
  const lines = (await page.evaluate(() => localStorage.getItem("crumbleway/analytics.jsonl"))).split("\n");
  assert.equal(lines.length, 500, "the oldest line made room");
  assert.equal(lines[0], '{"old":1}');
  const last = JSON.parse(lines.at(-1));
  assert.equal(last.event, "start");
  assert.equal(last.level, 0);
  await context.close();
});

test("the sun's shadow map darkens the road beside what casts and nothing elsewhere", async () => {
  // The same frame drawn twice, with the shadow map and with the blobs that stand in for it.
  const frame = async (query) => {
    const context = await phone();
    const page = await open(context, "?frames=60&frameTime=0.016666667" + query);
    await waitFor(page, (s) => s.frames === 60, "the 60th frame");
    const shot = await screenPixels(page);
    await context.close();
    return shot;
  };
  const sun = await frame("");
  const blobs = await frame("&blobShadows=1");
  const luma = (shot, i) => 0.299 * shot.rgba[i] + 0.587 * shot.rgba[i + 1] + 0.114 * shot.rgba[i + 2];
  // The share of a box's pixels (fractions of the screen) darker with the map by at least `by`.
  const darker = ([x0, y0, x1, y1], by) => {
    let hits = 0;
    let all = 0;
    for (let y = Math.floor(y0 * sun.height); y < y1 * sun.height; y++)
      for (let x = Math.floor(x0 * sun.width); x < x1 * sun.width; x++) {
        const i = (y * sun.width + x) * 4;
        all++;
        if (luma(blobs, i) - luma(sun, i) >= by) hits++;
      }
    return hits / all;
  };
  // The sun shines from behind the camera's left: the fork's arms throw their shadows to the right.
  const beside = darker([0.55, 0.55, 0.75, 0.71], 20);
  assert.ok(beside > 0.01, `road darkened beside the vehicle's fork: ${beside}`);
  // Where nothing stands between the road and the sun, the two frames agree: one plank's top, left
  // of the vehicle (the gaps between planks lie in their neighbours' shade).
  const bare = darker([0.03, 0.74, 0.3, 0.84], 3);
  assert.ok(bare < 0.001, `road darkened where nothing casts: ${bare}`);
});

test("the console shows no errors", () => {
  assert.deepEqual(problems, []);
});
