/*
 * Runs both name rules over tables of names and expected answers. The second rule gets a fake set
 * of folders, so the results do not depend on the machine's disk. A failing row prints its name
 * narrowed to char, which loses nothing as the names are ASCII.
 */
#include "platform/windows/file_names.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// `...` is refused because it is neither `.` nor `..` and still ends in a dot. `in.txt:alt.` is
// one component, since a colon does not part them.
TEST(ReachesTheFileSystemAsTypedTest, RefusesAComponentThatEndsInADotOrABlank) {
  const struct {
    std::u16string_view name;
    bool as_typed;
  } kCases[] = {
      {u"trail", true},
      {u"trail.txt", true},
      {u".hidden", true},
      {u" lead", true},
      {u"a b.txt", true},
      {u".", true},
      {u"..", true},
      {u".\\in.txt", true},
      {u"..\\sub\\in.txt", true},
      {u"sub/../in.txt", true},
      {u"C:\\dir\\f", true},
      {u"dir\\", true},
      {u"\\\\server\\share\\f", true},
      {u"trail.", false},
      {u"trail ", false},
      {u"trail..", false},
      {u"trail. ", false},
      {u"...", false},
      {u"sub.\\in.txt", false},
      {u"sub /in.txt", false},
      {u"C:\\dir.\\f", false},
      {u"dir\\f.", false},
      {u"in.txt:alt.", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.as_typed, ReachesTheFileSystemAsTyped(c.name))
        << std::string(c.name.begin(), c.name.end());
  }
}

// The folders of a fake disk: sub, sub\deep (by either separator) and the
// folders above.
bool FakeFolder(std::u16string_view part) {
  // The match is on exact text, so each spelling that a row asks about is listed:
  // `sub\..\..\keep.txt` asks first about `sub` and then about `sub\..`.
  for (std::u16string_view folder :
       {u"sub", u"sub\\deep", u"sub/deep", u"C:\\sub", u"..", u"sub\\.."}) {
    if (part == folder) return true;
  }
  return false;
}

// `\\.\CONOUT$` passes because only separators stand before its dot, which leaves an empty part.
// `C:..` is a single component other than `..`, so is_folder is not asked.
TEST(DotsFollowFoldersTest, RefusesDotsAfterAFileOrAFolderThatDoesNotExist) {
  const struct {
    std::u16string_view name;
    bool follow;
  } kCases[] = {
      {u"keep.txt", true},
      {u".", true},
      {u"..", true},
      {u".\\keep.txt", true},
      {u"..\\keep.txt", true},
      {u"..\\..\\keep.txt", true},
      {u"\\..\\keep.txt", true},
      {u"C:..\\keep.txt", true},
      {u"C:\\sub\\..\\keep.txt", true},
      {u"sub\\..\\keep.txt", true},
      {u"sub/../keep.txt", true},
      {u"sub\\.\\keep.txt", true},
      {u"sub\\\\.", true},
      {u"sub\\deep\\..\\keep.txt", true},
      {u"sub\\..\\..\\keep.txt", true},
      {u"\\\\.\\CONOUT$", true},
      {u"\\\\?\\C:\\sub\\keep.txt", true},
      {u"keep.txt\\.", false},
      {u"keep.txt/.", false},
      {u"keep.txt\\..", false},
      {u"keep.txt\\..\\keep.txt", false},
      {u"nonexist\\..\\keep.txt", false},
      {u"nonexist/../keep.txt", false},
      {u"sub\\nonexist\\..\\..\\keep.txt", false},
      {u"sub\\keep.txt\\.\\", false},
      {u"C:\\nonexist\\..\\keep.txt", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.follow, DotsFollowFolders(c.name, FakeFolder))
        << std::string(c.name.begin(), c.name.end());
  }
}

}  // namespace
}  // namespace host
