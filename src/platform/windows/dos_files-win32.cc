#include <string.h>
#include <windows.h>

#include <memory>

#include "platform/held_files.h"
#include "platform/hosted/dos_files.h"
#include "platform/hosted/file_failure.h"
#include "platform/hosted/file_writes.h"
#include "platform/hosted/growing_storage.h"
#include "platform/hosted/host_errors.h"
#include "platform/hosted/replace_file.h"
#include "platform/hosted/replacing_output.h"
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
  // A standard stream taken as a handle: its HANDLE stays open (and may be
  // none, when Windows gives the program none).
  bool standard = false;
  bool open() const { return file != INVALID_HANDLE_VALUE || standard; }
  // How its writes reach the file (file_writes.h).
  FileWrites writes;
  // An output that takes the place of its name when it is closed complete
  // (FileCreateReplacing); it owns the HANDLE.
  std::unique_ptr<FileReplacement> replacement;
};

platform::HeldFiles<FileIdentity, GrowingStorage<platform::HeldFile<FileIdentity>>> held;

Handle handles[kMaxHandles];
FileFailure failure_kept;
void (*activity_hook)() = nullptr;

const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

uint16_t Fail(const std::u16string& name, uint16_t dos, const std::string& reason) {
  return failure_kept.Keep(Utf16ToUtf8(name), dos, reason);
}

// An output refused because the program holds its file.
uint16_t Refuse(const std::u16string& name, const char* cause, platform::Holder by) {
  return failure_kept.KeepRefusal(Utf16ToUtf8(name), cause, by);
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

// A name that Windows takes for the console or for a device that is no
// file (a serial line, a printer) is refused before anything is opened:
// opening it would read the keys, write on the screen or take the line.
uint16_t RefuseDevice(const std::u16string& name, bool output) {
  const char* cause = DeviceRefusal(DeviceNamed(name), output);
  return cause == nullptr ? 0 : Fail(name, kDosAccessDenied, cause);
}

// Gives a slot back after a failure that came once the file was open.
uint16_t Abandon(int index, uint16_t dos, const std::string& reason) {
  Handle& h = handles[index];
  CloseHandle(h.file);
  std::u16string name = h.name;
  h = Handle();
  return Fail(name, dos, reason);
}

// Writes all n bytes to the HANDLE that context is, on the program's
// thread or on the writer's, or tells why not: a write that stores fewer
// is a full disk.
WriteFailure WriteWhole(void* context, const uint8_t* data, size_t n) {
  HANDLE file = static_cast<HANDLE>(context);
  DWORD moved = 0;
  if (!WriteFile(file, data, static_cast<DWORD>(n), &moved, nullptr)) {
    const DWORD code = GetLastError();
    return WriteFailure{DosErrorFromWindows(code), static_cast<int>(code)};
  }
  if (moved < n) return WriteFailure{DosErrorFromWindows(ERROR_DISK_FULL), ERROR_DISK_FULL};
  return WriteFailure{};
}

void Activity() {
  if (activity_hook != nullptr) activity_hook();
}

}  // namespace

