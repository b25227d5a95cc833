// The page's conversion of a 100 MB file in headless Chromium and Firefox,
// against the native lindra on the same file from the page cache (keys
// piped in, the output on the same file system as the input): the time from
// the names given (the paste) to the end of the run, measured in the page.
// Usage: node bench/web.mjs [build]   (puppeteer-core from tests/web)
import { spawnSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..");
const build = path.resolve(process.argv[2] || path.join(root, "build"));
const rounds = Number(process.env.LINDRA_BENCH_ROUNDS || 5);
const require = createRequire(path.join(root, "tests/web/package.json"));
const puppeteer = require("puppeteer-core");
// The browsers, each left out when it is not there.
const browsers = [
  { name: "Chromium", path: process.env.LINDRA_CHROMIUM || "/usr/bin/chromium" },
  { name: "Firefox", path: process.env.LINDRA_FIREFOX || "/usr/bin/firefox-esr" },
];

const dir = fs.mkdtempSync(path.join(process.env.LINDRA_BENCH_DIR || os.tmpdir(), "lindra-web-bench-"));
const line = "the quick brown fox jumps over the \"lazy\" dog, 1996 -- BBS sysop: file area 3\r\n";
const input = path.join(dir, "big.txt");
fs.writeFileSync(input, Buffer.from(line.repeat(Math.ceil(100e6 / line.length)), "latin1"));

function median(list) {
  const s = [...list].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

// Native: lindra -SL with the names piped in, the input from the page cache.
const nativeMs = [];
for (let i = 0; i < rounds + 1; i++) {
  const began = process.hrtime.bigint();
  const r = spawnSync(path.join(build, "lindra"), ["-SL"], { cwd: dir, input: "big.txt\nnative.pps\n" });
  const ms = Number(process.hrtime.bigint() - began) / 1e6;
  if (r.status !== 0) throw new Error(`lindra: ${r.status} ${r.stderr}`);
  if (i > 0) nativeMs.push(ms);  // the first one fills the page cache
}

// The page in one browser: its times, and the SHA-256 of its last output.
async function measure(b) {
  let browser;
  if (b.name === "Firefox") {
    browser = await puppeteer.launch({ browser: "firefox", executablePath: b.path, headless: true,
                                       extraPrefsFirefox: { "network.proxy.type": 0, "app.update.enabled": false } });
  } else {
    const args = ["--headless", "--disable-gpu", "--no-first-run", `--user-data-dir=${path.join(dir, "profile")}`];
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    browser = await puppeteer.launch({ executablePath: b.path, headless: true, args });
  }
  const page = await browser.newPage();
  page.on("pageerror", (e) => console.error("page error:", e.message));
  await page.goto(pathToFileURL(path.join(build, "web/index.html")).href);
  await page.waitForFunction(() => document.body.dataset.state === "ready");
  const files = await page.$('[data-lindra="files"]');
  await files.uploadFile(input);
  await page.waitForFunction(() => [...document.querySelectorAll('[data-lindra="list"] li')]
    .some((li) => li.dataset.name === "big.txt" && !/being written/.test(li.textContent)));
  const pageMs = [];
  // LINDRA_BENCH_PROFILE=1: the functions that took the time in
  // Chromium's last run, from its CPU profile.
  const profile = process.env.LINDRA_BENCH_PROFILE === "1" && b.name === "Chromium"
    ? await page.createCDPSession() : null;
  if (profile) {
    await profile.send("Profiler.enable");
    await profile.send("Profiler.setSamplingInterval", { interval: 100 });
  }
  for (let i = 0; i < rounds + 1; i++) {
    await page.$eval('[data-lindra="args"]', (e) => { e.value = "-SL"; });
    await page.click('[data-lindra="run"]');
    await page.waitForFunction(() => document.body.dataset.state === "running");
    const ms = await page.evaluate(() => new Promise((resolve) => {
      const canvas = document.querySelector('[data-lindra="screen"]');
      const data = new DataTransfer();
      data.setData("text/plain", "big.txt\nbig.pps\n");
      const observer = new MutationObserver(() => {
        if (document.body.dataset.state !== "ended") return;
        observer.disconnect();
        resolve(performance.now() - began);
      });
      observer.observe(document.body, { attributes: true });
      const event = new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true });
      // Firefox gives a paste event made by a script empty clipboard data.
      Object.defineProperty(event, "clipboardData", { value: data });
      const began = performance.now();
      canvas.dispatchEvent(event);
    }));
    const code = await page.$eval('[data-lindra="exit-code"]', (e) => e.textContent);
    if (code !== "0") throw new Error(`the page's run in ${b.name} ended with ${code}`);
    if (i > 0) pageMs.push(ms);
    if (profile && i === rounds - 1) await profile.send("Profiler.start");
  }
  if (profile) {
    const { profile: p } = await profile.send("Profiler.stop");
    const self = new Map();
    const byId = new Map(p.nodes.map((n) => [n.id, n]));
    const counts = new Map();
    for (const s of p.samples) counts.set(s, (counts.get(s) || 0) + 1);
    let total = 0;
    for (const [id, n] of counts) {
      const f = byId.get(id).callFrame;
      const name = `${f.functionName || "(anonymous)"} ${f.url.split("/").pop()}:${f.lineNumber}`;
      self.set(name, (self.get(name) || 0) + n);
      total += n;
    }
    for (const [name, n] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 25)) {
      console.log(`${(100 * n / total).toFixed(1)}% ${name}`);
    }
  }
  // The page's output is the native program's, byte for byte.
  const sum = await page.evaluate(async () => {
    const blob = await (await fetch(document.querySelector('a[download="big.pps"]').href)).arrayBuffer();
    const digest = await crypto.subtle.digest("SHA-256", blob);
    return Array.from(new Uint8Array(digest)).map((b) => b.toString(16).padStart(2, "0")).join("");
  });
  await browser.close();
  return { pageMs, sum };
}

const nativeSum = crypto.createHash("sha256").update(fs.readFileSync(path.join(dir, "native.pps"))).digest("hex");
const rows = [];
try {
  for (const b of browsers) {
    if (!b.path || !fs.existsSync(b.path)) {
      console.error(`${b.name}: not found, left out`);
      continue;
    }
    const { pageMs, sum } = await measure(b);
    if (sum !== nativeSum) throw new Error(`the page's output in ${b.name} differs from the native program's`);
    rows.push({ name: b.name, pageMs });
  }
} finally {
  fs.rmSync(dir, { recursive: true, force: true });
}
console.log("| 100 MB, -SL | median ms | runs | × native |");
console.log("|---|---|---|---|");
console.log(`| native lindra | ${median(nativeMs).toFixed(0)} | ${nativeMs.map((m) => m.toFixed(0)).join(" ")} | 1 |`);
for (const { name, pageMs } of rows) {
  console.log(`| the page (${name}) | ${median(pageMs).toFixed(0)} | ${pageMs.map((m) => m.toFixed(0)).join(" ")} | ` +
              `${(median(pageMs) / median(nativeMs)).toFixed(2)} |`);
}
