// A static server of the built page on this machine's loopback address, for the tests and the
// benchmark: the folder's files and nothing outside it.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const pageDir = path.resolve(process.env.CW_WEB_DIR ?? path.join(here, "..", "..", "build-web"));
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream" };

// Resolves to { origin, close }.
export async function servePage(dir = pageDir) {
  if (!fs.existsSync(path.join(dir, "index.html"))) throw new Error(`no page in ${dir}: run scripts/build-web`);
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
    const file = path.join(dir, name === "/" ? "index.html" : name);
    if (!file.startsWith(dir + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" }).end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

// Debian's Chromium, headless, drawing WebGL2 in software.
export function chromiumOptions() {
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox"); // Chromium's sandbox refuses root
  return { executablePath: process.env.CW_CHROMIUM ?? "/usr/bin/chromium", headless: true, args };
}
