/*
 * Writes new contents to a temporary file in the target's folder and moves it into place only once
 * it is complete, so that the old file stays until then. InspectTarget comes first and settles
 * whether the target can be written and whether Open makes a temporary file or opens the target
 * itself. Commit or Abandon then ends what Open began. The temporary's name is shared with the
 * control handler's thread, which deletes the file through RemovePendingTemporary.
 */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <atomic>

#include "platform/hosted/host_errors.h"
#include "platform/hosted/replace_file.h"
#include "platform/pc.h"
#include "platform/windows/file_names.h"
#include "platform/windows/wide_text.h"

namespace host {
namespace {

// The temporary file being written, for the console's control handler,
// which runs on a thread of its own: published once its name is complete.
wchar_t g_pending[32768];
std::atomic<bool> g_has_pending{false};

const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

std::string Reason(DWORD code) { return HostReason(code); }

// The separator stays with the folder, so that a name can be appended directly: "C:\out\a.sql"
// gives "C:\out\", "C:a.sql" gives "C:", and a bare name gives an empty string.
std::u16string FolderOf(const std::u16string& name) {
  const size_t slash = name.find_last_of(u"/\\:");
  return slash == std::u16string::npos ? u"" : name.substr(0, slash + 1);
}

std::u16string TemporaryName(const std::u16string& final, unsigned attempt) {
  const std::u16string folder = FolderOf(final);
  std::u16string base = final.substr(folder.size());
  // With the leading dot and the 11 characters of the tag, the name has at most 212 characters,
  // within the 255 that NTFS allows.
  if (base.size() > 200) base.resize(200);
  // Within one tick the attempts still give different names: the largest product, 99 * 40503 =
  // 4009797, fits in the 24 bits kept.
  const unsigned long mix =
      (GetTickCount() * 2654435761u) ^ (GetCurrentProcessId() << 12) ^ (attempt * 40503u);
  char tag[32];
  snprintf(tag, sizeof tag, ".%06lx.tmp", mix & 0xFFFFFF);
  return folder + u"." + base + Utf8ToUtf16(tag);
}

}  // namespace

uint16_t FileReplacement::InspectTarget(const std::string& target) {
  const std::u16string name = Utf8ToUtf16(target);
  // The console and the devices that are no file are refused before
  // anything is opened; NUL is written directly, in whatever folder it is
  // named.
  const DeviceKind device = DeviceNamed(name);
  if (const char* cause = DeviceRefusal(device, true)) return Fail(kDosAccessDenied, cause);
  if (device == DeviceKind::kNull) {
    final_ = Utf16ToUtf8(NameToOpen(name));
    kind_ = TargetKind::kOther;
    return 0;
  }
  // Backup semantics let a directory be opened too, so that the attribute test below can refuse
  // it.
  HANDLE file = CreateFileW(Wide(name), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // A target that does not exist yet is accepted; a missing folder gives another code and is
    // refused.
    if (code == ERROR_FILE_NOT_FOUND) return 0;
    return Fail(DosErrorOfHostCode(code), Reason(code));
  }
  const DWORD type = GetFileType(file);
  BY_HANDLE_FILE_INFORMATION info;
  const bool disk = type == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (disk && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Fail(kDosAccessDenied, Reason(ERROR_ACCESS_DENIED));
  }
  // A read-only file is not replaced, though its folder would let a new
  // file take its place.
  if (disk && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return Fail(kDosAccessDenied, Reason(ERROR_ACCESS_DENIED));
  }
  kind_ = disk ? TargetKind::kRegular : TargetKind::kOther;
  return 0;
}

uint16_t FileReplacement::Open() {
  const std::u16string final = Utf8ToUtf16(final_);
  if (kind_ == TargetKind::kOther) {
    HANDLE file = CreateFileW(Wide(final), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      return Fail(DosErrorOfHostCode(code), Reason(code));
    }
    descriptor_ = reinterpret_cast<intptr_t>(file);
    return 0;
  }
  for (unsigned attempt = 0; attempt < 100; attempt++) {
    const std::u16string name = TemporaryName(final, attempt);
    // Leaves room for the terminating zero, which is copied with the name: 32767 characters fit,
    // 32768 do not.
    if (name.size() >= sizeof g_pending / sizeof g_pending[0]) {
      return Fail(kDosPathNotFound, Reason(ERROR_FILENAME_EXCED_RANGE));
    }
    // FILE_SHARE_DELETE, so that the control handler can remove it while
    // it is still open.
    HANDLE file = CreateFileW(Wide(name), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      // CREATE_NEW opens no existing file, so a name already taken costs one attempt and nothing
      // else.
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
      return Fail(DosErrorOfHostCode(code),
                  "cannot create a temporary file in its folder: " + Reason(code));
    }
    // The flag is down while the name changes, so that the handler's thread does not find it
    // raised over a half-copied name.
    g_has_pending = false;
    memcpy(g_pending, name.c_str(), (name.size() + 1) * sizeof(char16_t));
    g_has_pending = true;
    temporary_ = Utf16ToUtf8(name);
    descriptor_ = reinterpret_cast<intptr_t>(file);
    return 0;
  }
  return Fail(kDosAccessDenied, "cannot find a free name for a temporary file in its folder");
}

void FileReplacement::CloseDescriptor() {
  if (descriptor_ != -1) CloseHandle(reinterpret_cast<HANDLE>(descriptor_));
  descriptor_ = -1;
}

uint16_t FileReplacement::Commit() {
  if (descriptor_ == -1) return Fail(kDosInvalidHandle, Reason(ERROR_INVALID_HANDLE));
  HANDLE file = reinterpret_cast<HANDLE>(descriptor_);
  // Cleared before the close, so that Abandon, called when the close fails, does not close the
  // same handle again.
  descriptor_ = -1;
  if (!CloseHandle(file)) {
    const DWORD code = GetLastError();
    Abandon();
    return Fail(DosErrorOfHostCode(code), Reason(code));
  }
  // A target opened directly has no temporary file: its bytes are already written.
  if (temporary_.empty()) return 0;
  const std::u16string temporary = Utf8ToUtf16(temporary_);
  const std::u16string final = Utf8ToUtf16(final_);
  // A file replaced keeps its attributes and its security; a new one gets
  // the folder's.
  BOOL moved = kind_ == TargetKind::kRegular &&
               ::ReplaceFileW(Wide(final), Wide(temporary), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
  // Serves a new file, and also an existing one that ReplaceFileW could not replace.
  if (!moved) moved = MoveFileExW(Wide(temporary), Wide(final), MOVEFILE_REPLACE_EXISTING);
  if (!moved) {
    // Read before Abandon, whose own calls can overwrite the last error.
    const DWORD code = GetLastError();
    Abandon();
    return Fail(DosErrorOfHostCode(code), Reason(code));
  }
  g_has_pending = false;
  temporary_.clear();
  return 0;
}

// Does nothing after a successful Commit or a second time, since both leave no descriptor and no
// temporary name.
void FileReplacement::Abandon() {
  CloseDescriptor();
  if (temporary_.empty()) return;
  g_has_pending = false;
  DeleteFileW(Wide(Utf8ToUtf16(temporary_)));
  temporary_.clear();
}

void RemovePendingTemporary() {
  if (g_has_pending) DeleteFileW(g_pending);
}

}  // namespace host
