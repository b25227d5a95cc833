#include "platform/windows/dos_files.h"

#include <string.h>
#include <windows.h>

#include "platform/held_files.h"
#include "platform/pc.h"
#include "platform/windows/dos_errors.h"
#include "platform/windows/file_names.h"
#include "platform/windows/wide_text.h"

namespace host {
namespace {

// DOS hands out the handles after the five standard ones; with the usual
// FILES=20 that leaves 15 for the program's own files.
constexpr uint16_t kFirstHandle = 5;
constexpr int kMaxHandles = 15;

// Which file a handle holds, whatever name it was opened by: its volume's
// serial number and its 128-bit file id.
struct FileId {
  uint64_t volume = 0;  // 0: not known
  uint8_t id[16] = {};
  bool known = false;  // devices and pipes have none
  // A volume that is not known matches any: Wine gives none for a standard
  // stream that it made of an inherited descriptor.
  bool SameFile(const FileId& other) const {
    return known && other.known && memcmp(id, other.id, sizeof id) == 0 &&
           (volume == other.volume || volume == 0 || other.volume == 0);
  }
};

struct Handle {
  HANDLE file = INVALID_HANDLE_VALUE;
  FileId id;
  bool console = false;  // the console's input or screen (CON, CONIN$, ...)
  std::u16string name;
  bool open() const { return file != INVALID_HANDLE_VALUE; }
};

Handle handles[kMaxHandles];
std::u16string last_failure;
void (*activity_hook)() = nullptr;

const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

uint16_t Fail(const std::u16string& name, uint16_t dos, const std::u16string& reason) {
  last_failure = name + u": " + reason;
  return dos;
}

uint16_t FailWith(const std::u16string& name, DWORD code) {
  return Fail(name, DosErrorFromWindows(code), WindowsReason(code));
}

Handle* Lookup(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kMaxHandles) return nullptr;
  Handle* h = &handles[handle - kFirstHandle];
  return h->open() ? h : nullptr;
}

uint16_t BadHandle(uint16_t handle) {
  std::u16string name = u"handle ";
  for (char c : std::to_string(handle)) name += static_cast<char16_t>(c);
  return FailWith(name, ERROR_INVALID_HANDLE);
}

int FreeSlot() {
  for (int i = 0; i < kMaxHandles; i++) {
    if (!handles[i].open()) return i;
  }
  return -1;
}

FileId IdOf(HANDLE file) {
  FileId id;
  if (GetFileType(file) != FILE_TYPE_DISK) return id;
  FILE_ID_INFO info;
  BY_HANDLE_FILE_INFORMATION old;
  if (GetFileInformationByHandleEx(file, FileIdInfo, &info, sizeof info)) {
    id.volume = info.VolumeSerialNumber;
    memcpy(id.id, info.FileId.Identifier, sizeof id.id);
    id.known = true;
  } else if (GetFileInformationByHandle(file, &old)) {
    // A file system without 128-bit ids: the 64-bit index, as those
    // file systems give it in the wider form too.
    id.volume = old.dwVolumeSerialNumber;
    const uint64_t index = static_cast<uint64_t>(old.nFileIndexHigh) << 32 | old.nFileIndexLow;
    memcpy(id.id, &index, sizeof index);
    id.known = true;
  }
  return id;
}

bool IsDirectory(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether a handle is the console's input or screen.  GetConsoleMode needs
// read access, which a handle opened for writing (CON as an output) lacks;
// a write of no characters is taken by the console's screen alone.
bool IsConsole(HANDLE file) {
  DWORD mode, written;
  return GetConsoleMode(file, &mode) != 0 || WriteConsoleW(file, L"", 0, &written, nullptr) != 0;
}

// Whether an output (its file id, and whether it is the console) may not be
// created: a file that one of the program's handles holds (the input), or
// one of its own standard streams; *holder tells which.  A process has one
// console, so a console output is the console that any console handle is;
// as on a terminal, a console that is only standard error shows no screen
// and gives no keys, and may be the output.
bool AlreadyInUse(const FileId& id, bool console, platform::Holder* holder) {
  if (!id.known && !console) return false;
  for (const Handle& h : handles) {
    if (h.open() && (console ? h.console : h.id.SameFile(id))) {
      *holder = platform::Holder::kInputFile;
      return true;
    }
  }
  for (const platform::Holder s : platform::kStandardStreams) {
    HANDLE stream = GetStdHandle(s == platform::Holder::kStandardOutput  ? STD_OUTPUT_HANDLE
                                 : s == platform::Holder::kStandardInput ? STD_INPUT_HANDLE
                                                                         : STD_ERROR_HANDLE);
    if (stream == INVALID_HANDLE_VALUE || stream == nullptr) continue;
    const bool same = console ? s != platform::Holder::kStandardError && IsConsole(stream)
                              : IdOf(stream).SameFile(id);
    if (same) {
      *holder = s;
      return true;
    }
  }
  return false;
}

// Opens name into a free slot; the others are left alone.  Both reading and
// writing let other handles read and write the file, as DOS does, so that
// the output naming the input gets as far as the check of FileCreate.
uint16_t OpenInto(const std::u16string& name, DWORD access, DWORD disposition, int* index) {
  *index = FreeSlot();
  if (*index < 0) return FailWith(name, ERROR_TOO_MANY_OPEN_FILES);
  // Windows would open another file than the one named: Windows' own error
  // for a name it cannot take, before anything is opened.
  if (!ReachesTheFileSystemAsTyped(name)) return FailWith(name, ERROR_INVALID_NAME);
  HANDLE file = CreateFileW(Wide(name), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailWith(name, GetLastError());
  if (IsDirectory(file)) {
    CloseHandle(file);
    return FailWith(name, ERROR_ACCESS_DENIED);
  }
  handles[*index] = Handle{file, IdOf(file), IsConsole(file), name};
  return 0;
}

// Gives a slot back after a failure that came once the file was open.
uint16_t Abandon(int index, uint16_t dos, const std::u16string& reason) {
  Handle& h = handles[index];
  CloseHandle(h.file);
  std::u16string name = h.name;
  h = Handle();
  return Fail(name, dos, reason);
}

void Activity() {
  if (activity_hook != nullptr) activity_hook();
}

}  // namespace

uint16_t FileOpen(const std::u16string& name, uint16_t* handle) {
  *handle = 0;
  int index;
  if (uint16_t e = OpenInto(name, GENERIC_READ, OPEN_EXISTING, &index)) return e;
  *handle = static_cast<uint16_t>(kFirstHandle + index);
  return 0;
}

// The file is opened without truncation and emptied only once it is known
// not to be a file that one of the program's handles holds, nor one of its
// standard streams (a device that holds nothing may be either): comparing the
// opened file itself, not a separate look-up of the name, leaves no moment
// in which the name could come to mean another file.
uint16_t FileCreate(const std::u16string& name, uint16_t* handle) {
  *handle = 0;
  int index;
  if (uint16_t e = OpenInto(name, GENERIC_WRITE, OPEN_ALWAYS, &index)) return e;
  Handle& h = handles[index];
  const Handle opened = h;
  h.id = FileId();  // not compared with itself
  h.console = false;
  platform::Holder holder;
  // A device that is not the console (NUL) holds nothing to spoil.
  const bool holds_nothing =
      platform::HoldsNothingToSpoil(GetFileType(h.file) == FILE_TYPE_CHAR, opened.console);
  if (!holds_nothing && AlreadyInUse(opened.id, opened.console, &holder)) {
    return Abandon(index, kDosAccessDenied, Utf8ToUtf16(platform::HeldCause(holder)));
  }
  h.id = opened.id;
  h.console = opened.console;
  LARGE_INTEGER size;
  // Devices and pipes cannot be emptied, nor need to be; nor does an empty
  // file, such as one just created.
  if (GetFileType(h.file) == FILE_TYPE_DISK && GetFileSizeEx(h.file, &size) && size.QuadPart > 0 &&
      !SetEndOfFile(h.file)) {
    const DWORD code = GetLastError();
    return Abandon(index, DosErrorFromWindows(code), WindowsReason(code));
  }
  *handle = static_cast<uint16_t>(kFirstHandle + index);
  return 0;
}

// One read of the system: a disk file gives the whole count unless it ends
// first; a pipe, a console or another device what has arrived (as a DOS read
// from a device does).  The end of a pipe is the end of the file.
uint16_t FileRead(uint16_t handle, uint8_t* buffer, uint32_t count, uint32_t* got) {
  *got = 0;
  Handle* h = Lookup(handle);
  if (h == nullptr) return BadHandle(handle);
  DWORD moved = 0;
  const BOOL ok = ReadFile(h->file, buffer, count, &moved, nullptr);
  const DWORD code = ok ? 0 : GetLastError();
  Activity();
  if (!ok && code != ERROR_BROKEN_PIPE && code != ERROR_HANDLE_EOF) return FailWith(h->name, code);
  *got = moved;
  return 0;
}

uint16_t FileWrite(uint16_t handle, const uint8_t* buffer, uint32_t count, uint32_t* written) {
  *written = 0;
  Handle* h = Lookup(handle);
  if (h == nullptr) return BadHandle(handle);
  DWORD moved = 0;
  const BOOL ok = WriteFile(h->file, buffer, count, &moved, nullptr);
  const DWORD code = ok ? 0 : GetLastError();
  Activity();
  *written = moved;
  if (!ok) return FailWith(h->name, code);
  if (moved < count) return FailWith(h->name, ERROR_DISK_FULL);
  return 0;
}

uint16_t FileClose(uint16_t handle) {
  Handle* h = Lookup(handle);
  if (h == nullptr) return BadHandle(handle);
  const BOOL ok = CloseHandle(h->file);
  const DWORD code = ok ? 0 : GetLastError();
  std::u16string name = h->name;
  *h = Handle();
  return ok ? 0 : FailWith(name, code);
}

std::u16string LastFileFailure() { return last_failure; }

std::u16string WindowsReason(uint32_t code) {
  wchar_t text[512];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, sizeof text / sizeof text[0], nullptr);
  // Windows ends its texts with a line end, sometimes after a blank.
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ')) n--;
  if (n > 0) return std::u16string(reinterpret_cast<const char16_t*>(text), n);
  std::u16string fallback = u"Windows error ";
  for (char c : std::to_string(code)) fallback += static_cast<char16_t>(c);
  return fallback;
}

void SetFileActivityHook(void (*hook)()) { activity_hook = hook; }

}  // namespace host
