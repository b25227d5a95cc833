/*
 * Checks the name rules through tables of names and expected answers, without touching a disk.
 * Each table runs in one loop that prints the name when an expectation fails, and EXPECT_EQ lets
 * the remaining rows run. The folder rule gets its knowledge of the disk from FakeFolder, so its
 * results do not depend on the machine. The last test covers the step after the device check,
 * where only a NUL name is exchanged for another.
 */
#include "platform/windows/file_names.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// The rows pair names that differ in one detail. `dir\` passes because its last component is
// empty, while `sub.\in.txt` fails at its first component although the last is fine. A colon does
// not part components, so `in.txt:alt.` is judged as one piece and its final dot refuses it.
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
  // The match is exact, in case and in separator, because the rule passes on the front of the name
  // as it was typed. `sub\..` has to be listed: for `sub\..\..\keep.txt` the first `..` asks about
  // `sub` and the second about `sub\..`.
  for (std::u16string_view folder :
       {u"sub", u"sub\\deep", u"sub/deep", u"C:\\sub", u"..", u"sub\\.."}) {
    if (part == folder) return true;
  }
  return false;
}

// `C:..\keep.txt` passes without a question, since its first component is `C:..` and not `..`.
// `\\.\CONOUT$` passes because only separators stand before its dot, which leaves an empty part.
// `sub\nonexist\..\..\keep.txt` fails at its first `..`, where the part is `sub\nonexist`.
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

TEST(DeviceNamedTest, JudgesANameByItsLastPartAsWindowsFindsADevice) {
  const struct {
    std::u16string_view name;
    DeviceKind kind;
  } kCases[] = {
      {u"CON", DeviceKind::kConsole},
      {u"con", DeviceKind::kConsole},
      {u"Con.txt", DeviceKind::kConsole},
      {u"CONIN$", DeviceKind::kConsole},
      {u"conout$", DeviceKind::kConsole},
      {u"sub\\con", DeviceKind::kConsole},
      {u"x:\\nonexistent\\CONOUT$.log", DeviceKind::kConsole},
      {u"C:con", DeviceKind::kConsole},
      {u"con.", DeviceKind::kConsole},
      {u"con ", DeviceKind::kConsole},
      {u"con .txt", DeviceKind::kConsole},
      {u"con:", DeviceKind::kConsole},
      {u"\\\\.\\CON", DeviceKind::kConsole},
      {u"\\\\.\\conout$", DeviceKind::kConsole},
      {u"NUL", DeviceKind::kNull},
      {u"nul.pps", DeviceKind::kNull},
      {u"NUL.tar.gz", DeviceKind::kNull},
      {u"sub/nul", DeviceKind::kNull},
      {u"nonexistent\\..\\Nul", DeviceKind::kNull},
      {u"\\\\.\\NUL", DeviceKind::kNull},
      {u"AUX", DeviceKind::kOther},
      {u"prn.txt", DeviceKind::kOther},
      {u"x:\\nonexistent\\aux.txt", DeviceKind::kOther},
      {u"com1", DeviceKind::kOther},
      {u"COM9.log", DeviceKind::kOther},
      {u"com0", DeviceKind::kOther},
      {u"LPT1", DeviceKind::kOther},
      {u"lpt9 .txt", DeviceKind::kOther},
      {u"COM\u00B9", DeviceKind::kOther},
      {u"lpt\u00B3.txt", DeviceKind::kOther},
      {u"\\\\.\\COM1", DeviceKind::kOther},
      {u"", DeviceKind::kNone},
      {u"in.txt", DeviceKind::kNone},
      {u"console", DeviceKind::kNone},
      {u"cons", DeviceKind::kNone},
      {u"co", DeviceKind::kNone},
      {u" con", DeviceKind::kNone},
      {u"_con", DeviceKind::kNone},
      {u"con_.txt", DeviceKind::kNone},
      {u"null", DeviceKind::kNone},
      {u"com10", DeviceKind::kNone},
      {u"com", DeviceKind::kNone},
      {u"coma", DeviceKind::kNone},
      {u"com\u00B4", DeviceKind::kNone},
      {u"lpt\u00B9\u00B9", DeviceKind::kNone},
      {u"con\\in.txt", DeviceKind::kNone},
      {u"nul\\", DeviceKind::kNone},
      {u".con", DeviceKind::kNone},
      {u"\\\\?\\C:\\sub\\con", DeviceKind::kNone},
      {u"\\??\\C:\\nul", DeviceKind::kNone},
      {u"\\\\server\\share\\nul", DeviceKind::kNone},
      {u"\\\\.\\pipe\\con", DeviceKind::kNone},
      {u"\\\\.\\con.txt", DeviceKind::kNone},
  };
  for (const auto& c : kCases) {
    // The casts make a failure print both kinds as plain numbers.
    EXPECT_EQ(static_cast<int>(c.kind), static_cast<int>(DeviceNamed(c.name)))
        << std::string(c.name.begin(), c.name.end());
  }
}

// The folder and the extension both vanish for NUL, so the missing folder cannot make the open
// fail. `null.txt` shows that a longer word is left alone, and `con` that another device keeps its
// name, since refusing it is left to DeviceRefusal.
TEST(DeviceNamedTest, NulIsOpenedAsTheNullDeviceWhateverTheFolder) {
  EXPECT_EQ(NameToOpen(u"x:\\nonexistent\\NUL.pps"), u"\\\\.\\NUL");
  EXPECT_EQ(NameToOpen(u"nul"), u"\\\\.\\NUL");
  EXPECT_EQ(NameToOpen(u"sub\\null.txt"), u"sub\\null.txt");
  EXPECT_EQ(NameToOpen(u"con"), u"con");
}

}  // namespace
}  // namespace host
