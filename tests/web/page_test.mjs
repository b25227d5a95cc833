// The page in real browsers: Debian's chromium and firefox-esr, headless,
// driven by puppeteer-core (Firefox through WebDriver BiDi), loading the
// page from a static server on 127.0.0.1 and from file://.  Each run in the page is compared with the native program
// run on the same files with the same keys piped in: the screen's rows, the
// outputs' bytes, standard error and the exit code.
//
// Environment (set by CTest): LINDRA_WEB_DIR (the built page),
// LINDRA_PROGRAM (the native lindra), LINDRA_CHROMIUM, LINDRA_FIREFOX,
// LINDRA_TEST_DATA (tests/data), LINDRA_WEB_TEST_OUT (where the screenshots
// are left).  Exits with 77 (skipped) when neither browser or puppeteer-core
// is missing; a browser that is missing is skipped, saying so.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";

const env = process.env;
const webDir = env.LINDRA_WEB_DIR;
const program = env.LINDRA_PROGRAM;
const batchProgram = env.LINDRA_BATCH;
const BROWSERS = [
  { name: "Chromium", path: env.LINDRA_CHROMIUM, missing: "chromium not found (Debian's chromium package)" },
  { name: "Firefox", path: env.LINDRA_FIREFOX, missing: "firefox not found (Debian's firefox-esr package)" },
];
for (const b of BROWSERS) b.found = !!b.path && fs.existsSync(b.path);

function skip(why) {
  console.log(`the page tests are skipped: ${why}`);
  process.exit(77);
}
if (!BROWSERS.some((b) => b.found)) skip(BROWSERS.map((b) => b.missing).join("; "));
if (!webDir || !fs.existsSync(path.join(webDir, "index.html"))) skip("the page is not built");
let puppeteer;
try {
  puppeteer = (await import("puppeteer-core")).default;
} catch {
  skip("puppeteer-core not installed (npm ci --prefix tests/web)");
}

const COLS = 80, ROWS = 25;
// The PC's 16 colours, as the page must draw them.
const PALETTE = [
  "000000", "0000aa", "00aa00", "00aaaa", "aa0000", "aa00aa", "aa5500", "aaaaaa",
  "555555", "5555ff", "55ff55", "55ffff", "ff5555", "ff55ff", "ffff55", "ffffff",
];

// ---- The native program ------------------------------------------------------

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "lindra-web-test-"));
let scratchCount = 0;

function folderWith(files) {
  const dir = path.join(scratch, `f${scratchCount++}`);
  fs.mkdirSync(dir);
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  return dir;
}

// Runs the native program in a folder of files with keys piped in: its
// exit code, standard error's lines, the screen's rows (its transcript) and
// every file of the folder afterwards.
function native(args, keys, files) {
  const dir = folderWith(files);
  const r = spawnSync(program, args, { cwd: dir, input: Buffer.from(keys, "latin1") });
  const after = {};
  for (const name of fs.readdirSync(dir)) after[name] = fs.readFileSync(path.join(dir, name));
  return {
    code: r.status,
    stderr: lines(r.stderr.toString("utf8")),
    rows: normalRows(r.stdout.toString("utf8")),
    files: after,
  };
}

function lines(text) {
  return text.split("\n").filter((l) => l !== "");
}

// The rows that hold something, each without its trailing blanks: the
// screen of the page and the native transcript compare so.
function normalRows(text) {
  const rows = text.split("\n").map((r) => r.replace(/\s+$/u, ""));
  while (rows.length && rows[0] === "") rows.shift();
  while (rows.length && rows[rows.length - 1] === "") rows.pop();
  return rows;
}

// Runs the native lindra-batch on the files (named in that order) of a
// folder that holds only them: its exit code, standard error's lines and the
// files it wrote.
function nativeBatch(args, files) {
  const dir = folderWith(files);
  const r = spawnSync(batchProgram, [...args, ...Object.keys(files)], { cwd: dir });
  const written = {};
  for (const name of fs.readdirSync(dir)) {
    if (!(name in files)) written[name] = fs.readFileSync(path.join(dir, name));
  }
  return { code: r.status, stderr: lines(r.stderr.toString("utf8")), files: written };
}

