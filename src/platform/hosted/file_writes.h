// How a handle's writes reach its file, for both hosts' file handles
// (dos_files-posix.cc, dos_files-win32.cc): the one policy of the writer
// thread.  A disk file's first write goes straight to the system; from its
// second on, each block is handed to a writer (block_writer.h) of its own,
// so that the conversion goes on while the system stores the blocks.  A
// write that fails there is told by the next write or by the close, and
// sticks: the file lacks bytes, so every later write and the close fail the
// same way.  Anything but a disk file (a terminal, a pipe, a device) is
// written straight, as is a block too large for the ring.
#ifndef LINDRA_PLATFORM_HOSTED_FILE_WRITES_H_
#define LINDRA_PLATFORM_HOSTED_FILE_WRITES_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>

#include "platform/hosted/block_writer.h"
#include "platform/pc.h"

namespace host {

// The ring of a handle's writer: sixteen blocks (1 MiB on POSIX and
// Windows), whose thread writes from the first block on.  Measured on
// 100 MB and 1 GB files: the program then seldom waits for the disk, with
// a tenth of the thread's wakes of a ring of eight written from its half
// (a ring of 32 blocks gained little more for 1 MiB more memory).
inline constexpr size_t kWriterRing = 16 * size_t{kFileBlock};
inline constexpr size_t kWriterWake = kFileBlock;

class FileWrites {
 public:
  FileWrites() = default;
  // write stores n bytes in the file that context stands for, or tells why
  // not; it runs on the program's thread for a write made straight, on the
  // writer's for the blocks handed over.
  FileWrites(BlockWriter::WriteFunction write, void* context, bool disk_file)
      : write_(write), context_(context), disk_file_(disk_file) {}

  // Writes n bytes, or hands them over: the failure of this write, or of
  // an earlier one that the writer met (a dos of 0 if none).
  WriteFailure Write(const uint8_t* data, size_t n);
  // The failure so far; with drain, once every block handed over is
  // written.
  WriteFailure Settle(bool drain);
  // At the close: waits for every block handed over and ends the writer;
  // the failure, if one spoiled the file.
  WriteFailure Close();

 private:
  BlockWriter::WriteFunction write_ = nullptr;
  void* context_ = nullptr;
  bool disk_file_ = false;
  bool wrote_ = false;
  WriteFailure failure_;
  std::unique_ptr<BlockWriter> writer_;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_FILE_WRITES_H_
