/*
 * Both checks walk a name one component at a time and stop at the first that breaks their rule.
 * The first goes by the text alone; the second also asks the caller's is_folder, its one way to
 * the disk.
 */
#include "platform/windows/file_names.h"

namespace host {

bool ReachesTheFileSystemAsTyped(std::u16string_view name) {
  size_t start = 0;
  // The bound is <= so that a name ending in a separator, or an empty one, gives a last empty
  // component, which passes.
  while (start <= name.size()) {
    size_t end = name.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = name.size();
    const std::u16string_view component = name.substr(start, end - start);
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
      // Steps back over a run of separators: in `sub\\.` start is 5 and last is 2, so is_folder
      // gets `sub`.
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

}  // namespace host
