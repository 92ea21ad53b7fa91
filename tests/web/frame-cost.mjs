// Benchmark: the frame cost of the headless runner (logic, physics and culling, no drawing) in
// headless Chromium against the native program, on the same levels with the same seed (each mean
// over hundreds of frames: the browser's clock is coarsened to 0.1 ms, with a jitter that leaves a
// mean true), over all frames and past the first (in a browser the first frame also compiles the
// code it is the first to run: the runner's frameMsFirst), on a first visit and on a returning
// player's (see returningVisits); the page's load time from a loopback server, from navigation to
// its first frame drawn; and both again with Chromium's CPU slowed 4x (DevTools'
// Emulation.setCPUThrottlingRate), as a phone's: the first frame, and the mean frame of the
// fullest level (the most scene objects).
// Usage: node frame-cost.mjs NATIVE_EXECUTABLE   (scripts/bench-web builds both and runs this)
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { chromiumOptions, servePage } from "./serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const native = process.argv[2];
if (!native) throw new Error("usage: node frame-cost.mjs NATIVE_EXECUTABLE");
const runs = [
  { name: "level 1", query: "", args: [] },
  { name: "levels 1-3", query: "&levels=3", args: ["--levels", "3"] },
];
const repeats = 3;
const ratioRepeats = 5; // the ratios are the figures a goal reads: more runs, a steadier median
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function runNative(args) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), "crumbleway-bench-"));
  try {
    const out = execFileSync(native, ["--headless", "--seed", "1", "--data-dir", data, ...args], { encoding: "utf8" });
    return JSON.parse(out.trim().split("\n").at(-1));
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
}

// A CPU `slowdown` times slower than this machine's for the page.
async function slowed(page, slowdown) {
  if (slowdown === 1) return;
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: slowdown });
}

// The closing line of the page's headless run.
async function headlessRun(page, origin, query) {
  const line = new Promise((resolve, reject) => {
    page.on("console", (m) => {
      if (m.text().startsWith("{") && m.text().includes('"frameMsMean"')) resolve(JSON.parse(m.text()));
    });
    page.on("pageerror", (e) => reject(e));
  });
  await page.goto(`${origin}/?headless=1&seed=1${query}`);
  return line;
}

async function runWeb(browser, origin, query, slowdown = 1) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await slowed(page, slowdown);
  const result = await headlessRun(page, origin, query);
  await context.close();
  return result;
}

// A first visit runs most of the program on V8's baseline code: a function is optimised only once
// it has run some megabytes of its code, which code run once or a few times a frame does not
// reach within a level. V8 keeps the optimised code with the cached wasm once no new code has been
// optimised for two seconds, and a later visit starts from it (seen here from the third visit
// on). A returning player is a browser profile of its own that has played the first levels
// twice; its local storage is cleared after every visit, so that each run starts as a new
// player's and plays what the native run with a fresh data folder plays.
async function returningVisits(origin) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "crumbleway-profile-"));
  const context = await chromium.launchPersistentContext(profile, chromiumOptions());
  const visit = async (query) => {
    const page = await context.newPage();
    const result = await headlessRun(page, origin, query);
    await new Promise((resolve) => setTimeout(resolve, 3000)); // V8 stores the code it optimised
    await page.evaluate(() => localStorage.clear());
    await page.close();
    return result;
  };
  const longest = runs.at(-1).query;
  for (let i = 0; i < 2; i++) await visit(longest);
  return {
    visit,
    close: async () => {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Milliseconds from the start of navigation to the end of the first frame (the page's clock).
async function loadTime(browser, origin, slowdown = 1) {
  const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 1.5 });
  const page = await context.newPage();
  await slowed(page, slowdown);
  await page.goto(origin + "/");
  const ms = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const look = () =>
          window.crumbleway && window.crumbleway.ready && window.crumbleway.state().frames >= 1
            ? resolve(performance.now())
            : requestAnimationFrame(look);
        look();
      }),
  );
  await context.close();
  return ms;
}

