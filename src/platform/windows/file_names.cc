#include "platform/windows/file_names.h"

namespace host {

bool ReachesTheFileSystemAsTyped(std::u16string_view name) {
  size_t start = 0;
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

}  // namespace host
