#include <string.h>
#include <windows.h>

#include <memory>

#include "platform/held_files.h"
#include "platform/hosted/block_writer.h"
#include "platform/hosted/dos_files.h"
#include "platform/hosted/growing_storage.h"
#include "platform/hosted/host_errors.h"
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

// Which file a handle holds, whatever name it was opened by, as the
// held-files rule tells files apart: a disk file by its volume's serial
// number and its 128-bit file id; the console, of which a process has one.
struct FileIdentity {
  platform::FileKind kind = platform::FileKind::kKeepsNothing;
  uint64_t volume = 0;  // 0: not known
  uint8_t id[16] = {};
  bool known = false;  // pipes have none
  // A volume that is not known matches any: Wine gives none for a standard
  // stream that it made of an inherited descriptor.
  bool Same(const FileIdentity& other) const {
    if (kind != other.kind) return false;
    if (kind == platform::FileKind::kTerminal) return true;
    return known && other.known && memcmp(id, other.id, sizeof id) == 0 &&
           (volume == other.volume || volume == 0 || other.volume == 0);
  }
  // The same for any two that are Same: a file's id (its volume may be
  // unknown); every console one.
  uint64_t Key() const {
    if (kind != platform::FileKind::kStore) return 0;
    uint64_t half[2];
    memcpy(half, id, sizeof half);
    return half[0] * 0x9E3779B97F4A7C15ull ^ half[1];
  }
};

struct Handle {
  HANDLE file = INVALID_HANDLE_VALUE;
  std::u16string name;
  bool open() const { return file != INVALID_HANDLE_VALUE; }
  // A disk file's blocks from its second on are written by a thread of
  // their own while the program goes on (a file of one block starts none);
  // a failed write there is told by a later write and the close.
  bool wrote = false;
  WriteFailure failure;
  std::unique_ptr<BlockWriter> writer;
};

platform::HeldFiles<FileIdentity, GrowingStorage<platform::HeldFile<FileIdentity>>> held;

Handle handles[kMaxHandles];
std::string last_failure;
void (*activity_hook)() = nullptr;

const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

uint16_t Fail(const std::u16string& name, uint16_t dos, const std::string& reason) {
  last_failure = Utf16ToUtf8(name) + ": " + reason;
  return dos;
}

