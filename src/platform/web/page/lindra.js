// The page's host for the program compiled to WebAssembly: it draws the
// program's text screen on the canvas, hands it the keys and pastes, keeps
// the folder of files and shows the exit code and standard error.  Every
// rule of the program (the keys, the names, the conversion) is in the
// WebAssembly; this script only moves bytes and events.  The WebAssembly
// and the font are in this file, so that the page works from file:// too.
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

  function bytesOf(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  const font = bytesOf(FONT_BASE64);
  const modulePromise = WebAssembly.compile(bytesOf(WASM_BASE64));
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  const $ = (name) => document.querySelector(`[data-lindra="${name}"]`);
  const canvas = $("screen");
  const context = canvas.getContext("2d");
  const image = context.createImageData(COLS * CELL_W, ROWS * CELL_H);
  const pixels = new Uint32Array(image.data.buffer);
  const palette = PALETTE.map((rgb) => {
    // ImageData is RGBA in memory: as a little-endian word, ABGR.
    return (0xff000000 | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff)) >>> 0;
  });

  // ---- The folder ---------------------------------------------------------

  // Each file of the folder: its name, its bytes as a list of chunks (an
  // output's grow as it is written), whether it is an output and complete,
  // its list entry.
  const files = [];  // by id
  const folder = new Map();  // name -> id
  const list = $("list");

  class Bytes {
    constructor(first) {
      this.chunks = [];
      this.starts = [];
      this.length = 0;
      if (first) this.append(first);
    }

    append(chunk) {
      this.chunks.push(chunk);
      this.starts.push(this.length);
      this.length += chunk.length;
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

  function removeFromFolder(name) {
    const id = folder.get(name);
    if (id === undefined) return;
    const old = files[id];
    if (old.url) URL.revokeObjectURL(old.url);
    if (old.item) old.item.remove();
    old.data = null;
    folder.delete(name);
  }

  function listEntry(file) {
    const item = document.createElement("li");
    item.dataset.name = file.name;
    const type = document.createElement("button");
    type.type = "button";
    type.textContent = file.name;
    type.title = "Type this name in the form";
    type.addEventListener("click", () => {
      if (run && run.typeText(file.name)) canvas.focus();
    });
    item.append(type);
    const size = document.createElement("span");
    size.className = "size";
    item.append(size);
    list.append(item);
    file.item = item;
    file.size = size;
    showEntry(file);
  }

  function showEntry(file) {
    const item = file.item;
    if (!item) return;
    const old = item.querySelector("a");
    if (old) old.remove();
    if (!file.complete) {
      file.size.textContent = "(being written)";
      return;
    }
    file.size.textContent = formatSize(file.data.length);
    if (file.output) {
      const link = document.createElement("a");
      link.download = file.name;
      link.href = file.url;
      link.textContent = "download";
      item.append(link);
    }
  }

  function addFile(name, data, output) {
    removeFromFolder(name);
    const file = { name, data: new Bytes(data), output, complete: !output };
    const id = files.length;
    files.push(file);
    folder.set(name, id);
    listEntry(file);
    return id;
  }

  function finishOutput(id) {
    const file = files[id];
    if (!file || file.complete || !file.output) return;
    file.complete = true;
    file.url = URL.createObjectURL(new Blob(file.data.chunks, { type: "application/octet-stream" }));
    showEntry(file);
  }

  async function putPicked(picked) {
    for (const f of picked) addFile(f.name, new Uint8Array(await f.arrayBuffer()), false);
  }

  $("files").addEventListener("change", async (e) => {
    await putPicked(e.target.files);
    e.target.value = "";
  });
  const dropZone = $("folder-drop");
  dropZone.addEventListener("dragover", (e) => {
    e.preventDefault();
    dropZone.classList.add("dropping");
  });
  dropZone.addEventListener("dragleave", () => dropZone.classList.remove("dropping"));
  dropZone.addEventListener("drop", (e) => {
    e.preventDefault();
    dropZone.classList.remove("dropping");
    putPicked(e.dataTransfer.files);
  });

  // ---- The screen -----------------------------------------------------------

  let shown = null;  // the cells and cursor last drawn
  const screenText = $("screen-text");

  function drawCells(cells, cursor) {
    for (let row = 0; row < ROWS; row++) {
      for (let col = 0; col < COLS; col++) {
        const at = (row * COLS + col) * 2;
        const glyph = cells[at] * CELL_H;
        const attr = cells[at + 1];
        const fg = palette[attr & 15], bg = palette[attr >> 4 & 7];
        let p = row * CELL_H * COLS * CELL_W + col * CELL_W;
        for (let y = 0; y < CELL_H; y++) {
          let bits = font[glyph + y];
          if (cursor && cursor.col === col && cursor.row === row && y >= 14) bits = 0xff;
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
    drawCells(cells, null);
    shown = null;
    screenText.textContent = Array(ROWS).fill(" ".repeat(COLS)).join("\n");
  }

  // ---- A run ------------------------------------------------------------

  class Exit {
    constructor(code) { this.code = code; }
  }

  let run = null;  // the run under way or the last one
  let bells = 0;

  class Run {
    constructor() {
      this.ex = null;
      this.ended = false;
      this.stale = false;
      this.pending = null;
      this.wakeKey = null;
      this.stderr = [];
      this.cursorShown = true;
    }

    attach(instance) { this.ex = instance.exports; }

    memory() { return new Uint8Array(this.ex.memory.buffer); }

    // Suspends the program until promise is settled (asyncify): the
    // program's stack is unwound into its buffer here and rewound when
    // the run goes on, back into this call, which then returns.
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

    async drive() {
      const ex = this.ex;
      let rewinding = false;
      for (;;) {
        try {
          if (rewinding) ex.asyncify_start_rewind(ex.web_async_data());
          ex.web_run();
        } catch (e) {
          if (e instanceof Exit) return e.code;
          throw e;
        }
        ex.asyncify_stop_unwind();
        await this.pending;
        if (this.stale) return null;
        rewinding = true;
      }
    }

    put(text) {
      const bytes = encoder.encode(text);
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
      if (taken) this.wake();
      return taken;
    }

    paste(text) {
      if (this.ended) return;
      this.ex.web_paste(this.put(text));
      this.wake();
    }

    // Types a name as a paste without a line end.
    typeText(text) {
      if (this.ended) return false;
      this.paste(text);
      return true;
    }

    wake() {
      if (this.wakeKey) {
        const wake = this.wakeKey;
        this.wakeKey = null;
        wake();
      }
    }

    show() {
      const ex = this.ex;
      const cells = new Uint8Array(ex.memory.buffer, ex.web_cells(), COLS * ROWS * 2);
      const c = ex.web_cursor();
      const cursor = !this.ended && c >> 16 & 1 ? { col: c & 0xff, row: c >> 8 & 0xff } : null;
      const key = cursor ? `${cursor.col},${cursor.row}` : "-";
      if (shown && shown.key === key && shown.cells.every((v, i) => v === cells[i])) return;
      shown = { key, cells: cells.slice() };
      drawCells(cells, cursor);
      const length = ex.web_screen_text();
      screenText.textContent =
        decoder.decode(new Uint8Array(ex.memory.buffer, ex.web_screen_text_data(), length));
    }

    imports() {
      const str = (ptr, len) => decoder.decode(this.memory().subarray(ptr, ptr + len));
      const nameOf = (ptr, len) => str(ptr, len);
      return {
        env: {
          page_wait_key: () => this.suspend(() => new Promise((resolve) => {
            this.show();
            this.wakeKey = resolve;
          })),
          page_yield: () => this.suspend(() => new Promise((resolve) => {
            this.show();
            setTimeout(resolve, 0);
          })),
          page_now: () => performance.now(),
          page_show: () => this.show(),
          page_beep: () => {
            bells++;
            canvas.dataset.bells = String(bells);
            canvas.classList.add("bell");
            setTimeout(() => canvas.classList.remove("bell"), 150);
          },
          page_open: (ptr, len) => {
            const id = folder.get(nameOf(ptr, len));
            return id === undefined || !files[id].complete ? -1 : id;
          },
          page_create: (ptr, len) => addFile(nameOf(ptr, len), null, true),
          page_read: (id, offset, ptr, count) =>
            files[id].data.copyTo(offset, this.memory().subarray(ptr, ptr + count)),
          page_write: (id, ptr, count) => files[id].data.append(this.memory().slice(ptr, ptr + count)),
          page_finish: (id) => finishOutput(id),
          page_stderr: (ptr, len) => {
            this.stderr.push(str(ptr, len));
            $("stderr").textContent = this.stderr.join("\n");
          },
          page_exit: (code) => {
            this.ended = true;
            throw new Exit(code);
          },
        },
      };
    }
  }

  let runs = 0;

  async function start(args) {
    runs++;
    document.body.dataset.runs = String(runs);
    document.body.dataset.state = "starting";
    if (run) {
      run.stale = true;
      run.ended = true;
      run.wake();
    }
    const module = await modulePromise;
    const r = new Run();
    r.attach(await WebAssembly.instantiate(module, r.imports()));
    run = r;
    $("stderr").textContent = "";
    $("exit-code").textContent = "";
    document.body.dataset.state = "running";
    shown = null;
    r.ex.web_set_tail(r.put(args));
    canvas.focus();
    let code;
    try {
      code = await r.drive();
    } catch (e) {
      code = null;
      $("stderr").textContent = `the page could not run the program: ${e}`;
    }
    if (r.stale) return;
    r.ended = true;
    r.show();
    $("exit-code").textContent = code === null ? "" : String(code);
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

  blankScreen();
  document.body.dataset.state = "ready";
})();
