// Turns emscripten's output into the published page folder: the big files (program, wasm, packed
// assets) named by their content, the page told those names and its build, the service worker
// told the build's files, the manifest and its icons, and a Brotli and a gzip copy of every file.
// A folder being served changes safely: new files first, then index.html and sw.js each replaced
// in one rename, then what the new build no longer names is removed.
// Usage: node scripts/pack-web.mjs EMSCRIPTEN_OUTPUT PAGE_FOLDER   (scripts/build-web runs it)
import { createHash } from "node:crypto";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "..");
const [from, to] = process.argv.slice(2);
if (!from || !to) {
  console.error("usage: node pack-web.mjs EMSCRIPTEN_OUTPUT PAGE_FOLDER");
  process.exit(2);
}
fs.mkdirSync(to, { recursive: true });

const digest = (bytes) => createHash("sha256").update(bytes).digest("hex").slice(0, 16);
// Replaces the value between /*name*/ and /*end*/ in a template.
function fill(text, name, value) {
  const marked = new RegExp(`/\\*${name}\\*/[^]*?/\\*end\\*/`);
  if (!marked.test(text)) throw new Error(`no /*${name}*/ mark in the template`);
  return text.replace(marked, () => JSON.stringify(value));
}

const written = new Set();
// Writes through a temporary name, so a reader sees the old file or the new one, whole.
function put(name, bytes) {
  const file = path.join(to, name);
  fs.writeFileSync(file + ".tmp", bytes);
  fs.renameSync(file + ".tmp", file);
  written.add(name);
}
function compressed(name) {
  const file = path.join(to, name);
  execFileSync("brotli", ["-q", "11", "-f", "-o", file + ".br.tmp", file]);
  fs.renameSync(file + ".br.tmp", file + ".br");
  fs.writeFileSync(file + ".gz.tmp", execFileSync("gzip", ["-9", "-n", "-c", file], { maxBuffer: 1 << 30 }));
  fs.renameSync(file + ".gz.tmp", file + ".gz");
  written.add(name + ".br").add(name + ".gz");
}

// The big files, by content.
const files = {};
for (const name of ["crumbleway.wasm", "crumbleway.data", "crumbleway.js"]) {
  const bytes = fs.readFileSync(path.join(from, name));
  const ext = path.extname(name);
  const named = `${path.basename(name, ext)}.${digest(bytes)}${ext}`;
  files[name] = named;
  const there = (n) => fs.existsSync(path.join(to, n));
  // Unchanged since the last build: the same name holds the same bytes, copies included.
  if (there(named) && there(named + ".br") && there(named + ".gz")) {
    written.add(named).add(named + ".br").add(named + ".gz");
    continue;
  }
  put(named, bytes);
  compressed(named);
}

// The manifest and its icons keep their names: the page and the worker revalidate them.
const extras = ["manifest.webmanifest", "icon-192.png", "icon-512.png"];
for (const name of extras) {
  put(name, fs.readFileSync(path.join(root, "app", "web", name)));
  compressed(name);
}

const build = digest(JSON.stringify(files) + extras.map((n) => digest(fs.readFileSync(path.join(to, n)))).join());
let page = fs.readFileSync(path.join(root, "engine", "platform", "web", "shell.html"), "utf8");
page = fill(page, "files", files);
page = fill(page, "build", build);
let worker = fs.readFileSync(path.join(root, "engine", "platform", "web", "sw.js"), "utf8");
worker = fill(worker, "build", build);
worker = fill(worker, "files", [...Object.values(files), ...extras]);

put("sw.js", worker);
compressed("sw.js");
put("index.html", page);
compressed("index.html");

for (const name of fs.readdirSync(to)) {
  const file = path.join(to, name);
  if (!written.has(name) && fs.statSync(file).isFile()) fs.rmSync(file);
}
console.log(build);
