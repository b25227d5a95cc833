/*
 * Exercises the held-files table with made-up identities, so no real file is opened. One
 * table-driven test fills a fresh table, releases some handles and then compares the refusal text
 * for one output. Two further tests keep a single table through several steps, where the order of
 * calls matters: one replaces a standard stream, the other fills a small table and frees a place.
 */
#include "platform/held_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// A file as a host would identify it: a number, and what it holds.
struct FakeId {
  FileKind kind = FileKind::kStore;
  int file = 0;
  // The kind takes no part in the comparison. File 0 equals nothing, not even itself, so an entry
  // with that number takes a place in the table but never causes a refusal.
  bool Same(const FakeId& other) const { return file == other.file && file != 0; }
};

constexpr FakeId kInput{FileKind::kStore, 1};
constexpr FakeId kOther{FileKind::kStore, 2};
constexpr FakeId kTerminal{FileKind::kTerminal, 3};
constexpr FakeId kNull{FileKind::kKeepsNothing, 4};
constexpr FakeId kUnknown{FileKind::kStore, 0};  // a pipe the host cannot identify

using Table = HeldFiles<FakeId, FixedStorage<HeldFile<FakeId>, 8>>;

struct Held {
  FakeId id;
  Holder holder;
  uint16_t handle;
};

struct Case {
  const char* what;
  // Held in this order, which must not decide the cause: Refusal goes through the Holder values
  // from 0 up. With kStandardInput (5) held first and kInputFile (0) second, the input file is
  // still the one named.
  std::vector<Held> held;
  // Released after everything is held. In {5, 0} the 5 drops the input handle's entry, while 0
  // stands for no handle and must leave the run's input, itself stored with handle 0, in place.
  std::vector<uint16_t> released;
  FakeId output;
  const char* cause;  // null: the output may be created
};

TEST(HeldFilesTest, RefusesAnOutputThatIsAHeldFileAndSaysWhatHoldsIt) {
  const Case kCases[] = {
      {"nothing held", {}, {}, kInput, nullptr},
      {"the input", {{kInput, Holder::kInputFile, 5}}, {}, kInput, "the output is the input file"},
      {"another file", {{kInput, Holder::kInputFile, 5}}, {}, kOther, nullptr},
      {"a file being written",
       {{kOther, Holder::kOutputFile, 6}},
       {},
       kOther,
       "the output is already being written"},
      {"an input of the run",
       {{kOther, Holder::kRunInput, 0}},
       {},
       kOther,
       "the output is one of the run's inputs"},
      {"the input once closed", {{kInput, Holder::kInputFile, 5}}, {5}, kInput, nullptr},
      {"a run's input stays when a handle closes",
       {{kInput, Holder::kRunInput, 0}, {kInput, Holder::kInputFile, 5}},
       {5, 0},
       kInput,
       "the output is one of the run's inputs"},
      {"standard output",
       {{kOther, Holder::kStandardOutput, 0}},
       {},
       kOther,
       "the output is the program's own standard output"},
      {"standard input",
       {{kOther, Holder::kStandardInput, 0}},
       {},
       kOther,
       "the output is the program's own standard input"},
      {"standard error that is a file",
       {{kOther, Holder::kStandardError, 0}},
       {},
       kOther,
       "the output is the program's own standard error"},
      {"a handle is named before a standard stream",
       {{kInput, Holder::kStandardInput, 0}, {kInput, Holder::kInputFile, 5}},
       {},
       kInput,
       "the output is the input file"},
      {"standard output before standard input",
       {{kOther, Holder::kStandardInput, 0}, {kOther, Holder::kStandardOutput, 0}},
       {},
       kOther,
       "the output is the program's own standard output"},
      {"the terminal that shows the screen",
       {{kTerminal, Holder::kStandardOutput, 0}},
       {},
       kTerminal,
       "the output is the program's own standard output"},
      {"a terminal that is only standard error",
       {{kTerminal, Holder::kStandardError, 0}},
       {},
       kTerminal,
       nullptr},
      {"a device that keeps nothing, held by everything",
       {{kNull, Holder::kInputFile, 5}, {kNull, Holder::kStandardOutput, 0}},
       {},
       kNull,
       nullptr},
      {"a file the host cannot identify",
       {{kUnknown, Holder::kStandardInput, 0}},
       {},
       kUnknown,
       nullptr},
  };
  for (const Case& c : kCases) {
    Table table;
    // Hold also returns true for what it chooses not to store, such as kNull, so this asserts only
    // that the table had room.
    for (const Held& h : c.held) ASSERT_TRUE(table.Hold(h.id, h.holder, h.handle)) << c.what;
    for (uint16_t handle : c.released) table.Release(handle);
    const char* cause = table.Refusal(c.output);
    // A std::string cannot be made from a null pointer, so null becomes a readable text on both
    // sides.
    EXPECT_EQ(std::string(c.cause ? c.cause : "(may be created)"),
              std::string(cause ? cause : "(may be created)"))
        << c.what;
  }
}

TEST(HeldFilesTest, AStandardStreamLookedAtAgainReplacesWhatItWas) {
  Table table;
  table.HoldStandardStream(Holder::kStandardOutput, kInput);
  table.HoldStandardStream(Holder::kStandardOutput, kOther);
  EXPECT_EQ(nullptr, table.Refusal(kInput));
  EXPECT_NE(nullptr, table.Refusal(kOther));
  // kNull itself is not stored, but the entry for kOther is removed before that is decided, so
  // standard output now blocks nothing.
  table.HoldStandardStream(Holder::kStandardOutput, kNull);
  EXPECT_EQ(nullptr, table.Refusal(kOther));
}

TEST(HeldFilesTest, AFullTableSaysSoAndAFreedPlaceIsUsedAgain) {
  // Two places, so that the third store is the one turned away.
  HeldFiles<FakeId, FixedStorage<HeldFile<FakeId>, 2>> table;
  EXPECT_TRUE(table.Hold({FileKind::kStore, 1}, Holder::kInputFile, 5));
  EXPECT_TRUE(table.Hold({FileKind::kStore, 2}, Holder::kInputFile, 6));
  EXPECT_FALSE(table.Hold({FileKind::kStore, 3}, Holder::kInputFile, 7));
  EXPECT_TRUE(table.Hold(kNull, Holder::kInputFile, 7)) << "nothing to hold, no place needed";
  // Removing file 1 at index 0 moves file 2 there from index 1, and file 3 then takes index 1. The
  // last three checks show that the move lost neither.
  table.Release(5);
  EXPECT_TRUE(table.Hold({FileKind::kStore, 3}, Holder::kInputFile, 7));
  EXPECT_EQ(nullptr, table.Refusal({FileKind::kStore, 1}));
  EXPECT_NE(nullptr, table.Refusal({FileKind::kStore, 2}));
  EXPECT_NE(nullptr, table.Refusal({FileKind::kStore, 3}));
}

}  // namespace
}  // namespace platform