uint16_t FileOpen(const std::string& utf8_name, uint16_t* handle) {
  *handle = 0;
  const std::u16string name = Utf8ToUtf16(utf8_name);
  if (uint16_t e = RefuseDevice(name, false)) return e;
  int index;
  if (uint16_t e = OpenInto(NameToOpen(name), GENERIC_READ, OPEN_EXISTING, &index)) return e;
  handles[index].name = name;
  // A write is Windows' to refuse.
  handles[index].writes = FileWrites(WriteWhole, handles[index].file, false);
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
  if (uint16_t e = RefuseDevice(name, true)) return e;
  int index;
  if (uint16_t e = OpenInto(NameToOpen(name), GENERIC_WRITE, OPEN_ALWAYS, &index)) return e;
  Handle& h = handles[index];
  h.name = name;
  const FileIdentity id = IdentityOf(h.file);
  LookAtTheStandardStreams();
  platform::Holder by;
  if (const char* cause = held.Refusal(id, &by)) {
    Abandon(index, kDosAccessDenied, cause);
    return Refuse(name, cause, by);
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
  h.writes = FileWrites(WriteWhole, h.file, GetFileType(h.file) == FILE_TYPE_DISK);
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

uint16_t Report(const std::u16string& name, const WriteFailure& failure) {
  return FailWith(name, static_cast<DWORD>(failure.error));
}

}  // namespace

uint16_t FileWrite(uint16_t handle, const uint8_t* buffer, uint32_t count, uint32_t* written) {
  *written = 0;
  Handle* h = Lookup(handle);
  if (h == nullptr) return BadHandle(handle);
  const WriteFailure failure = h->writes.Write(buffer, count);
  Activity();
  if (failure.dos != 0) return Report(h->name, failure);
  *written = count;
  return 0;
}

namespace {

// Closes a handle, keeping what was written with keep: a replacing output
// is put in place then, else its temporary file removed.  The HANDLE is
// closed and the handle freed even when that fails.
uint16_t CloseHandleKeeping(uint16_t handle, bool keep) {
  Handle* h = Lookup(handle);
  if (h == nullptr) return BadHandle(handle);
  const WriteFailure failure = h->writes.Close();
  std::u16string name = h->name;
  std::string reason;
  uint16_t put = 0;
  DWORD code = 0;
  if (h->replacement) {
    put = FinishReplacement(*h->replacement, keep && failure.dos == 0, &reason);
  } else if (!h->standard && !CloseHandle(h->file)) {
    code = GetLastError();
  }
  *h = Handle();
  held.Release(handle);
  if (failure.dos != 0) return Report(name, failure);
  if (put != 0) return Fail(name, put, reason);
  return code == 0 ? 0 : FailWith(name, code);
}

}  // namespace

uint16_t FileClose(uint16_t handle) { return CloseHandleKeeping(handle, true); }

uint16_t FileDiscard(uint16_t handle) { return CloseHandleKeeping(handle, false); }

uint16_t FileCreateReplacing(const std::string& utf8_name, uint16_t* handle) {
  *handle = 0;
  const std::u16string name = Utf8ToUtf16(utf8_name);
  const int index = FreeSlot();
  if (index < 0) return FailWith(name, ERROR_TOO_MANY_OPEN_FILES);
  auto replacement = std::make_unique<FileReplacement>();
  std::string reason;
  if (uint16_t e = StartReplacement(*replacement, utf8_name, &reason)) {
    return reason.empty() ? e : Fail(name, e, reason);
  }
  Handle& h = handles[index];
  h = Handle();
  h.file = reinterpret_cast<HANDLE>(replacement->descriptor());
  h.name = name;
  h.writes = FileWrites(WriteWhole, h.file, GetFileType(h.file) == FILE_TYPE_DISK);
  h.replacement = std::move(replacement);
  *handle = static_cast<uint16_t>(kFirstHandle + index);
  held.Hold(IdentityOf(h.file), platform::Holder::kOutputFile, *handle);
  return 0;
}

uint16_t FileTakeStandardStream(platform::Holder stream, uint16_t* handle) {
  *handle = 0;
  const bool output = stream == platform::Holder::kStandardOutput;
  const std::u16string name = output ? u"standard output" : u"standard input";
  const int index = FreeSlot();
  if (index < 0) return FailWith(name, ERROR_TOO_MANY_OPEN_FILES);
  HANDLE file = GetStdHandle(output ? STD_OUTPUT_HANDLE : STD_INPUT_HANDLE);
  const bool none = file == INVALID_HANDLE_VALUE || file == nullptr;
  if (output && !none) {
    LookAtTheStandardStreams();
    platform::Holder by;
    if (const char* cause = held.StandardOutputRefusal(IdentityOf(file), &by)) {
      return Refuse(name, cause, by);
    }
  }
  Handle& h = handles[index];
  h = Handle();
  h.file = none ? nullptr : file;
  h.name = name;
  h.standard = true;
  h.writes = FileWrites(WriteWhole, h.file, output && !none && GetFileType(file) == FILE_TYPE_DISK);
  *handle = static_cast<uint16_t>(kFirstHandle + index);
  return 0;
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
  // A device is never held: the console and the others are refused when
  // they are opened, NUL keeps nothing.
  if (DeviceNamed(name) != DeviceKind::kNone) return 0;
  FileIdentity id;
  DWORD code;
  if (!IdentityOfName(name, &id, &code)) return FailWith(name, code);
  held.Hold(id, holder);
  return 0;
}

uint16_t FileCheckOutput(const std::string& utf8_name) {
  const std::u16string name = Utf8ToUtf16(utf8_name);
  if (uint16_t e = RefuseDevice(name, true)) return e;
  // NUL keeps nothing: it may be the output whatever holds it.
  if (DeviceNamed(name) == DeviceKind::kNull) return 0;
  if (uint16_t e = RefuseChangedName(name)) return e;
  FileIdentity id;
  DWORD code;
  if (!IdentityOfName(name, &id, &code)) return 0;
  LookAtTheStandardStreams();
  platform::Holder by;
  if (const char* cause = held.Refusal(id, &by)) return Refuse(name, cause, by);
  return 0;
}

std::string LastFileFailure() { return failure_kept.line(); }
std::string LastFileFailureReason() { return failure_kept.reason(); }
bool LastRefusalHolder(platform::Holder* holder) { return failure_kept.Refused(holder); }

void SetFileActivityHook(void (*hook)()) { activity_hook = hook; }

void FileFinishWrites() {
  for (Handle& h : handles) {
    if (h.open()) h.writes.Settle(true);
  }
}

void ResetFilesForTest() {
  for (Handle& h : handles) {
    h.writes.Close();
    if (h.replacement) {
      h.replacement->Abandon();
    } else if (h.open() && !h.standard) {
      CloseHandle(h.file);
    }
    h = Handle();
  }
  held.Clear();
  failure_kept.Clear();
  activity_hook = nullptr;
}

}  // namespace host
