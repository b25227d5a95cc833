#include "platform/hosted/growing_storage.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/held_files.h"

namespace host {
namespace {

using platform::FileKind;
using platform::HeldFile;
using platform::HeldFiles;
using platform::Holder;

// A file as a host would identify it; files 0 are none (a pipe with no
// identity).  Its key puts several files in one list, as a host's may.
struct FakeId {
  FileKind kind = FileKind::kStore;
  int file = 0;
  bool Same(const FakeId& other) const { return file == other.file && file != 0; }
  uint64_t Key() const { return static_cast<uint64_t>(file % 3); }
};

constexpr int kFiles = 12;
constexpr uint16_t kHandles[] = {0, 5, 6, 7};

using Indexed = HeldFiles<FakeId, GrowingStorage<HeldFile<FakeId>>>;
using Walked = HeldFiles<FakeId, platform::FixedStorage<HeldFile<FakeId>, 4096>>;

std::string Cause(const char* cause) { return cause != nullptr ? cause : "(may be created)"; }

// The index answers as a walk over every entry does, whatever is held,
// released and looked at again, in any order: the same refusal, naming the
// same holder, for every file.
TEST(GrowingStorageTest, RefusesWhatAWalkOfTheTableRefuses) {
  uint32_t seed = 1996;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  for (int run = 0; run < 40; run++) {
    Indexed indexed;
    Walked walked;
    for (int step = 0; step < 300; step++) {
      const FakeId id{next(8) == 0 ? FileKind::kTerminal : FileKind::kStore,
                      static_cast<int>(next(kFiles))};
      const auto holder = static_cast<Holder>(next(platform::kHolders));
      const uint16_t handle = kHandles[next(4)];
      switch (next(4)) {
        case 0:
        case 1:
          indexed.Hold(id, holder, handle);
          walked.Hold(id, holder, handle);
          break;
        case 2:
          indexed.Release(handle);
          walked.Release(handle);
          break;
        case 3: {
          const Holder stream = platform::kStandardStreams[next(3)];
          indexed.HoldStandardStream(stream, id);
          walked.HoldStandardStream(stream, id);
          break;
        }
      }
      for (int file = 0; file < kFiles; file++) {
        for (const FileKind kind : {FileKind::kStore, FileKind::kTerminal}) {
          const FakeId output{kind, file};
          ASSERT_EQ(Cause(indexed.Refusal(output)), Cause(walked.Refusal(output)))
              << "run " << run << ", step " << step << ", file " << file;
        }
      }
    }
  }
}

// A run of many files: each input held for the run, opened on a handle,
// its output checked, created, written and held once closed: the handles'
// entries go as they close, and every input and output stays refused.
TEST(GrowingStorageTest, ARunOfManyFilesKeepsWhatItHolds) {
  constexpr int kRun = 20000;
  Indexed table;
  for (int f = 1; f <= kRun; f++) table.Hold({FileKind::kStore, f}, Holder::kRunInput);
  for (int f = 1; f <= kRun; f++) {
    const FakeId input{FileKind::kStore, f};
    const FakeId output{FileKind::kStore, kRun + f};
    table.Hold(input, Holder::kInputFile, 5);
    ASSERT_EQ(Cause(table.Refusal(input)), "the output is the input file");
    ASSERT_EQ(Cause(table.Refusal(output)), Cause(nullptr));
    table.Hold(output, Holder::kOutputFile, 6);
    ASSERT_EQ(Cause(table.Refusal(output)), "the output is already being written");
    table.Release(6);
    table.Release(5);
    table.Hold(output, Holder::kRunOutput);
  }
  for (int f = 1; f <= kRun; f += 997) {
    EXPECT_EQ(Cause(table.Refusal({FileKind::kStore, f})), "the output is one of the run's inputs");
    EXPECT_EQ(Cause(table.Refusal({FileKind::kStore, kRun + f})),
              "the output is already written by this run");
  }
}

}  // namespace
}  // namespace host
