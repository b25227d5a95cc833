/*
 * Checks OutputNameFor on a table of names, passing the separators explicitly so that the POSIX
 * and the Windows rules are both tested on either platform. The cases cover dots that end a name,
 * start it or belong to a folder.
 */
#include "batch/output_name.h"

#include <gtest/gtest.h>

namespace batch {
namespace {

TEST(OutputNameTest, TheLastPartsExtensionIsReplaced) {
  struct Case {
    const char* input;
    const char* separators;
    const char* output;
  };
  for (const Case& c : {
           Case{"notes.txt", "/", "notes.pps"},
           Case{"notes", "/", "notes.pps"},
           Case{"notes.", "/", "notes.pps"},
           Case{"a.b.c", "/", "a.b.pps"},
           Case{".profile", "/", ".profile.pps"},
           Case{"dir.d/notes", "/", "dir.d/notes.pps"},
           Case{"dir.d/.hidden", "/", "dir.d/.hidden.pps"},
           Case{"dir/a.txt", "/", "dir/a.pps"},
           Case{"dir\\a", "/", "dir\\a.pps"},         // a backslash is a character on POSIX
           Case{"dir.d\\a", "/\\:", "dir.d\\a.pps"},  // and a separator on Windows
           Case{"C:a", "/\\:", "C:a.pps"},
       }) {
    EXPECT_EQ(OutputNameFor(c.input, ".pps", c.separators), c.output) << c.input;
  }
  // An empty extension takes the old one away together with its dot, using the platform's default
  // separators.
  EXPECT_EQ(OutputNameFor("notes.txt", ""), "notes");
}

}  // namespace
}  // namespace batch
