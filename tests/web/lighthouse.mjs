// Benchmark: Lighthouse's audit of the page with its mobile profile (a mid-range phone: a slowed
// CPU and network, simulated), from a loopback server, in Debian's headless Chromium: the four
// category scores, the performance metrics, and what weighs most on the main thread.
// Usage: node lighthouse.mjs   (scripts/bench-web runs it; CW_WEB_DIR names the page)
import { execFile } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { chromiumOptions, servePage } from "./serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const served = await servePage();
const out = fs.mkdtempSync(path.join(os.tmpdir(), "crumbleway-lighthouse-"));
try {
  const chromium = chromiumOptions();
  const flags = ["--headless=new", ...chromium.args].join(" ");
  // Asynchronously: this process serves the page meanwhile.
  await promisify(execFile)(
    process.execPath,
    [path.join(here, "node_modules", "lighthouse", "cli", "index.js"), served.origin + "/",
     "--output=json", `--output-path=${path.join(out, "report.json")}`, `--chrome-path=${chromium.executablePath}`,
     `--chrome-flags=${flags}`, "--only-categories=performance,accessibility,best-practices,seo", "--quiet"],
    { maxBuffer: 1 << 26 },
  );
  const report = JSON.parse(fs.readFileSync(path.join(out, "report.json"), "utf8"));
  const c = report.categories;
  const score = (k) => (c[k].score === null ? "n/a" : c[k].score.toFixed(2));
  console.log(
    `Lighthouse ${report.lighthouseVersion}, mobile: performance ${score("performance")}, accessibility ${score("accessibility")} (goal 0.95), ` +
      `best practices ${score("best-practices")} (goal 1.0), SEO ${score("seo")} (goal 1.0)`,
  );
  const a = report.audits;
  const metrics = ["first-contentful-paint", "largest-contentful-paint", "speed-index", "total-blocking-time", "cumulative-layout-shift", "interactive"];
  console.log("  " + metrics.filter((m) => a[m]).map((m) => `${a[m].title}: ${a[m].displayValue}`).join("; "));
  // Failed audits of the three other categories, to fix.
  for (const k of ["accessibility", "best-practices", "seo"]) {
    for (const ref of c[k].auditRefs) {
      const audit = a[ref.id];
      if (ref.weight > 0 && audit.score !== null && audit.score < 1) console.log(`  ${k}: ${audit.title}`);
    }
  }
  // What dominates the main thread, by kind of work and by script.
  const work = a["mainthread-work-breakdown"]?.details?.items ?? [];
  console.log("  main thread: " + work.slice(0, 4).map((w) => `${w.groupLabel ?? w.group} ${Math.round(w.duration)} ms`).join(", "));
  const boot = a["bootup-time"]?.details?.items ?? [];
  console.log("  scripts: " + boot.slice(0, 3).map((b) => `${path.basename(b.url)} ${Math.round(b.total)} ms`).join(", "));
} finally {
  await served.close();
  fs.rmSync(out, { recursive: true, force: true });
}