// The level of the catalogue (one record a level in assets/levels) with the most scene objects
// at its start, by the native runner.
function fullestLevel() {
  const levels = fs.readdirSync(path.join(here, "..", "..", "assets", "levels")).filter((n) => n.endsWith(".json")).length;
  let best = { level: 0, objects: -1 };
  for (let level = 0; level < levels; level++) {
    const r = runNative(["--frames", "1", "--level", String(level)]);
    if (r.objects > best.objects) best = { level, objects: r.objects };
  }
  return best;
}

const served = await servePage();
const browser = await chromium.launch(chromiumOptions());
// A busy machine costs the browser more than the native program: the browser compiles its
// optimised code on background threads while the first frames run on its baseline code.
const [load] = os.loadavg();
console.log(`machine: ${os.cpus().length} cores, load average ${load.toFixed(1)} at the start`);
try {
  const loads = [];
  for (let i = 0; i < repeats; i++) loads.push(await loadTime(browser, served.origin));
  console.log(`load to the first frame: ${median(loads).toFixed(0)} ms (median of ${repeats}, loopback, no cache)`);
  const past = (run) => (run.frameMsMean * run.frames - run.frameMsFirst) / (run.frames - 1);
  // Each browser run beside a native one, so that both see the machine as it is at the time.
  const compare = async (label, webRun) => {
    for (const run of runs) {
      const n = { all: [], past: [], first: [] };
      const w = { all: [], past: [], first: [] };
      let frames = 0;
      for (let i = 0; i < ratioRepeats; i++) {
        const a = runNative(run.args);
        const b = await webRun(run.query);
        if (a.frames !== b.frames || a.reachedEnd !== b.reachedEnd) {
          console.log(`${label}, ${run.name}: the two runs differ (native ${a.frames} frames, browser ${b.frames})`);
        }
        frames = a.frames;
        for (const [to, r] of [[n, a], [w, b]]) {
          to.all.push(r.frameMsMean);
          to.past.push(past(r));
          to.first.push(r.frameMsFirst);
        }
      }
      const [nm, wm] = [median(n.all), median(w.all)];
      const [np, wp] = [median(n.past), median(w.past)];
      console.log(
        `${label}, ${run.name}: ${frames} frames; mean frame ${nm.toFixed(4)} ms native, ${wm.toFixed(4)} ms in Chromium; ratio ${(wm / nm).toFixed(2)} ` +
          `(median of ${ratioRepeats}); past the first frame ${np.toFixed(4)} and ${wp.toFixed(4)} ms, ratio ${(wp / np).toFixed(2)}; ` +
          `the first frame ${median(n.first).toFixed(1)} and ${median(w.first).toFixed(1)} ms`,
      );
    }
  };
  await compare("first visit", (query) => runWeb(browser, served.origin, query));
  const returning = await returningVisits(served.origin);
  try {
    await compare("returning player", returning.visit);
  } finally {
    await returning.close();
  }

  // A phone-class CPU: this one slowed 4x.
  const slowdown = 4;
  const slowLoads = [];
  for (let i = 0; i < repeats; i++) slowLoads.push(await loadTime(browser, served.origin, slowdown));
  // The best run beside the median: on a shared machine other work only ever adds time.
  console.log(
    `CPU slowed ${slowdown}x: load to the first frame ${median(slowLoads).toFixed(0)} ms ` +
      `(median of ${repeats}, best ${Math.min(...slowLoads).toFixed(0)}; goal 2500 ms)`,
  );
  const fullest = fullestLevel();
  const frames = 1800; // 30 s of play
  const slowFrames = [];
  for (let i = 0; i < repeats; i++) {
    const r = await runWeb(browser, served.origin, `&level=${fullest.level}&frames=${frames}`, slowdown);
    slowFrames.push(r.frameMsMean);
  }
  console.log(
    `CPU slowed ${slowdown}x: the fullest level (${fullest.level + 1}, ${fullest.objects} objects), ${frames} frames: ` +
      `mean frame ${median(slowFrames).toFixed(3)} ms in Chromium (median of ${repeats}, best ${Math.min(...slowFrames).toFixed(3)}; goal 4 ms)`,
  );
} finally {
  await browser.close();
  served.close();
}
