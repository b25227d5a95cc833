// The page's host for the program compiled to WebAssembly: it draws the
// program's text screen on the canvas, hands it the keys and pastes, keeps
// the folders of files and shows the exit code and standard error.  Every
// rule of the program (the keys, the names, the conversion) is in the
// WebAssembly; this script only moves bytes and events, and packs the
// batch's outputs in a zip file.  The WebAssembly and the font are in this
// file, so that the page works from file:// too.
"use strict";
(function () {
  const WASM_BASE64 = "@LINDRA_WASM@";
  const FONT_BASE64 = "@LINDRA_FONT@";

  const COLS = 80, ROWS = 25, CELL_W = 8, CELL_H = 16;
  // The PC's 16 colours.
  const PALETTE = [
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
  ];
  // The modifiers of a key event as the program takes them.
  const MODIFIERS = { ctrl: 1, alt: 2, shift: 4, meta: 8 };
  const BATCH_RULES = { detect: 0, dos: 1, unix: 2 };
  const BATCH_RECODINGS = { "": 0, cp437: 1, utf8: 2 };

  function bytesOf(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  const font = bytesOf(FONT_BASE64);
  const modulePromise = WebAssembly.compile(bytesOf(WASM_BASE64));
  // A browser that cannot compile the program is told at the first run.
  modulePromise.catch(() => {});
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  const $ = (name) => document.querySelector(`[data-lindra="${name}"]`);
  const canvas = $("screen");
  const context = canvas.getContext("2d");
  const image = context.createImageData(COLS * CELL_W, ROWS * CELL_H);
  const pixels = new Uint32Array(image.data.buffer);
  // ImageData is RGBA in memory: as a little-endian word, ABGR.
  const palette = PALETTE.map((rgb) => (0xff000000 | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff)) >>> 0);

  // ---- Files ------------------------------------------------------------------

  // An output's bytes go to the browser's storage of blobs in pieces of this
  // size, through a buffer of that size that the outputs being written
  // share: a large output is a few large blobs, each copied once, and no
  // new memory is taken for each write.
  const PIECE = 16 << 20;
  const pieceBuffers = [];

  // A file's bytes: a picked file's as chunks in memory; an output's as the
  // blobs that it is written to, read back into memory (load) only if it is
  // read as an input.
  class Bytes {
    constructor(first) {
      this.chunks = [];
      this.starts = [];
      this.length = 0;
      this.pieces = [];  // an output's blobs
      this.buffer = null;  // the piece being filled
      this.used = 0;
      this.blob = null;  // the whole output, once it is complete
      if (first) this.append(first);
    }

    append(chunk) {
      this.chunks.push(chunk);
      this.starts.push(this.length);
      this.length += chunk.length;
    }

    // Copies bytes (a view of the program's memory, which changes
    // afterwards) to the end of an output.
    write(bytes) {
      for (let at = 0; at < bytes.length;) {
        if (this.buffer === null) {
          this.buffer = pieceBuffers.pop() || new Uint8Array(PIECE);
          this.used = 0;
        }
        const n = Math.min(bytes.length - at, PIECE - this.used);
        this.buffer.set(bytes.subarray(at, at + n), this.used);
        this.used += n;
        this.length += n;
        at += n;
        if (this.used === PIECE) this.endPiece();
      }
    }

    endPiece() {
      if (this.buffer === null) return;
      if (this.used > 0) this.pieces.push(new Blob([this.buffer.subarray(0, this.used)]));
      pieceBuffers.push(this.buffer);
      this.buffer = null;
    }

    // The output is left out: its buffer goes back to the others.
    drop() {
      if (this.buffer !== null) pieceBuffers.push(this.buffer);
      this.buffer = null;
      this.pieces = [];
    }

    // The output is complete: its bytes are one blob.
    seal() {
      this.endPiece();
      this.blob = new Blob(this.pieces, { type: "application/octet-stream" });
      this.pieces = [];
    }

    // Whether the bytes are in memory, for copyTo.
    inMemory() { return this.blob === null || this.chunks.length > 0 || this.length === 0; }

    // Lets go of the bytes in memory of a complete output, which its blob
    // holds.
    unload() {
      if (this.blob !== null) this.chunks = [];
    }

    async load() {
      if (this.inMemory()) return;
      this.chunks = [new Uint8Array(await this.blob.arrayBuffer())];
      this.starts = [0];
    }

    // Copies the bytes from offset on into target; gives how many.
    copyTo(offset, target) {
      let lo = 0, hi = this.chunks.length - 1;
      while (lo < hi) {  // the last chunk that starts at or before offset
        const mid = (lo + hi + 1) >> 1;
        if (this.starts[mid] <= offset) lo = mid; else hi = mid - 1;
      }
      let done = 0;
      for (let i = lo; i < this.chunks.length && done < target.length; i++) {
        const chunk = this.chunks[i];
        const from = Math.max(0, offset + done - this.starts[i]);
        if (from >= chunk.length) continue;
        const part = chunk.subarray(from, from + target.length - done);
        target.set(part, done);
        done += part.length;
      }
      return done;
    }
  }

  function formatSize(n) {
    return n === 1 ? "1 byte" : `${n} bytes`;
  }

  // A folder of the page: its files by name, each listed, an output with a
  // link to download it once it is complete.  The program's folder empties
  // an output's file when it is created, as DOS does; the batch's keeps the
  // previous one until the new one is complete, as lindra-batch does.
  class Folder {
    constructor(list, { typeable, replaceWhenComplete }) {
      this.list = list;
      this.typeable = typeable;
      this.replaceWhenComplete = replaceWhenComplete;
      this.files = [];  // by id
      this.byName = new Map();  // name -> id
    }

    remove(name) {
      const id = this.byName.get(name);
      if (id === undefined) return;
      const old = this.files[id];
      if (old.url) URL.revokeObjectURL(old.url);
      if (old.item) old.item.remove();
      old.data = null;
      this.byName.delete(name);
    }

    add(name, data, output) {
      const file = { name, data: new Bytes(data), output, complete: !output };
      const id = this.files.length;
      this.files.push(file);
      if (!output || !this.replaceWhenComplete) {
        this.remove(name);
        this.byName.set(name, id);
        this.listEntry(file);
      }
      return id;
    }

    // Drops an output that was being written, unfinished: the folder keeps
    // the file of its name as it was.
    discard(id) {
      const file = this.files[id];
      if (!file || file.complete || !file.output) return;
      if (this.byName.get(file.name) === id) this.remove(file.name);
      file.data.drop();
      file.data = null;
      file.complete = true;
    }

    // The id of a complete file of that name, or -1.
    open(name) {
      const id = this.byName.get(name);
      return id === undefined || !this.files[id].complete ? -1 : id;
    }

    finish(id) {
      const file = this.files[id];
      if (!file || file.complete || !file.output) return;
      file.complete = true;
      file.data.seal();
      file.url = URL.createObjectURL(file.data.blob);
      if (this.replaceWhenComplete) {
        this.remove(file.name);
        this.byName.set(file.name, id);
        this.listEntry(file);
      } else {
        this.showEntry(file);
      }
    }

    listEntry(file) {
      const item = document.createElement("li");
      item.dataset.name = file.name;
      if (this.typeable) {
        const type = document.createElement("button");
        type.type = "button";
        type.textContent = file.name;
        type.title = "Type this name in the form";
        type.addEventListener("click", () => {
          if (run && !run.ended && run.folder === this) {
            run.paste(file.name);
            canvas.focus();
          }
        });
        item.append(type);
      } else {
        const name = document.createElement("span");
        name.className = "name";
        name.textContent = file.name;
        item.append(name);
      }
      const size = document.createElement("span");
      size.className = "size";
      item.append(size);
      this.list.append(item);
      file.item = item;
      file.size = size;
      this.showEntry(file);
    }

    showEntry(file) {
      if (!file.item) return;
      if (!file.complete) {
        file.size.textContent = "(being written)";
        return;
      }
      file.size.textContent = formatSize(file.data.length);
      if (file.output && !file.item.querySelector("a")) {
        const link = document.createElement("a");
        link.download = file.name;
        link.href = file.url;
        link.textContent = "download";
        file.item.append(link);
      }
    }
  }

  const folder = new Folder($("list"), { typeable: true, replaceWhenComplete: false });
  const batchFolder = new Folder($("batch-list"), { typeable: false, replaceWhenComplete: true });

  async function putPicked(into, picked) {
    const names = [];
    for (const f of picked) {
      into.add(f.name, new Uint8Array(await f.arrayBuffer()), false);
      names.push(f.name);
    }
    return names;
  }

  function dropZone(zone, onDrop) {
    zone.addEventListener("dragover", (e) => {
      e.preventDefault();
      zone.classList.add("dropping");
    });
    zone.addEventListener("dragleave", () => zone.classList.remove("dropping"));
    zone.addEventListener("drop", (e) => {
      e.preventDefault();
      zone.classList.remove("dropping");
      onDrop(e.dataTransfer.files);
    });
  }

  $("files").addEventListener("change", async (e) => {
    await putPicked(folder, e.target.files);
    e.target.value = "";
  });
  dropZone($("folder-drop"), (files) => putPicked(folder, files));

  // ---- The screen -----------------------------------------------------------

  let shown = null;  // the cells and cursor last drawn
  const screenText = $("screen-text");

  // Draws the cells that differ from those drawn before (all of them when
  // before is null) and the cells of the cursor, the old one and the new.
  function drawCells(cells, cursor, before) {
    const cursorAt = (c) => c ? (c.row * COLS + c.col) * 2 : -1;
    const oldCursor = cursorAt(before && before.cursor), newCursor = cursorAt(cursor);
    for (let row = 0; row < ROWS; row++) {
      for (let col = 0; col < COLS; col++) {
        const at = (row * COLS + col) * 2;
        if (before && cells[at] === before.cells[at] && cells[at + 1] === before.cells[at + 1] &&
            at !== oldCursor && at !== newCursor) {
          continue;
        }
        const glyph = cells[at] * CELL_H;
        const attr = cells[at + 1];
        const fg = palette[attr & 15], bg = palette[attr >> 4 & 7];
        let p = row * CELL_H * COLS * CELL_W + col * CELL_W;
        for (let y = 0; y < CELL_H; y++) {
          let bits = font[glyph + y];
          if (at === newCursor && y >= 14) bits = 0xff;
          for (let x = 0; x < CELL_W; x++) pixels[p + x] = bits & (0x80 >> x) ? fg : bg;
          p += COLS * CELL_W;
        }
      }
    }
    context.putImageData(image, 0, 0);
  }

  function blankScreen() {
    const cells = new Uint8Array(COLS * ROWS * 2);
    for (let i = 0; i < cells.length; i += 2) {
      cells[i] = 0x20;
      cells[i + 1] = 0x07;
    }
    drawCells(cells, null, null);
    shown = null;
    screenText.textContent = Array(ROWS).fill(" ".repeat(COLS)).join("\n");
  }

  // ---- An instance of the program ---------------------------------------------

  // Runs f as a task of its own, after the events that wait: a message,
  // which, unlike a timer, no browser delays by a few milliseconds.
  const tasks = new MessageChannel();
  const queued = [];
  tasks.port1.onmessage = () => queued.shift()();
  function nextTask(f) {
    queued.push(f);
    tasks.port2.postMessage(null);
  }

  class Exit {
    constructor(code) { this.code = code; }
  }

  let run = null;  // the program's run under way or the last one
  let bells = 0;

  // One instance of the module, on a folder; screen says whether it draws
  // the page's screen.
  class Instance {
    constructor(on, screen) {
      this.ex = null;
      this.folder = on;
      this.screen = screen;
      this.ended = false;
      this.stale = false;
      this.pending = null;
      this.wakeKey = null;
      this.showQueued = false;  // a drawing of the screen waits for the next task
      this.stderr = [];
      this.onStderr = () => {};
      this.finished = [];  // the outputs completed, by id
      this.created = [];  // the outputs created, by id
    }

    // Stops the run where it waits, for good: its outputs hold what it
    // wrote, as a program's files do when it is ended.
    abandon(code) {
      if (this.ended) return;
      this.stale = true;
      this.endedWith = code;
      this.ended = true;
      for (const id of this.created) this.folder.finish(id);
      this.wake();
    }

    async start() {
      let module;
      try {
        module = await modulePromise;
      } catch (e) {
        throw new Error(`${e} (the page needs WebAssembly's vector instructions: ` +
                        "Chromium 91, Firefox 89, Safari 16.4 or later)");
      }
      this.ex = (await WebAssembly.instantiate(module, this.imports())).exports;
      this.ex._initialize();
    }

    memory() { return new Uint8Array(this.ex.memory.buffer); }

    // Suspends the program until the promise is settled (asyncify): its
    // stack is unwound into its buffer here and rewound when it goes on,
    // back into this call, which then returns.
    suspend(makePromise) {
      const ex = this.ex;
      if (ex.asyncify_get_state() === 2) {
        ex.asyncify_stop_rewind();
        return;
      }
      const data = ex.web_async_data();
      const header = new Int32Array(ex.memory.buffer, data, 2);
      header[0] = data + 8;
      header[1] = data + ex.web_async_size();
      ex.asyncify_start_unwind(data);
      this.pending = makePromise();
    }

    // Calls the program (call(exports)) until it returns or ends; gives
    // what it returned, or {exit: code}.
    async call(call) {
      const ex = this.ex;
      let rewinding = false;
      for (;;) {
        let result;
        try {
          if (rewinding) ex.asyncify_start_rewind(ex.web_async_data());
          result = call(ex);
        } catch (e) {
          if (e instanceof Exit) return { exit: e.code };
          throw e;
        }
        if (ex.asyncify_get_state() !== 1) return { value: result };
        ex.asyncify_stop_unwind();
        await this.pending;
        if (this.stale) return { stale: true };
        rewinding = true;
      }
    }

    put(text) {
      const bytes = typeof text === "string" ? encoder.encode(text) : text;
      const size = this.ex.web_input_size();
      const cut = bytes.length > size ? bytes.subarray(0, size) : bytes;
      this.memory().set(cut, this.ex.web_input());
      return cut.length;
    }

    key(event) {
      if (this.ended) return false;
      const mods = (event.ctrlKey ? MODIFIERS.ctrl : 0) | (event.altKey ? MODIFIERS.alt : 0) |
                   (event.shiftKey ? MODIFIERS.shift : 0) | (event.metaKey ? MODIFIERS.meta : 0);
      const taken = this.ex.web_key(this.put(event.key), mods);
      if (taken === 2) {
        this.abandon(255);
      } else if (taken) {
        this.wake();
      }
      return taken !== 0;
    }

    paste(text) {
      if (this.ended) return;
      this.ex.web_paste(this.put(text));
      this.wake();
    }

    wake() {
      if (this.wakeKey) {
        const wake = this.wakeKey;
        this.wakeKey = null;
        wake();
      }
    }

    // The program asks for its screen to be shown after each change (the
    // spinner's every turn): the browser paints only between tasks, so the
    // cells are drawn once, in the next task, however many came before it.
    // A run that has ended by then was drawn at its end, or was abandoned
    // for another, whose screen is the page's now.
    showSoon() {
      if (this.showQueued) return;
      this.showQueued = true;
      nextTask(() => {
        this.showQueued = false;
        if (!this.ended) this.show();
      });
    }

    show() {
      if (!this.screen) return;
      const ex = this.ex;
      const cells = new Uint8Array(ex.memory.buffer, ex.web_cells(), COLS * ROWS * 2);
      const c = ex.web_cursor();
      const cursor = !this.ended && c >> 16 & 1 ? { col: c & 0xff, row: c >> 8 & 0xff } : null;
      const key = cursor ? `${cursor.col},${cursor.row}` : "-";
      if (shown && shown.key === key && shown.cells.every((v, i) => v === cells[i])) return;
      drawCells(cells, cursor, shown);
      shown = { key, cursor, cells: cells.slice() };
      const length = ex.web_screen_text();
      screenText.textContent =
        decoder.decode(new Uint8Array(ex.memory.buffer, ex.web_screen_text_data(), length));
    }

    imports() {
      const str = (ptr, len) => decoder.decode(this.memory().subarray(ptr, ptr + len));
      return {
        env: {
          page_wait_key: () => this.suspend(() => new Promise((resolve) => {
            this.show();
            this.wakeKey = resolve;
          })),
          page_yield: () => this.suspend(() => new Promise((resolve) => {
            this.show();
            this.wakeKey = resolve;  // a run abandoned meanwhile ends at once
            nextTask(() => this.wake());
          })),
          page_now: () => performance.now(),
          page_show: () => this.showSoon(),
          page_beep: () => {
            bells++;
            canvas.dataset.bells = String(bells);
            canvas.classList.add("bell");
            setTimeout(() => canvas.classList.remove("bell"), 150);
          },
          // An output of an earlier run, read as an input: the program
          // waits while its bytes are read back from its blob.
          page_open: (ptr, len) => {
            if (this.ex.asyncify_get_state() === 2) {
              this.ex.asyncify_stop_rewind();
              return this.folder.open(str(ptr, len));
            }
            const id = this.folder.open(str(ptr, len));
            const data = id >= 0 ? this.folder.files[id].data : null;
            if (data && !data.inMemory()) {
              this.suspend(() => data.load());
              return 0;
            }
            return id;
          },
          page_find: (ptr, len) => this.folder.open(str(ptr, len)),
          page_create: (ptr, len) => {
            const id = this.folder.add(str(ptr, len), null, true);
            this.created.push(id);
            return id;
          },
          page_read: (id, offset, ptr, count) =>
            this.folder.files[id].data.copyTo(offset, this.memory().subarray(ptr, ptr + count)),
          page_write: (id, ptr, count) =>
            this.folder.files[id].data.write(this.memory().subarray(ptr, ptr + count)),
          page_finish: (id) => {
            this.folder.finish(id);
            this.finished.push(id);
          },
          page_discard: (id) => this.folder.discard(id),
          page_stderr: (ptr, len) => {
            this.stderr.push(str(ptr, len));
            this.onStderr(this.stderr);
          },
          page_exit: (code) => {
            this.ended = true;
            throw new Exit(code);
          },
        },
      };
    }
  }

  // ---- The program's runs ---------------------------------------------------------

  let runs = 0;

  async function start(args) {
    runs++;
    document.body.dataset.runs = String(runs);
    document.body.dataset.state = "starting";
    if (run) run.abandon();
    const r = new Instance(folder, true);
    try {
      await r.start();
    } catch (e) {
      $("stderr").textContent = `the page could not start the program: ${e.message}`;
      $("exit-code").textContent = "";
      document.body.dataset.state = "ended";
      return;
    }
    run = r;
    r.onStderr = (all) => { $("stderr").textContent = all.join("\n"); };
    $("stderr").textContent = "";
    $("exit-code").textContent = "";
    document.body.dataset.state = "running";
    shown = null;
    r.ex.web_set_tail(r.put(args));
    canvas.focus();
    let result;
    try {
      result = await r.call((ex) => ex.web_run());
    } catch (e) {
      result = {};
      $("stderr").textContent = `the page could not run the program: ${e}`;
    }
    if (result.stale) {
      if (r.endedWith === undefined) return;  // another run took its place
      result = { exit: r.endedWith };
    }
    r.ended = true;
    r.show();
    $("exit-code").textContent = result.exit === undefined ? "" : String(result.exit);
    document.body.dataset.state = "ended";
  }

  $("command").addEventListener("submit", (e) => {
    e.preventDefault();
    start($("args").value);
  });

  canvas.addEventListener("keydown", (e) => {
    if (e.isComposing || !run) return;
    if (run.key(e)) e.preventDefault();
  });
  canvas.addEventListener("paste", (e) => {
    if (!run) return;
    e.preventDefault();
    run.paste(e.clipboardData.getData("text/plain"));
  });
  // A paste reaches an element that holds no text only through the
  // document.
  document.addEventListener("paste", (e) => {
    if (document.activeElement !== canvas || e.target === canvas || !run) return;
    e.preventDefault();
    run.paste(e.clipboardData.getData("text/plain"));
  });

  // ---- Many files ----------------------------------------------------------------

  // The files of the next batch: those picked or dropped last.
  let batchInputs = [];
  $("batch-files").addEventListener("change", async (e) => {
    batchInputs = await putPicked(batchFolder, e.target.files);
    e.target.value = "";
  });
  dropZone($("batch-drop"), async (files) => { batchInputs = await putPicked(batchFolder, files); });

  const batchStyle = $("batch-style");
  function showUserStyle() {
    for (const e of document.querySelectorAll(".user-style")) e.hidden = batchStyle.value !== "-U";
  }
  batchStyle.addEventListener("change", showUserStyle);
  showUserStyle();

  const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();

  function crc32(chunks) {
    let c = 0xffffffff;
    for (const chunk of chunks) {
      for (let i = 0; i < chunk.length; i++) c = CRC_TABLE[(c ^ chunk[i]) & 0xff] ^ (c >>> 8);
    }
    return (c ^ 0xffffffff) >>> 0;
  }

  // A zip file of the files, each stored as it is at the zip's top level
  // under its own name (UTF-8).
  async function zipOf(files) {
    const parts = [], central = [];
    let offset = 0;
    const now = new Date();
    const time = now.getHours() << 11 | now.getMinutes() << 5 | now.getSeconds() >> 1;
    const date = (now.getFullYear() - 1980) << 9 | (now.getMonth() + 1) << 5 | now.getDate();
    for (const file of files) {
      const name = encoder.encode(file.name);
      const size = file.data.length;
      if (size >= 0xffffffff || offset >= 0xffffffff) throw new Error("the zip file would pass 4 GiB");
      await file.data.load();
      const crc = crc32(file.data.chunks);
      file.data.unload();
      const header = (signature, extra) => {
        const h = new DataView(new ArrayBuffer(extra + name.length));
        h.setUint32(0, signature, true);
        return h;
      };
      const local = header(0x04034b50, 30);
      local.setUint16(4, 20, true);        // version needed: 2.0
      local.setUint16(6, 0x0800, true);    // the name is UTF-8
      local.setUint16(8, 0, true);         // stored
      local.setUint16(10, time, true);
      local.setUint16(12, date, true);
      local.setUint32(14, crc, true);
      local.setUint32(18, size, true);
      local.setUint32(22, size, true);
      local.setUint16(26, name.length, true);
      new Uint8Array(local.buffer).set(name, 30);
      const entry = header(0x02014b50, 46);
      entry.setUint16(4, 20, true);
      entry.setUint16(6, 20, true);
      entry.setUint16(8, 0x0800, true);
      entry.setUint16(12, time, true);
      entry.setUint16(14, date, true);
      entry.setUint32(16, crc, true);
      entry.setUint32(20, size, true);
      entry.setUint32(24, size, true);
      entry.setUint16(28, name.length, true);
      entry.setUint32(42, offset, true);
      new Uint8Array(entry.buffer).set(name, 46);
      parts.push(local, file.data.blob);
      central.push(entry);
      offset += local.byteLength + size;
    }
    const centralSize = central.reduce((n, e) => n + e.byteLength, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, files.length, true);
    end.setUint16(10, files.length, true);
    end.setUint32(12, centralSize, true);
    end.setUint32(16, offset, true);
    return new Blob([...parts, ...central, end], { type: "application/zip" });
  }

  let batchZipUrl = null;

  // One batch at a time: its files and its outputs are the folder's.
  async function runBatch() {
    if (document.body.dataset.batch === "running") return;
    try {
      await convertBatch();
    } catch (e) {
      $("batch-stderr").textContent = `the page could not run the batch: ${e}`;
    }
    document.body.dataset.batch = "ended";
  }

  async function convertBatch() {
    const zip = $("batch-zip");
    zip.removeAttribute("download");
    zip.removeAttribute("href");
    if (batchZipUrl) URL.revokeObjectURL(batchZipUrl);
    batchZipUrl = null;
    $("batch-stderr").textContent = "";
    $("batch-exit-code").textContent = "";
    document.body.dataset.batch = "running";
    const b = new Instance(batchFolder, false);
    await b.start();
    b.onStderr = (all) => { $("batch-stderr").textContent = all.join("\n"); };
    const input = (...texts) => {
      const bytes = texts.map((t) => encoder.encode(t));
      const all = new Uint8Array(bytes.reduce((n, x) => n + x.length, 0));
      let at = 0;
      for (const x of bytes) {
        all.set(x, at);
        at += x.length;
      }
      b.put(all);
      return bytes.map((x) => x.length);
    };
    const user = batchStyle.value === "-U";
    const lengths = input(batchStyle.value, user ? $("batch-prefix").value : "",
                          user ? $("batch-suffix").value : "", $("batch-extension").value);
    const raw = $("batch-raw").checked ? 1 : 0;
    const cut = $("batch-cut").checked ? 1 : 0;
    const recoding = BATCH_RECODINGS[$("batch-recoding").value];
    const rule = BATCH_RULES[$("batch-rule").value];
    let code = (await b.call((ex) => ex.web_batch_set(...lengths, raw, cut, recoding, rule))).value;
    if (code === 0) {
      if (batchInputs.length === 0) {
        b.stderr.push("lindra-batch: no files: pick or drop the files to convert");
        b.onStderr(b.stderr);
        code = 1;
      }
      for (const name of batchInputs) b.ex.web_batch_hold(b.put(name));
      for (const name of batchInputs) {
        const length = b.put(name);
        const error = (await b.call((ex) => ex.web_batch_file(length))).value;
        if (error !== 0 && code === 0) code = error;
      }
      if (batchInputs.length > 0) b.ex.web_batch_end();
    }
    const made = b.finished.map((id) => batchFolder.files[id]);
    if (made.length > 0) {
      batchZipUrl = URL.createObjectURL(await zipOf(made));
      zip.download = "lindra-batch.zip";
      zip.href = batchZipUrl;
    }
    $("batch-exit-code").textContent = String(code);
  }

  $("batch").addEventListener("submit", (e) => {
    e.preventDefault();
    runBatch();
  });

  blankScreen();
  document.body.dataset.state = "ready";
})();
