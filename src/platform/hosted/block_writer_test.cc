#include "platform/hosted/block_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace host {
namespace {

// A file that the writer's thread writes to: the bytes it got, in order,
// and how many writes; the write numbered fail_at (from 1) and every one
// after it fail.  slow makes each write take a while, so that a drain has
// something to wait for.
struct FakeFile {
  std::mutex lock;
  std::vector<uint8_t> bytes;
  int writes = 0;
  int fail_at = 0;
  bool slow = false;
  // With gated, the first write waits inside until the test opens the
  // gate; entered says that it has begun.
  bool gated = false;
  std::atomic<bool> entered{false}, open{false};

  static WriteFailure Write(void* context, const uint8_t* data, size_t n) {
    FakeFile& f = *static_cast<FakeFile*>(context);
    if (f.slow) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (f.gated) {
      f.entered = true;
      while (!f.open) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    std::lock_guard<std::mutex> hold(f.lock);
    f.writes++;
    if (f.fail_at != 0 && f.writes >= f.fail_at) return WriteFailure{101, 28};
    f.bytes.insert(f.bytes.end(), data, data + n);
    return WriteFailure{};
  }
  std::vector<uint8_t> Bytes() {
    std::lock_guard<std::mutex> hold(lock);
    return bytes;
  }
};

// Blocks of a size that does not divide the ring, each byte telling its
// place, so that a block copied wrongly across the ring's end shows.
std::vector<uint8_t> Block(size_t n, size_t from) {
  std::vector<uint8_t> block(n);
  for (size_t i = 0; i < n; i++) block[i] = static_cast<uint8_t>((from + i) * 7 + 1);
  return block;
}

TEST(BlockWriterTest, BlocksAcrossTheEndOfTheRingArriveWholeAndInOrder) {
  FakeFile file;
  constexpr size_t kRing = 64;
  std::vector<uint8_t> all;
  {
    auto writer = BlockWriter::Start(FakeFile::Write, &file, kRing, kRing / 2);
    ASSERT_NE(writer, nullptr);
    // 27 does not divide 64: the blocks start at every place of the ring,
    // and many are split by its end.
    for (size_t sent = 0; sent < 200 * 27; sent += 27) {
      const std::vector<uint8_t> block = Block(27, sent);
      writer->Hand(block.data(), block.size());
      all.insert(all.end(), block.begin(), block.end());
    }
    EXPECT_EQ(writer->Drain().dos, 0);
    EXPECT_EQ(file.Bytes(), all);
    // More after a drain, then the end without one: the destructor writes
    // them too.
    const std::vector<uint8_t> last = Block(kRing / 2, all.size());
    writer->Hand(last.data(), last.size());
    all.insert(all.end(), last.begin(), last.end());
  }
  EXPECT_EQ(file.Bytes(), all);
}

// The thread writes a block as soon as it is there, not once the ring is
// half full; the blocks that come while it writes go in its next write,
// all of them in one.
TEST(BlockWriterTest, TheFirstBlockIsWrittenAtOnceAndTheNextOnesTogether) {
  FakeFile file;
  file.gated = true;
  auto writer = BlockWriter::Start(FakeFile::Write, &file, 64, 16);
  ASSERT_NE(writer, nullptr);
  std::vector<uint8_t> all;
  auto hand = [&](size_t n) {
    const std::vector<uint8_t> block = Block(n, all.size());
    writer->Hand(block.data(), block.size());
    all.insert(all.end(), block.begin(), block.end());
  };
  hand(16);
  for (int i = 0; i < 20000 && !file.entered; i++) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  ASSERT_TRUE(file.entered) << "one block waited for more";
  hand(16);
  hand(16);
  file.open = true;
  EXPECT_EQ(writer->Drain().dos, 0);
  EXPECT_EQ(file.Bytes(), all);
  EXPECT_EQ(file.writes, 2) << "the blocks that came during a write were not written together";
}

TEST(BlockWriterTest, AFailedWriteSticksAndNothingAfterItIsWritten) {
  FakeFile file;
  file.fail_at = 2;
  auto writer = BlockWriter::Start(FakeFile::Write, &file, 64, 32);
  ASSERT_NE(writer, nullptr);
  std::vector<uint8_t> all;
  for (int i = 0; i < 10; i++) {
    const std::vector<uint8_t> block = Block(32, 32 * i);
    writer->Hand(block.data(), block.size());
    all.insert(all.end(), block.begin(), block.end());
  }
  const WriteFailure failure = writer->Drain();
  EXPECT_EQ(failure.dos, 101);
  EXPECT_EQ(failure.error, 28);
  // Told again, by Failure and by a later drain, after more blocks.
  EXPECT_EQ(writer->Failure().dos, 101);
  const std::vector<uint8_t> more = Block(32, 0);
  writer->Hand(more.data(), more.size());
  EXPECT_EQ(writer->Drain().dos, 101);
  EXPECT_EQ(file.writes, 2) << "a write was tried after the failed one";
  // The first write took what had come by then (as far as the ring's end).
  const std::vector<uint8_t> bytes = file.Bytes();
  ASSERT_FALSE(bytes.empty());
  EXPECT_LE(bytes.size(), 64u);
  EXPECT_EQ(bytes, std::vector<uint8_t>(all.begin(), all.begin() + bytes.size()));
}

TEST(BlockWriterTest, DrainAndTheEndWaitForTheLastBlock) {
  for (const bool drain : {true, false}) {
    FakeFile file;
    file.slow = true;
    std::vector<uint8_t> all;
    {
      auto writer = BlockWriter::Start(FakeFile::Write, &file, 64, 32);
      ASSERT_NE(writer, nullptr);
      // Less than half the ring at the end: the thread would wait for more
      // if nothing told it that the program waits.
      for (size_t sent = 0; sent < 50 * 20; sent += 20) {
        const std::vector<uint8_t> block = Block(20, sent);
        writer->Hand(block.data(), block.size());
        all.insert(all.end(), block.begin(), block.end());
      }
      if (drain) {
        EXPECT_EQ(writer->Drain().dos, 0);
        EXPECT_EQ(file.Bytes(), all) << "the drain returned before the last block was written";
      }
    }
    EXPECT_EQ(file.Bytes(), all) << "the end came before the last block was written";
  }
}

}  // namespace
}  // namespace host
