// What the page's script and the program compiled to WebAssembly give each
// other: the page's services that the host calls (imported from the
// script's "env"), and the calls by which the script hands in the keys, the
// command line and the time (exported).  Each run is a fresh instance of the
// module, so that every global starts as the program's start expects.
#ifndef LINDRA_PLATFORM_WEB_WEB_PAGE_H_
#define LINDRA_PLATFORM_WEB_WEB_PAGE_H_

#include <stdint.h>

#define LINDRA_PAGE_IMPORT(name) __attribute__((import_module("env"), import_name(#name)))
#define LINDRA_PAGE_EXPORT(name) __attribute__((export_name(#name)))

extern "C" {

// ---- The page's services ----------------------------------------------------

// Waits until a key has been handed in (web_key, web_paste) or Ctrl-C was
// pressed.  The script suspends the program meanwhile (asyncify) and lets
// the page go on.
LINDRA_PAGE_IMPORT(page_wait_key) void PageWaitKey();
// Lets the page draw and take events for a moment, then goes on.
LINDRA_PAGE_IMPORT(page_yield) void PageYield();
// Milliseconds of a monotonic clock.
LINDRA_PAGE_IMPORT(page_now) double PageNow();
// Draws the screen from the cell memory (web_cells) now.
LINDRA_PAGE_IMPORT(page_show) void PageShow();
LINDRA_PAGE_IMPORT(page_beep) void PageBeep();

// The folder of files: names are UTF-8.  page_open gives the file's id, or
// -1 when the folder has no file of that name, for the program to read it
// (the script suspends the program while it reads an output back);
// page_find gives the id alone; page_create makes a new empty
// file of that name in the folder (in the place of one of the same name)
// and gives its id.  page_read copies at most count bytes of the file from
// offset to the program's memory and gives how many.  page_finish puts a
// file that the program wrote in the folder's list, complete.
LINDRA_PAGE_IMPORT(page_open) int32_t PageOpen(const uint8_t* name, uint32_t length);
LINDRA_PAGE_IMPORT(page_find) int32_t PageFind(const uint8_t* name, uint32_t length);
LINDRA_PAGE_IMPORT(page_create) int32_t PageCreate(const uint8_t* name, uint32_t length);
LINDRA_PAGE_IMPORT(page_read)
uint32_t PageRead(int32_t file, double offset, uint8_t* buffer, uint32_t count);
LINDRA_PAGE_IMPORT(page_write) void PageWrite(int32_t file, const uint8_t* buffer, uint32_t count);
LINDRA_PAGE_IMPORT(page_finish) void PageFinish(int32_t file);
// page_discard drops a file that the program was writing, unfinished.
LINDRA_PAGE_IMPORT(page_discard) void PageDiscard(int32_t file);

// A line on standard error (UTF-8, without its line end) and the end of the
// run: the script stops the instance with that exit code.
LINDRA_PAGE_IMPORT(page_stderr) void PageStderr(const uint8_t* text, uint32_t length);
[[noreturn]] LINDRA_PAGE_IMPORT(page_exit) void PageExit(uint32_t code);

// ---- What the script calls ----------------------------------------------------

// The text that the script hands in (web_input): a key's name, a paste,
// the command line, the batch's options and names; kInputBytes long.
uint8_t* WebInput();
}

#endif  // LINDRA_PLATFORM_WEB_WEB_PAGE_H_