// The files of a zip file, by name, through Python's zipfile (which checks
// each CRC-32).
function unzip(bytes) {
  const file = path.join(scratch, `zip${scratchCount++}.zip`);
  fs.writeFileSync(file, bytes);
  const r = spawnSync("python3", ["-c", `
import base64, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps({i.filename: [i.compress_type, base64.b64encode(z.read(i)).decode()] for i in z.infolist()}))
`, file]);
  assert.equal(r.status, 0, r.stderr.toString());
  const out = {};
  for (const [name, [method, data]] of Object.entries(JSON.parse(r.stdout.toString()))) {
    assert.equal(method, 0, `${name} is stored`);
    out[name] = Buffer.from(data, "base64");
  }
  return out;
}

// ---- The page ------------------------------------------------------------------

const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
                ".txt": "text/plain; charset=utf-8" };
let server, browser, httpOrigin;

before(async () => {
  server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    const file = path.join(webDir, path.normalize(name));
    if (!file.startsWith(webDir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "content-type": types[path.extname(file)] || "application/octet-stream" });
    res.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  httpOrigin = `http://127.0.0.1:${server.address().port}/index.html`;
});

async function launch(b) {
  if (b.name === "Firefox") {
    return puppeteer.launch({ browser: "firefox", executablePath: b.path, headless: true,
                              extraPrefsFirefox: { "network.proxy.type": 0, "app.update.enabled": false } });
  }
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                `--user-data-dir=${fs.mkdtempSync(path.join(scratch, "profile-"))}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: b.path, headless: true, args,
                            ignoreDefaultArgs: ["--enable-automation"] });
}

after(async () => {
  if (server) server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

const $ = (name) => `[data-lindra="${name}"]`;

async function openPage(origin) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.errors = errors;
  // Nothing but the page's own files is fetched.
  await page.setRequestInterception(true);
  page.on("request", (req) => {
    const url = req.url();
    if (url.startsWith("file:") || url.startsWith("http://127.0.0.1") || url.startsWith("blob:") ||
        url.startsWith("data:")) {
      req.continue();
    } else {
      errors.push(`fetched ${url}`);
      req.abort();
    }
  });
  await page.goto(origin);
  await page.waitForFunction(() => document.body.dataset.state === "ready");
  return page;
}

async function putFiles(page, files) {
  const dir = folderWith(files);
  const input = await page.$($("files"));
  await input.uploadFile(...Object.keys(files).map((n) => path.join(dir, n)));
  for (const name of Object.keys(files)) {
    await page.waitForFunction((n) => [...document.querySelectorAll('[data-lindra="list"] li')]
      .some((li) => li.dataset.name === n && !/being written/.test(li.textContent)), {}, name);
  }
}

// Converts files with the batch part: the options as the page's controls
// set them.  Its exit code, standard error's lines and the outputs' links.
async function batch(page, options, files) {
  const dir = folderWith(files);
  const input = await page.$($("batch-files"));
  await input.uploadFile(...Object.keys(files).map((n) => path.join(dir, n)));
  for (const name of Object.keys(files)) {
    await page.waitForFunction((n) => [...document.querySelectorAll('[data-lindra="batch-list"] li')]
      .some((li) => li.dataset.name === n), {}, name);
  }
  await page.select($("batch-style"), options.style);
  await page.select($("batch-rule"), options.rule || "detect");
  await page.$eval($("batch-raw"), (e, v) => { e.checked = v; }, !!options.raw);
  await page.$eval($("batch-cut"), (e, v) => { e.checked = v; }, !!options.cut);
  await page.select($("batch-recoding"), options.recoding || "");
  for (const [name, value] of [["batch-prefix", options.prefix], ["batch-suffix", options.suffix],
                               ["batch-extension", options.extension]]) {
    await page.$eval($(name), (e, v) => { e.value = v; }, value || "");
  }
  await page.click($("batch-run"));
  await page.waitForFunction(() => document.body.dataset.batch === "ended", { timeout: 60000 });
  return {
    code: Number(await page.$eval($("batch-exit-code"), (e) => e.textContent)),
    stderr: lines(await page.$eval($("batch-stderr"), (e) => e.textContent)),
  };
}

async function start(page, args) {
  const runs = await page.evaluate(() => Number(document.body.dataset.runs || 0));
  await page.$eval($("args"), (e, a) => { e.value = a; }, args);
  await page.click($("run"));
  await page.waitForFunction((n) => Number(document.body.dataset.runs) > n &&
                                    document.body.dataset.state !== "starting", {}, runs);
}

async function ended(page) {
  await page.waitForFunction(() => document.body.dataset.state === "ended", { timeout: 60000 });
  return {
    code: Number(await page.$eval($("exit-code"), (e) => e.textContent)),
    stderr: lines(await page.$eval($("stderr"), (e) => e.textContent)),
    rows: normalRows(await screenText(page)),
  };
}

const screenText = (page) => page.$eval($("screen-text"), (e) => e.textContent);
const bells = (page) => page.$eval($("screen"), (e) => Number(e.dataset.bells || 0));

async function paste(page, text) {
  await page.$eval($("screen"), (canvas, t) => {
    const data = new DataTransfer();
    data.setData("text/plain", t);
    const event = new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true });
    // Firefox gives a paste event made by a script empty clipboard data.
    Object.defineProperty(event, "clipboardData", { value: data });
    canvas.dispatchEvent(event);
  }, text);
}

// A key event with any key name, as a keyboard layout that has it sends.
async function keyEvent(page, key, modifiers = {}) {
  await page.$eval($("screen"), (canvas, k, m) => {
    canvas.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true, ...m }));
  }, key, modifiers);
}

// Waits until the screen's text satisfies test (a row holds a text).
async function screenHas(page, text) {
  await page.waitForFunction((t) => document.querySelector('[data-lindra="screen-text"]').textContent.includes(t),
                             { timeout: 10000 }, text);
}

// The SHA-256 of an output, made in the page.
async function digest(page, name) {
  const href = await page.$eval(`a[download="${name}"]`, (a) => a.href);
  return page.evaluate(async (h) => {
    const sum = await crypto.subtle.digest("SHA-256", await (await fetch(h)).arrayBuffer());
    return Array.from(new Uint8Array(sum)).map((b) => b.toString(16).padStart(2, "0")).join("");
  }, href);
}

async function download(page, name) {
  const href = await page.$eval(`a[download="${name}"]`, (a) => a.href);
  assert.match(href, /^(blob|data):/);
  const bytes = await page.evaluate(async (h) => Array.from(new Uint8Array(await (await fetch(h)).arrayBuffer())), href);
  return Buffer.from(bytes);
}

// The colours of each cell as drawn on the canvas: the distinct colours of
// its 8x16 pixels.
async function cellColours(page) {
  return page.$eval($("screen"), (canvas) => {
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const cells = [];
    for (let row = 0; row < 25; row++) {
      for (let col = 0; col < 80; col++) {
        const seen = new Set();
        for (let y = 0; y < 16; y++) {
          for (let x = 0; x < 8; x++) {
            const p = ((row * 16 + y) * canvas.width + col * 8 + x) * 4;
            seen.add([data[p], data[p + 1], data[p + 2]].map((v) => v.toString(16).padStart(2, "0")).join(""));
          }
        }
        cells.push([...seen]);
      }
    }
    return cells;
  });
}

// The cells that the usage screen paints, from tests/data: {row, col, byte, attr}.
function usageCells() {
  const text = fs.readFileSync(path.join(env.LINDRA_TEST_DATA, "usage_screen_cells.inc"), "latin1");
  const cells = [];
  const re = /^\{(\d+), (\d+), ('(?:\\.|[^'])'|0x[0-9A-Fa-f]{2}), (0x[0-9A-Fa-f]{2})\},/gm;
  for (const m of text.matchAll(re)) {
    const ch = m[3].startsWith("0x") ? Number(m[3]) : (m[3].length === 4 ? m[3][2] : m[3][1]).charCodeAt(0);
    cells.push({ row: Number(m[1]), col: Number(m[2]), byte: ch, attr: Number(m[4]) });
  }
  return cells;
}

// ---- Test files ------------------------------------------------------------------

function cp437Line(from, to) {
  const bytes = [];
  for (let b = from; b <= to; b++) bytes.push(b);
  return Buffer.from(bytes);
}

const FILES = {
  // DOS lines: quotes of both styles, a backslash, code page 437 bytes, a
  // tab, an empty line, a line longer than 255 characters, a Ctrl-Z.
  "mixed.txt": Buffer.concat([
    Buffer.from("Welcome to \"the\" board!\r\nIt's 'here'\\there\r\n\r\n\tindented\r\n", "latin1"),
    cp437Line(0x80, 0xff), Buffer.from("\r\n", "latin1"),
    Buffer.from("x".repeat(300) + "\r\nlast\r\n\x1aafter the end", "latin1"),
  ]),
  // A Unix text file: one line for the program, and a notice.
  "unix.txt": Buffer.from("one\ntwo\nthree\n", "latin1"),
  "empty.txt": Buffer.alloc(0),
};
const STYLES = ["-P", "-PL", "-S", "-SL", "-SF", "-SFL", "-U"];

// ---- The tests -------------------------------------------------------------------

for (const b of BROWSERS) {
 describe(`in ${b.name}`, { skip: b.found ? false : b.missing }, () => {
 before(async () => { browser = await launch(b); });
 after(async () => {
   if (browser) await browser.close();
   browser = null;
 });
 for (const [where, originOf] of [
  ["served from 127.0.0.1", () => httpOrigin],
  ["opened from file://", () => pathToFileURL(path.join(webDir, "index.html")).href],
 ]) {
  describe(`the page ${where}`, () => {
    let page;
    before(async () => { page = await openPage(originOf()); });
    after(async () => {
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    test("is blank and holds no download link before the first run", async () => {
      assert.equal(await screenText(page), Array(ROWS).fill(" ".repeat(COLS)).join("\n"));
      assert.equal(await page.$$eval("[download]", (e) => e.length), 0);
      for (const name of ["args", "run", "files", "screen", "screen-text", "batch-style", "batch-files",
                          "batch-run", "batch-zip"]) {
        assert.ok(await page.$($(name)), name);
      }
      assert.equal(await page.$eval($("args"), (e) => e.value), "-SL");
      assert.deepEqual(await page.$$eval(`${$("batch-style")} option`, (all) => all.map((o) => o.value)),
                       ["-P", "-PL", "-S", "-SL", "-SF", "-SFL", "-U"]);
      assert.equal(await page.$eval($("batch-zip"), (a) => a.hasAttribute("href") || a.hasAttribute("download")),
                   false);
    });

    test("shows the usage screen with the native program's rows and colours", async () => {
      await start(page, "");
      const got = await ended(page);
      const want = native([], "", {});
      assert.equal(got.code, want.code);
      assert.deepEqual(got.rows, want.rows);
      assert.deepEqual(got.stderr, []);
      const colours = await cellColours(page);
      const painted = new Map(usageCells().map((c) => [c.row * COLS + c.col, c]));
      assert.ok(painted.size > 400);
      for (let i = 0; i < COLS * ROWS; i++) {
        const cell = painted.get(i) || { byte: 0x20, attr: 0x07 };
        const fg = PALETTE[cell.attr & 15], bg = PALETTE[cell.attr >> 4 & 7];
        const where = `row ${Math.floor(i / COLS)} column ${i % COLS}`;
        for (const c of colours[i]) assert.ok(c === fg || c === bg, `${where}: ${c} is neither ${fg} nor ${bg}`);
        assert.ok(colours[i].includes(bg), `${where}: no background ${bg}`);
        if (cell.byte !== 0x20 && cell.byte !== 0x00 && cell.byte !== 0xff) {
          assert.ok(colours[i].includes(fg), `${where}: no foreground ${fg}`);
        }
      }
    });

    test("writes every style's output byte for byte as the native program does", async () => {
      await putFiles(page, FILES);
      for (const style of STYLES) {
        for (const input of Object.keys(FILES)) {
          const output = `${input.replace(/\.txt$/, "")}${style.toLowerCase()}.out`;
          const answers = (style === "-U" ? ["<li>", "</li>"] : []).concat([input, output]);
          const keys = answers.map((a) => `${a}\n`).join("");
          await start(page, style);
          await paste(page, keys);
          const got = await ended(page);
          const want = native([style], keys, FILES);
          const what = `${style} ${input}`;
          assert.equal(got.code, 0, what);
          assert.equal(got.code, want.code, what);
          assert.deepEqual(got.stderr, want.stderr, what);
          assert.deepEqual(got.rows, want.rows, what);
          assert.ok((await download(page, output)).equals(want.files[output]), what);
        }
      }
      // Only the outputs have a download link, under their own names.
      const links = await page.$$eval("[download]", (all) => all.map((e) => [e.tagName, e.download]));
      assert.ok(links.length > 0);
      for (const [tag, name] of links) {
        assert.equal(tag, "A");
        assert.match(name, /\.out$/);
      }
    });

    test("takes the form's keys typed, edited and pasted as a terminal does", async () => {
      await putFiles(page, { "in.txt": FILES["mixed.txt"] });
      // Backspace and Esc take back a character and the whole answer;
      // Ctrl-D and Ctrl-F bring back one and all of the previous answer.
      await start(page, "-SL");
      await page.keyboard.type("inx");
      await page.keyboard.press("Backspace");
      await page.keyboard.type(".txt");
      await page.keyboard.press("Enter");
      await page.keyboard.type("junk");
      await page.keyboard.press("Escape");
      await page.keyboard.down("Control");
      await page.keyboard.press("d");
      await page.keyboard.press("d");
      await page.keyboard.up("Control");
      await page.keyboard.type("out.pps");
      await page.keyboard.press("Enter");
      const got = await ended(page);
      const keys = "inx\b.txt\njunk\x1b\x04\x04out.pps\n";
      const want = native(["-SL"], keys, { "in.txt": FILES["mixed.txt"] });
      assert.equal(got.code, 0);
      assert.deepEqual(got.rows, want.rows);
      assert.ok(want.files["juout.pps"]);  // "ju" of the answer taken back with Esc
      assert.ok((await download(page, "juout.pps")).equals(want.files["juout.pps"]));

      // A list entry clicked types its name; Ctrl-F brings back all of it.
      await start(page, "-PL");
      await page.click('[data-lindra="list"] li[data-name="in.txt"] button');
      await page.keyboard.press("Enter");
      await page.focus($("screen"));
      await page.keyboard.down("Control");
      await page.keyboard.press("f");
      await page.keyboard.up("Control");
      await page.keyboard.type(".inc");
      await page.keyboard.press("Enter");
      const pl = await ended(page);
      const wantPl = native(["-PL"], "in.txt\n\x06.inc\n", { "in.txt": FILES["mixed.txt"] });
      assert.equal(pl.code, 0);
      assert.deepEqual(pl.rows, wantPl.rows);
      assert.ok((await download(page, "in.txt.inc")).equals(wantPl.files["in.txt.inc"]));
    });

    test("reads an output of an earlier run as an input", async () => {
      await putFiles(page, { "in.txt": FILES["mixed.txt"] });
      await start(page, "-PL");
      await paste(page, "in.txt\nfirst.inc\n");
      assert.equal((await ended(page)).code, 0);
      await start(page, "-SL");
      await paste(page, "first.inc\nsecond.pps\n");
      const got = await ended(page);
      const first = native(["-PL"], "in.txt\nfirst.inc\n", { "in.txt": FILES["mixed.txt"] }).files["first.inc"];
      const want = native(["-SL"], "first.inc\nsecond.pps\n", { "first.inc": first });
      assert.equal(got.code, 0);
      assert.deepEqual(got.rows, want.rows);
      assert.ok((await download(page, "first.inc")).equals(first));
      assert.ok((await download(page, "second.pps")).equals(want.files["second.pps"]));
    });

    test("refuses a key or a paste that cannot be taken as typed, with the bell", async () => {
      await putFiles(page, { "café.txt": FILES["unix.txt"] });
      await start(page, "-S");
      await screenHas(page, "File To Convert.:");
      const before = await bells(page);
      await page.keyboard.type("caf");
      await keyEvent(page, "€");  // no code page 437 form
      await page.waitForFunction((n) => Number(document.querySelector('[data-lindra="screen"]').dataset.bells) > n,
                                 {}, before);
      await paste(page, "é.txt\tx\n");  // a tab: dropped whole
      await page.waitForFunction((n) => Number(document.querySelector('[data-lindra="screen"]').dataset.bells) > n + 1,
                                 {}, before);
      await keyEvent(page, "é");
      await page.keyboard.type(".txt");
      await screenHas(page, "File To Convert.:café.txt");
      await page.keyboard.press("Enter");
      await paste(page, "café.pps\n");
      const got = await ended(page);
      const want = native(["-S"], "café.txt\ncafé.pps\n".replace(/é/g, "\xc3\xa9"),
                          { "café.txt": FILES["unix.txt"] });
      assert.equal(got.code, 0);
      assert.deepEqual(got.rows, want.rows);
      assert.deepEqual(got.stderr, want.stderr);
      assert.ok((await download(page, "café.pps")).equals(want.files["café.pps"]));
    });

    test("ends at Ctrl-C with exit code 255", async () => {
      await start(page, "-SL");
      await page.keyboard.type("half");
      await page.keyboard.down("Control");
      await page.keyboard.press("c");
      await page.keyboard.up("Control");
      const got = await ended(page);
      assert.equal(got.code, 255);
      assert.ok(got.rows.some((r) => r.endsWith("half^C")), got.rows.join("\n"));
    });

    test("reports errors as the native program does", async () => {
      await putFiles(page, { "in.txt": FILES["mixed.txt"] });
      const cases = [
        // A name that the folder does not hold: exit code 2 and why.
        { args: "-SL", keys: "nofile.txt\nout.pps\n", stderr: ["lindra: nofile.txt: no such file in the page's folder"] },
        // The output may not be the input: the run-time error report.
        { args: "-SL", keys: "in.txt\nin.txt\n", stderr: null },
        // The folder holds no folders.
        { args: "-SL", keys: "in.txt\nsub/out.pps\n", stderr: ["lindra: sub/out.pps: the page's folder holds no folders"] },
        // An unknown option: the usage screen, and no word on standard
        // error, as at a terminal (the screen says it).
        { args: "-Q", keys: "", stderr: [] },
      ];
      for (const c of cases) {
        await start(page, c.args);
        if (c.keys) await paste(page, c.keys);
        const got = await ended(page);
        const want = native([c.args], c.keys, { "in.txt": FILES["mixed.txt"] });
        assert.equal(got.code, want.code, c.keys);
        assert.notEqual(got.code, 0, c.keys);
        assert.deepEqual(got.rows, want.rows, c.keys);
        assert.deepEqual(got.stderr, c.stderr || want.stderr, c.keys);
      }
      assert.ok((await screenText(page)).length > 0);
    });

    test("converts many files as lindra-batch does, one by one and in a zip file", async () => {
      const cases = [
        { options: { style: "-SL" }, args: ["-SL"] },
        { options: { style: "-PL" }, args: ["-PL"] },
        { options: { style: "-P", rule: "unix" }, args: ["-P", "--unix"] },
        { options: { style: "-S", raw: true }, args: ["-S", "--raw"] },
        { options: { style: "-SF", rule: "dos" }, args: ["-SF", "--dos"] },
        { options: { style: "-SFL", extension: "bas" }, args: ["-SFL", "-e", "bas"] },
        { options: { style: "-SL", cut: true }, args: ["-SL", "--cut"] },
        { options: { style: "-PL", recoding: "utf8" }, args: ["-PL", "--utf8"] },
        { options: { style: "-S", cut: true, recoding: "utf8" }, args: ["-S", "--cut", "--utf8"] },
        { options: { style: "-U", prefix: "<li>", suffix: "</li>", extension: ".html" },
          args: ["-U", "<li>", "</li>", "-e", ".html"] },
      ];
      const files = { ...FILES, "crlf.md": Buffer.from("a 'b' \"c\"\r\n\x1b[0m\r\n", "latin1") };
      for (const c of cases) {
        const got = await batch(page, c.options, files);
        const want = nativeBatch(c.args, files);
        const what = c.args.join(" ");
        assert.equal(got.code, want.code, what);
        assert.equal(got.code, 0, what);
        assert.deepEqual(got.stderr, want.stderr, what);
        const names = Object.keys(want.files).sort();
        assert.equal(names.length, Object.keys(files).length, what);
        for (const name of names) {
          assert.ok((await download(page, name)).equals(want.files[name]), `${what}: ${name}`);
        }
        // The zip holds this run's outputs, each at its top level.
        const zip = await page.$eval($("batch-zip"), (a) => [a.download, a.href]);
        assert.equal(zip[0], "lindra-batch.zip");
        const href = zip[1];
        const bytes = Buffer.from(await page.evaluate(async (h) =>
          Array.from(new Uint8Array(await (await fetch(h)).arrayBuffer())), href));
        const zipped = unzip(bytes);
        assert.deepEqual(Object.keys(zipped).sort(), names, what);
        for (const name of names) assert.ok(zipped[name].equals(want.files[name]), `${what}: zipped ${name}`);
      }
    });

    test("tells each file that fails in the batch, and goes on with the others", async () => {
      const cases = [
        // An output that is an input of the run, and one that the run wrote
        // already.
        { files: { "n.txt": FILES["unix.txt"], "n.pps": FILES["mixed.txt"], "m.txt": FILES["mixed.txt"],
                   "m.md": FILES["unix.txt"] }, options: { style: "-SL" }, args: ["-SL"] },
        // -U names no output without an extension.
        { files: { "u.txt": FILES["unix.txt"] }, options: { style: "-U", prefix: "<", suffix: ">" },
          args: ["-U", "<", ">"], usage: true },
      ];
      for (const c of cases) {
        const got = await batch(page, c.options, c.files);
        const want = nativeBatch(c.args, c.files);
        assert.equal(got.code, want.code);
        assert.notEqual(got.code, 0);
        if (c.usage) {
          assert.deepEqual(got.stderr, want.stderr.slice(0, 1));
          continue;
        }
        assert.deepEqual(got.stderr, want.stderr);
        for (const [name, bytes] of Object.entries(want.files)) {
          assert.ok((await download(page, name)).equals(bytes), name);
        }
      }
    });

    test("changes the character set and tells UTF-8 inputs as lindra-batch does", async () => {
      const utf8 = {
        "menu.txt": Buffer.from("┌─ Café ─┐\r\n│ \"ok\" │\r\n", "utf8"),
        "long.txt": Buffer.from(`${"é".repeat(300)}\n`, "utf8"),
      };
      const cases = [
        { files: utf8, options: { style: "-SL", recoding: "cp437" }, args: ["-SL", "--cp437"] },
        // A PPL style's UTF-8 inputs: the notice at the end of the run.
        { files: utf8, options: { style: "-SFL" }, args: ["-SFL"] },
        // A character that code page 437 has no form for, and bytes that are
        // no UTF-8: the line named, the output left out.
        { files: { "euro.txt": Buffer.from("price\r\n10 €\r\n", "utf8"), "bad.txt": Buffer.from("a\nb\xff\n", "latin1"),
                   "ok.txt": Buffer.from("fine\n", "latin1") },
          options: { style: "-PL", recoding: "cp437" }, args: ["-PL", "--cp437"] },
      ];
      for (const c of cases) {
        const got = await batch(page, c.options, c.files);
        const want = nativeBatch(c.args, c.files);
        const what = c.args.join(" ");
        assert.equal(got.code, want.code, what);
        assert.deepEqual(got.stderr, want.stderr, what);
        assert.ok(want.stderr.length > 0 || c.options.recoding, what);
        for (const [name, bytes] of Object.entries(want.files)) {
          assert.ok((await download(page, name)).equals(bytes), `${what}: ${name}`);
        }
        // No output of a file that failed.
        const links = await page.$$eval('[data-lindra="batch-list"] a[download]', (all) => all.map((a) => a.download));
        for (const name of ["euro.inc", "bad.inc"]) assert.equal(links.includes(name), name in want.files, name);
      }
    });

    test("stays responsive through a large file, and lists its output only when complete", async () => {
      const line = "the quick brown fox jumps over the \"lazy\" dog, 1996 -- BBS sysop: file area 3\r\n";
      const big = Buffer.from(line.repeat(Math.ceil(100e6 / line.length)), "latin1");
      await putFiles(page, { "big.txt": big });
      await page.evaluate(() => {
        window.ticks = 0;
        window.draws = 0;
        window.spinner = new Set();
        window.earlyLink = false;
        const text = document.querySelector('[data-lindra="screen-text"]');
        // Each time the page draws the screen during the run.
        window.observer = new MutationObserver(() => {
          if (document.body.dataset.state !== "running") return;
          window.draws++;
          const working = text.textContent.split("\n").find((r) => r.includes("Working ["));
          if (working) window.spinner.add(working[working.indexOf("[") + 1]);
          // The output is complete when the summary shows.
          if (document.querySelector('a[download="big.pps"]') && !text.textContent.includes("Lines Converted")) {
            window.earlyLink = true;
          }
        });
        window.observer.observe(text, { childList: true, characterData: true, subtree: true });
        // Tasks of the page's own that wait for their turn.
        window.longest = 0;
        let last = performance.now();
        const tick = () => {
          const now = performance.now();
          if (document.body.dataset.state === "running") {
            window.ticks++;
            window.longest = Math.max(window.longest, now - last);
          }
          last = now;
          window.timer = setTimeout(tick, 0);
        };
        tick();
      });
      await start(page, "-SL");
      await paste(page, "big.txt\nbig.pps\n");
      const began = Date.now();
      const got = await ended(page);
      const pageMs = Date.now() - began;
      const seen = await page.evaluate(() => {
        clearTimeout(window.timer);
        window.observer.disconnect();
        return { ticks: window.ticks, longest: window.longest, draws: window.draws, spinner: [...window.spinner],
                 earlyLink: window.earlyLink };
      });
      const nativeBegan = Date.now();
      const want = native(["-SL"], "big.txt\nbig.pps\n", { "big.txt": big });
      console.log(`100 MB: ${pageMs} ms in the page, ${Date.now() - nativeBegan} ms natively (with its start)`);
      assert.equal(got.code, 0);
      assert.deepEqual(got.rows, want.rows);
      // The page's own tasks ran all through the run: no freeze of the
      // length of the whole conversion (however slow the machine).
      assert.ok(seen.ticks >= 2, `the page's tasks ran ${seen.ticks} times during the run`);
      assert.ok(seen.longest < Math.max(500, pageMs / 2), `the page froze for ${seen.longest} ms`);
      assert.ok(seen.draws >= 3, `the screen was drawn ${seen.draws} times during the run`);
      assert.ok(seen.spinner.length >= 2, `the spinner showed ${seen.spinner.join("")}`);
      assert.equal(seen.earlyLink, false);
      assert.equal(await digest(page, "big.pps"),
                   crypto.createHash("sha256").update(want.files["big.pps"]).digest("hex"));

      // A second Ctrl-C while the first waits for the conversion to end
      // ends the run at once, as at a terminal; the output holds what was
      // written.
      // The keys are pressed from the page itself as soon as the screen
      // shows the conversion at work: the test's own messages to the page
      // wait for their turn behind it.
      await page.evaluate(() => {
        const text = document.querySelector('[data-lindra="screen-text"]');
        const observer = new MutationObserver(() => {
          if (document.body.dataset.state !== "running" || !text.textContent.includes("Working [")) return;
          observer.disconnect();
          for (let i = 0; i < 2; i++) {
            document.querySelector('[data-lindra="screen"]').dispatchEvent(
              new KeyboardEvent("keydown", { key: "c", ctrlKey: true, bubbles: true, cancelable: true }));
          }
        });
        observer.observe(text, { childList: true, characterData: true, subtree: true });
      });
      await start(page, "-SL");
      await paste(page, "big.txt\nstopped.pps\n");
      const stopped = await ended(page);
      assert.equal(stopped.code, 255);
      assert.ok(!stopped.rows.some((r) => r.includes("Lines Converted")), stopped.rows.join("\n"));
      const part = await download(page, "stopped.pps");
      assert.ok(part.length < want.files["big.pps"].length);
      assert.ok(part.equals(want.files["big.pps"].subarray(0, part.length)));

      if (where.includes("127.0.0.1") && env.LINDRA_WEB_TEST_OUT) {
        fs.mkdirSync(env.LINDRA_WEB_TEST_OUT, { recursive: true });
        await page.screenshot({ path: path.join(env.LINDRA_WEB_TEST_OUT, `page-${b.name.toLowerCase()}.png`),
                                fullPage: true });
      }
    });
  });
 }

 test("says why when the browser cannot compile the program", async () => {
   const page = await browser.newPage();
   // As a browser without WebAssembly's vector instructions refuses the
   // program's module.
   await page.evaluateOnNewDocument(() => {
     WebAssembly.compile = () => Promise.reject(new WebAssembly.CompileError("no vector instructions"));
   });
   await page.goto(pathToFileURL(path.join(webDir, "index.html")).href);
   await page.waitForFunction(() => document.body.dataset.state === "ready");
   await page.click($("run"));
   await page.waitForFunction(() => document.body.dataset.state === "ended", { timeout: 10000 });
   assert.match(await page.$eval($("stderr"), (e) => e.textContent),
                /^the page could not start the program: CompileError: no vector instructions \(the page needs WebAssembly's vector instructions: Chromium 91, Firefox 89, Safari 16\.4 or later\)$/);
   assert.equal(await page.$eval($("exit-code"), (e) => e.textContent), "");
   await page.click($("batch-run"));
   await page.waitForFunction(() => document.body.dataset.batch === "ended", { timeout: 10000 });
   assert.match(await page.$eval($("batch-stderr"), (e) => e.textContent),
                /^the page could not run the batch: .*no vector instructions \(the page needs/);
   assert.equal(await page.$$eval("[download]", (e) => e.length), 0);
   await page.close();
 });
 });
}
