#include "platform/windows/file_names.h"

#include <gtest/gtest.h>

namespace host {
namespace {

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

}  // namespace
}  // namespace host
