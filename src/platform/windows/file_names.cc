/*
 * Judges names by their text alone and opens nothing; only DotsFollowFolders can learn about the
 * disk, through the callback its caller gives it. Two walks split a name at either separator and
 * stop at the first component that breaks their rule. DeviceNamed narrows a name to the part that
 * could be a device, and DeviceOfBase matches that part against the reserved words. The resulting
 * kind decides whether NameToOpen swaps the name and which text DeviceRefusal gives. No state is
 * kept between calls.
 */
#include "platform/windows/file_names.h"

namespace host {

bool ReachesTheFileSystemAsTyped(std::u16string_view name) {
  size_t start = 0;
  // `<=` gives the empty part after a final separator its own pass: `dir\` has size 4, so start
  // goes 0, 4, then 5, which ends the loop.
  while (start <= name.size()) {
    size_t end = name.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = name.size();
    const std::u16string_view component = name.substr(start, end - start);
    // The empty check comes first because back() needs a character. `...` matches neither
    // exemption, so its last dot refuses it.
    if (!component.empty() && component != u"." && component != u".." &&
        (component.back() == u'.' || component.back() == u' ')) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

namespace {

bool IsDrive(std::u16string_view part) {
  return part.size() == 2 && part[1] == u':' &&
         ((part[0] >= u'A' && part[0] <= u'Z') || (part[0] >= u'a' && part[0] <= u'z'));
}

}  // namespace

bool DotsFollowFolders(std::u16string_view name, bool (*is_folder)(std::u16string_view part)) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = name.size();
    const std::u16string_view component = name.substr(start, end - start);
    if (component == u"." || component == u"..") {
      // Steps back over a whole run of separators: in `sub\\.` start is 5 and last is 2, so part
      // is `sub`. At start 0 nothing comes before, and start - 1 would wrap round.
      const size_t last = name.find_last_not_of(u"\\/", start == 0 ? 0 : start - 1);
      const std::u16string_view part = start == 0 || last == std::u16string_view::npos
                                           ? std::u16string_view()
                                           : name.substr(0, last + 1);
      if (!part.empty() && !IsDrive(part) && !is_folder(part)) return false;
    }
    start = end + 1;
  }
  return true;
}

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Only a is folded, so upper must be given in capitals already; letters outside a-z have to match
// exactly.
bool SameLetters(std::u16string_view a, std::u16string_view upper) {
  if (a.size() != upper.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    if (Upper(a[i]) != upper[i]) return false;
  }
  return true;
}

// The device that a part of a name (no extension, no blanks after it) is.
// The Windows documentation reserves COM0 and LPT0 beside COM1-COM9 and
// LPT1-LPT9, and takes the superscript digits ¹ ² ³ for digits there.
DeviceKind DeviceOfBase(std::u16string_view base) {
  for (std::u16string_view console : {u"CON", u"CONIN$", u"CONOUT$"}) {
    if (SameLetters(base, console)) return DeviceKind::kConsole;
  }
  if (SameLetters(base, u"NUL")) return DeviceKind::kNull;
  if (SameLetters(base, u"AUX") || SameLetters(base, u"PRN")) return DeviceKind::kOther;
  // The exact length keeps `com` and `com10` out and makes base[3] valid.
  if (base.size() == 4 &&
      (SameLetters(base.substr(0, 3), u"COM") || SameLetters(base.substr(0, 3), u"LPT"))) {
    const char16_t digit = base[3];
    if ((digit >= u'0' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' ||
        digit == u'\u00B3') {
      return DeviceKind::kOther;
    }
  }
  return DeviceKind::kNone;
}

}  // namespace

DeviceKind DeviceNamed(std::u16string_view name) {
  if (name.size() >= 4 && IsSeparator(name[0]) && IsSeparator(name[1]) && name[2] == u'.' &&
      IsSeparator(name[3])) {
    // No extension or blank is cut here, so `\\.\con.txt` is not the console though `con.txt` is.
    const std::u16string_view device = name.substr(4);
    if (device.find_first_of(u"\\/") != std::u16string_view::npos) return DeviceKind::kNone;
    return DeviceOfBase(device);
  }
  // \\?\ and \??\ hand the rest to the file system as it is; \\server is
  // a share's.
  if (name.size() >= 2 && IsSeparator(name[0]) && (IsSeparator(name[1]) || name[1] == u'?')) {
    return DeviceKind::kNone;
  }
  size_t start = name.find_last_of(u"\\/");
  if (start != std::u16string_view::npos) {
    start++;
  } else if (name.size() >= 2 && name[1] == u':') {
    start = 2;  // C:con
  } else {
    start = 0;
  }
  std::u16string_view base = name.substr(start);
  // `lpt9 .txt` is cut to `lpt9 ` and then loses its blank. `.con` leaves an empty base, which is
  // no device.
  base = base.substr(0, base.find_first_of(u".:"));
  while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
  return DeviceOfBase(base);
}

std::u16string NameToOpen(std::u16string_view name) {
  if (DeviceNamed(name) == DeviceKind::kNull) return u"\\\\.\\NUL";
  return std::u16string(name);
}

// The texts are literals, so the caller must not free them.
const char* DeviceRefusal(DeviceKind kind, bool output) {
  switch (kind) {
    case DeviceKind::kConsole:
      return output ? "the output is the console, one of the program's own streams"
                    : "the input is the console, one of the program's own streams";
    case DeviceKind::kOther:
      return output ? "the output is a device of the machine, not a file"
                    : "the input is a device of the machine, not a file";
    case DeviceKind::kNone:
    case DeviceKind::kNull:
      break;
  }
  return nullptr;
}

}  // namespace host
