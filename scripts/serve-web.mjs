// Serves a built page folder (scripts/build-web) over HTTP with node's own http module: the
// folder's files and nothing outside it, each with its type, its Brotli or gzip copy when the
// request accepts one, and cache rules: content-named files for a year, everything else
// revalidated on each use (index.html, the service worker, the manifest).
// Usage: node scripts/serve-web.mjs FOLDER PORT [ADDRESS]   (tests import createPageServer)
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".webmanifest": "application/manifest+json",
  ".json": "application/json",
  ".png": "image/png",
  ".txt": "text/plain; charset=utf-8",
};
// scripts/build-web names the big files by their content: crumbleway.<hash>.wasm.
const contentNamed = /\.[0-9a-f]{16}\.[a-z]+$/;
const encodings = [
  ["br", ".br"],
  ["gzip", ".gz"],
];

// The codings a request accepts, by name, with a quality above zero.
function accepted(header) {
  const out = new Set();
  for (const part of String(header ?? "").split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    if (name && (q === undefined || Number(q.slice(2)) > 0)) out.add(name);
  }
  return out;
}

// The file a request names inside `root`, or null: no escape by "..", encoded slashes, NUL
// bytes or links pointing out of the folder.
function resolveInside(root, pathname) {
  let name;
  try {
    name = decodeURIComponent(pathname);
  } catch {
    return null;
  }
  if (name.includes("\0") || name.includes("\\")) return null;
  if (name === "/" || name === "") name = "/index.html";
  const file = path.resolve(root, "." + path.posix.normalize(name));
  if (!file.startsWith(root + path.sep)) return null;
  try {
    const real = fs.realpathSync(file);
    return real.startsWith(root + path.sep) && fs.statSync(real).isFile() ? real : null;
  } catch {
    return null; // missing, or gone while a new build replaces the folder
  }
}

export function createPageServer(folder) {
  const root = fs.realpathSync(path.resolve(folder));
  return http.createServer((req, res) => {
    const headers = { "x-content-type-options": "nosniff" };
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405, { ...headers, allow: "GET, HEAD" }).end();
      return;
    }
    let pathname;
    try {
      pathname = new URL(req.url, "http://localhost").pathname;
    } catch {
      res.writeHead(400, headers).end();
      return;
    }
    const file = resolveInside(root, pathname);
    if (!file) {
      res.writeHead(404, { ...headers, "content-type": "text/plain; charset=utf-8" }).end("not found\n");
      return;
    }
    const ext = path.extname(file);
    headers["content-type"] = types[ext] ?? "application/octet-stream";
    headers["cache-control"] = contentNamed.test(file) ? "public, max-age=31536000, immutable" : "no-cache";
    headers.vary = "Accept-Encoding";
    let body = file;
    if (ext !== ".br" && ext !== ".gz") {
      const take = accepted(req.headers["accept-encoding"]);
      for (const [coding, suffix] of encodings) {
        if (take.has(coding) && fs.existsSync(file + suffix)) {
          body = file + suffix;
          headers["content-encoding"] = coding;
          break;
        }
      }
    }
    let stat;
    try {
      stat = fs.statSync(body);
    } catch {
      res.writeHead(404, headers).end();
      return;
    }
    const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${headers["content-encoding"] ? "-" + headers["content-encoding"] : ""}"`;
    headers.etag = tag;
    if (req.headers["if-none-match"] === tag) {
      res.writeHead(304, headers).end();
      return;
    }
    headers["content-length"] = stat.size;
    res.writeHead(200, headers);
    if (req.method === "HEAD") {
      res.end();
      return;
    }
    fs.createReadStream(body)
      .on("error", () => res.destroy())
      .pipe(res);
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [folder, port, address = "0.0.0.0"] = process.argv.slice(2);
  if (!folder || !/^\d+$/.test(port ?? "")) {
    console.error("usage: node serve-web.mjs FOLDER PORT [ADDRESS]");
    process.exit(2);
  }
  createPageServer(folder).listen(Number(port), address);
}
