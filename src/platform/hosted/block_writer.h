// Writes the blocks of one output file on a thread of its own, so that the
// program converts the next blocks while the system stores the last ones:
// the disk overlaps the conversion.  The blocks wait in a ring of a few
// blocks, which the thread writes out as far as it is filled, in one
// system call where they lie in one piece: the thread wakes once for
// several blocks, not once a block.  The file services (dos_files.h) hand
// each block over and learn of a failed write by the next write or the
// close; the blocks handed over after a failed one are not written.
// The ring's rules are block_writer.cc's, for both hosts; the thread, its
// lock and its waits are each host's own (writer_thread.h).
#ifndef LINDRA_PLATFORM_HOSTED_BLOCK_WRITER_H_
#define LINDRA_PLATFORM_HOSTED_BLOCK_WRITER_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>

namespace host {

// What a write did: 0, or the DOS error number and the host's own error.
struct WriteFailure {
  uint16_t dos = 0;
  int error = 0;
};

class BlockWriter {
 public:
  // Writes all n bytes at data to the file that context stands for, or
  // tells why not.  Runs on the thread.
  using WriteFunction = WriteFailure (*)(void* context, const uint8_t* data, size_t n);

  // A writer with a ring of ring bytes, for blocks of up to ring / 2,
  // whose thread starts writing once wake bytes wait; or null when the host
  // cannot start a thread (the caller then writes its blocks itself).  The
  // thread takes no signal: they stay the program's.
  static std::unique_ptr<BlockWriter> Start(WriteFunction write, void* context, size_t ring,
                                            size_t wake);
  // Waits until every block handed over is written (or dropped behind a
  // failure), then ends the thread.
  ~BlockWriter();

  // Copies the n bytes into the ring, waiting while it has no room, and
  // has them written on the thread.
  void Hand(const uint8_t* data, size_t n);
  // The first failed write, if one has failed (a dos of 0 if none).
  WriteFailure Failure();
  // Waits until every block handed over is written, or dropped behind a
  // failure; returns the first failure.
  WriteFailure Drain();

  struct State;  // what the thread and the program share

 private:
  explicit BlockWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_BLOCK_WRITER_H_
