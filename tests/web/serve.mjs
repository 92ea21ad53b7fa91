// The built page served on this machine's loopback address, for the tests and the benchmark, by
// the same server scripts/play-web runs.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { createPageServer } from "../../scripts/serve-web.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
export const pageDir = path.resolve(process.env.CW_WEB_DIR ?? path.join(here, "..", "..", "build-web"));

// Resolves to { origin, close }; close also ends the connections a browser keeps open.
export async function servePage(dir = pageDir) {
  if (!fs.existsSync(path.join(dir, "index.html"))) throw new Error(`no page in ${dir}: run scripts/build-web`);
  const server = createPageServer(dir);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    close: () =>
      new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections();
      }),
  };
}

// Debian's Chromium, headless, drawing WebGL2 in software.
export function chromiumOptions() {
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox"); // Chromium's sandbox refuses root
  return { executablePath: process.env.CW_CHROMIUM ?? "/usr/bin/chromium", headless: true, args };
}

// Polls the game's state until `holds` is true of it; a bound, not a measurement.
export async function waitFor(page, holds, what, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  let last = null;
  for (;;) {
    last = await page.evaluate(() => (window.crumbleway && window.crumbleway.ready ? window.crumbleway.state() : null));
    if (last && holds(last)) return last;
    if (Date.now() > end) assert.fail(`waited ${seconds} s for ${what}; the game's state: ${JSON.stringify(last)}`);
    await page.waitForTimeout(100);
  }
}