uint16_t FailWith(const std::u16string& name, DWORD code) {
  return Fail(name, DosErrorFromWindows(code), HostReason(code));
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

// Whether a handle is the console's input or screen.  GetConsoleMode needs
// read access, which a handle opened for writing (CON as an output) lacks;
// a write of no characters is taken by the console's screen alone.
bool IsConsole(HANDLE file) {
  DWORD mode, written;
  return GetConsoleMode(file, &mode) != 0 || WriteConsoleW(file, L"", 0, &written, nullptr) != 0;
}

FileIdentity IdentityOf(HANDLE file) {
  FileIdentity id;
  const DWORD type = GetFileType(file);
  if (IsConsole(file)) {
    id.kind = platform::FileKind::kTerminal;
    return id;
  }
  // Another device (NUL) keeps nothing.
  if (type == FILE_TYPE_CHAR) return id;
  id.kind = platform::FileKind::kStore;
  if (type != FILE_TYPE_DISK) return id;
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

void LookAtTheStandardStreams() {
  held.HoldStandardStreams([](platform::Holder stream) {
    HANDLE handle = GetStdHandle(stream == platform::Holder::kStandardOutput  ? STD_OUTPUT_HANDLE
                                 : stream == platform::Holder::kStandardInput ? STD_INPUT_HANDLE
                                                                              : STD_ERROR_HANDLE);
    const bool none = handle == INVALID_HANDLE_VALUE || handle == nullptr;
    return none ? FileIdentity() : IdentityOf(handle);
  });
}

bool IsFolder(std::u16string_view part) {
  const std::u16string name(part);
  const DWORD attributes = GetFileAttributesW(Wide(name));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A name that Windows would not hand to the file system as it is typed:
// Windows' own error for a name it cannot take (a component that ends in a
// dot or a blank), or for a path that is not found (a `.` or `..` after a
// file or a missing folder, as a POSIX system finds it), before anything
// is opened.
uint16_t RefuseChangedName(const std::u16string& name) {
  if (!ReachesTheFileSystemAsTyped(name)) return FailWith(name, ERROR_INVALID_NAME);
  if (!DotsFollowFolders(name, IsFolder)) return FailWith(name, ERROR_PATH_NOT_FOUND);
  return 0;
}

// Opens name into a free slot; the others are left alone.  Both reading and
// writing let other handles read and write the file, as DOS does, so that
// the output naming the input gets as far as the check of FileCreate.
uint16_t OpenInto(const std::u16string& name, DWORD access, DWORD disposition, int* index) {
  *index = FreeSlot();
  if (*index < 0) return FailWith(name, ERROR_TOO_MANY_OPEN_FILES);
  if (uint16_t e = RefuseChangedName(name)) return e;
  HANDLE file = CreateFileW(Wide(name), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailWith(name, GetLastError());
  if (IsDirectory(file)) {
    CloseHandle(file);
    return FailWith(name, ERROR_ACCESS_DENIED);
  }
  handles[*index] = Handle();
  handles[*index].file = file;
  handles[*index].name = name;
  return 0;
}

// Gives a slot back after a failure that came once the file was open.
uint16_t Abandon(int index, uint16_t dos, const std::string& reason) {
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

uint16_t FileOpen(const std::string& utf8_name, uint16_t* handle) {
  *handle = 0;
  const std::u16string name = Utf8ToUtf16(utf8_name);
  int index;
  if (uint16_t e = OpenInto(name, GENERIC_READ, OPEN_EXISTING, &index)) return e;
  *handle = static_cast<uint16_t>(kFirstHandle + index);
  held.Hold(IdentityOf(handles[index].file), platform::Holder::kInputFile, *handle);
  return 0;
}

// The file is opened without truncation and emptied only once it is known
// not to be a file that one of the program's handles holds, nor one of its
// standard streams (a device that holds nothing may be either): comparing the
// opened file itself, not a separate look-up of the name, leaves no moment
// in which the name could come to mean another file.
uint16_t FileCreate(const std::string& utf8_name, uint16_t* handle) {
  *handle = 0;
  const std::u16string name = Utf8ToUtf16(utf8_name);
  int index;
  if (uint16_t e = OpenInto(name, GENERIC_WRITE, OPEN_ALWAYS, &index)) return e;
  Handle& h = handles[index];
  const FileIdentity id = IdentityOf(h.file);
  LookAtTheStandardStreams();
  if (const char* cause = held.Refusal(id)) {
    return Abandon(index, kDosAccessDenied, cause);
  }
  LARGE_INTEGER size;
  // Devices and pipes cannot be emptied, nor need to be; nor does an empty
  // file, such as one just created.
  if (GetFileType(h.file) == FILE_TYPE_DISK && GetFileSizeEx(h.file, &size) && size.QuadPart > 0 &&
      !SetEndOfFile(h.file)) {
    const DWORD code = GetLastError();
    return Abandon(index, DosErrorFromWindows(code), HostReason(code));
  }
  *handle = static_cast<uint16_t>(kFirstHandle + index);
  held.Hold(id, platform::Holder::kOutputFile, *handle);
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

namespace {

// The ring of a handle's writer: eight blocks.
constexpr size_t kWriterRing = 8 * size_t{kFileBlock};

// Writes all n bytes, or tells why not: a write that stores fewer is a
// full disk.
WriteFailure WriteWhole(HANDLE file, const uint8_t* data, size_t n) {
  DWORD moved = 0;
  if (!WriteFile(file, data, static_cast<DWORD>(n), &moved, nullptr)) {
    const DWORD code = GetLastError();
    return WriteFailure{DosErrorFromWindows(code), static_cast<int>(code)};
  }
  if (moved < n) return WriteFailure{DosErrorFromWindows(ERROR_DISK_FULL), ERROR_DISK_FULL};
  return WriteFailure{};
}

// The blocks of a handle that its writer writes, on the writer's thread.
WriteFailure WriteOnItsThread(void* context, const uint8_t* data, size_t n) {
  return WriteWhole(static_cast<HANDLE>(context), data, n);
}

// Takes a failure of a handle's writer onto the handle; with drain, once
// every block handed over is written.
void Settle(Handle& h, bool drain) {
  if (!h.writer || h.failure.dos != 0) return;
  h.failure = drain ? h.writer->Drain() : h.writer->Failure();
}

uint16_t Report(const Handle& h) { return FailWith(h.name, static_cast<DWORD>(h.failure.error)); }

}  // namespace

uint16_t FileWrite(uint16_t handle, const uint8_t* buffer, uint32_t count, uint32_t* written) {
  *written = 0;
  Handle* h = Lookup(handle);
  if (h == nullptr) return BadHandle(handle);
  Settle(*h, false);
  if (h->failure.dos != 0) return Report(*h);
  if (h->wrote && !h->writer && GetFileType(h->file) == FILE_TYPE_DISK) {
    h->writer = BlockWriter::Start(WriteOnItsThread, h->file, kWriterRing);
  }
  if (h->writer && count <= kWriterRing / 2) {
    h->writer->Hand(buffer, count);
    Activity();
    h->wrote = true;
    *written = count;
    return 0;
  }
  DWORD moved = 0;
  const BOOL ok = WriteFile(h->file, buffer, count, &moved, nullptr);
  const DWORD code = ok ? 0 : GetLastError();
  Activity();
  *written = moved;
  h->wrote = true;
  if (!ok) return FailWith(h->name, code);
  if (moved < count) return FailWith(h->name, ERROR_DISK_FULL);
  return 0;
}

uint16_t FileClose(uint16_t handle) {
  Handle* h = Lookup(handle);
  if (h == nullptr) return BadHandle(handle);
  Settle(*h, true);
  h->writer.reset();
  const WriteFailure failure = h->failure;
  const BOOL ok = CloseHandle(h->file);
  const DWORD code = ok ? 0 : GetLastError();
  std::u16string name = h->name;
  *h = Handle();
  held.Release(handle);
  if (failure.dos != 0) return FailWith(name, static_cast<DWORD>(failure.error));
  return ok ? 0 : FailWith(name, code);
}

namespace {

// The identity of the file that name reaches now, looked at through a
// handle that asks only to read its attributes, so that it neither waits
// nor changes anything; false when name reaches no file (*code: Windows' error).
bool IdentityOfName(const std::u16string& name, FileIdentity* id, DWORD* code) {
  if (uint16_t e = RefuseChangedName(name)) {
    *code = e == kDosPathNotFound ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME;
    return false;
  }
  HANDLE file = CreateFileW(Wide(name), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *code = GetLastError();
    return false;
  }
  *id = IdentityOf(file);
  CloseHandle(file);
  return true;
}

}  // namespace

uint16_t FileHoldForTheRun(const std::string& utf8_name, platform::Holder holder) {
  const std::u16string name = Utf8ToUtf16(utf8_name);
  FileIdentity id;
  DWORD code;
  if (!IdentityOfName(name, &id, &code)) return FailWith(name, code);
  held.Hold(id, holder);
  return 0;
}

uint16_t FileCheckOutput(const std::string& utf8_name) {
  const std::u16string name = Utf8ToUtf16(utf8_name);
  if (uint16_t e = RefuseChangedName(name)) return e;
  FileIdentity id;
  DWORD code;
  if (!IdentityOfName(name, &id, &code)) return 0;
  LookAtTheStandardStreams();
  if (const char* cause = held.Refusal(id)) {
    return Fail(name, kDosAccessDenied, cause);
  }
  return 0;
}

std::string LastFileFailure() { return last_failure; }

void SetFileActivityHook(void (*hook)()) { activity_hook = hook; }

void FileFinishWrites() {
  for (Handle& h : handles) {
    if (h.open()) Settle(h, true);
  }
}

void ResetFilesForTest() {
  for (Handle& h : handles) {
    h.writer.reset();
    if (h.open()) CloseHandle(h.file);
    h = Handle();
  }
  held.Clear();
  last_failure.clear();
  activity_hook = nullptr;
}

}  // namespace host
