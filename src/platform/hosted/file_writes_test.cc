#include "platform/hosted/file_writes.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace host {
namespace {

// A file that keeps what it gets, and on which thread each write came.
struct Recorder {
  std::mutex lock;
  std::vector<uint8_t> bytes;
  std::vector<bool> on_program_thread;
  std::thread::id program = std::this_thread::get_id();
  bool full = false;  // every write from now on fails as a full disk

  static WriteFailure Write(void* context, const uint8_t* data, size_t n) {
    Recorder& r = *static_cast<Recorder*>(context);
    std::lock_guard<std::mutex> hold(r.lock);
    r.on_program_thread.push_back(std::this_thread::get_id() == r.program);
    if (r.full) return WriteFailure{kDosDiskFull, 28};
    r.bytes.insert(r.bytes.end(), data, data + n);
    return WriteFailure{};
  }
};

std::vector<uint8_t> Bytes(size_t n, uint8_t value) { return std::vector<uint8_t>(n, value); }

// A disk file: its first block straight, the next ones on the writer's
// thread; a block too large for the ring straight again, after the ones
// handed over.  Anything else: every block straight.
TEST(FileWritesTest, TheWriterTakesADiskFilesBlocksFromItsSecondOn) {
  for (const bool disk_file : {true, false}) {
    Recorder r;
    FileWrites writes(Recorder::Write, &r, disk_file);
    std::vector<uint8_t> all;
    auto write = [&](const std::vector<uint8_t>& block) {
      EXPECT_EQ(writes.Write(block.data(), block.size()).dos, 0);
      all.insert(all.end(), block.begin(), block.end());
    };
    write(Bytes(kFileBlock, 1));
    write(Bytes(kFileBlock, 2));
    write(Bytes(kFileBlock, 3));
    write(Bytes(kWriterRing, 4));  // more than half the ring
    write(Bytes(100, 5));
    EXPECT_EQ(writes.Close().dos, 0);
    EXPECT_EQ(r.bytes, all) << disk_file;
    ASSERT_FALSE(r.on_program_thread.empty());
    EXPECT_TRUE(r.on_program_thread.front()) << "the first block";
    bool any_on_the_writer = false;
    for (bool own : r.on_program_thread) any_on_the_writer |= !own;
    EXPECT_EQ(any_on_the_writer, disk_file);
  }
}

// A failure on the writer's thread is told by a later write and by the
// close, and every write after it fails the same way.
TEST(FileWritesTest, AFailureOnTheWriterIsToldByTheNextWriteAndTheClose) {
  Recorder r;
  FileWrites writes(Recorder::Write, &r, true);
  const std::vector<uint8_t> block = Bytes(kFileBlock, 7);
  ASSERT_EQ(writes.Write(block.data(), block.size()).dos, 0);
  {
    std::lock_guard<std::mutex> hold(r.lock);
    r.full = true;
  }
  ASSERT_EQ(writes.Write(block.data(), block.size()).dos, 0);  // handed over
  EXPECT_EQ(writes.Settle(true).dos, kDosDiskFull);
  EXPECT_EQ(writes.Write(block.data(), block.size()).dos, kDosDiskFull);
  EXPECT_EQ(writes.Close().dos, kDosDiskFull);
  EXPECT_EQ(r.bytes, block);
}

}  // namespace
}  // namespace host
