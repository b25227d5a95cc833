// Text files read and written line by line through a 128-byte buffer.  A
// failure sets the I/O result (system.h); the caller's I/O check acts on it.
#ifndef LINDRA_RUNTIME_TEXT_FILE_H_
#define LINDRA_RUNTIME_TEXT_FILE_H_

#include <stdint.h>

#include "runtime/pstring.h"

enum FileMode : uint8_t { kFileClosed, kFileReading, kFileWriting };

constexpr uint16_t kFileBufferSize = 128;

struct TextFile {
  String name;  // used whole, however long: a cut name would open another file
  uint16_t handle = 0;
  FileMode mode = kFileClosed;
  uint8_t pos = 0;  // next byte to read, or bytes pending output
  uint8_t end = 0;  // bytes held by the buffer when reading
  uint8_t buffer[kFileBufferSize];
};

// Opens an existing file read-only; a failure only sets the I/O result.
void OpenForReading(TextFile& f, const String& name);
// Creates the file, or empties an existing one.
void CreateForWriting(TextFile& f, const String& name);

// True when no byte is left or the next byte is Ctrl-Z; consumes nothing.
bool AtEndOfFile(TextFile& f);
// The next line: the bytes up to CR, Ctrl-Z or the end of the file, of which
// the first 255 are kept; then past CR and an LF right behind it.  A Ctrl-Z
// is never read past.
void ReadLineFrom(TextFile& f, String& s);

void WriteTo(TextFile& f, const String& s);
// CR LF.
void EndLineTo(TextFile& f);
// Writes what is pending and closes.
void CloseFile(TextFile& f);

#endif  // LINDRA_RUNTIME_TEXT_FILE_H_
