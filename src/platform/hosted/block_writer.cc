#include "platform/hosted/block_writer.h"

#include <string.h>

#include <new>

#include "platform/hosted/writer_thread.h"

namespace host {

// The ring holds the bytes from written to handed (counted from the start,
// so they never wrap around), at written % size on.  The program copies
// into the ring behind handed, the thread writes from written on: the two
// never touch the same bytes, and the counts change under the lock.
struct BlockWriter::State {
  WriteFunction write;
  void* context;
  std::unique_ptr<uint8_t[]> ring;
  size_t size = 0;
  size_t wake = 0;
  std::unique_ptr<WriterThread> thread;  // with the lock and the conditions
  uint64_t handed = 0;
  uint64_t written = 0;
  bool thread_waits = false;
  bool program_waits = false;
  bool draining = false;  // the program waits for every byte
  bool ending = false;
  WriteFailure failure;

  // Whether the thread has bytes to write: wake bytes or more (it then
  // writes all there are, as far as they lie in one piece), or whatever is
  // left when the program waits for it or ends.
  bool Work() const {
    return handed - written >= wake || ((draining || ending) && handed != written);
  }

  void Run() {
    thread->Lock();
    for (;;) {
      while (!Work() && !ending) {
        thread_waits = true;
        thread->Wait(WriterThread::kToWrite);
        thread_waits = false;
      }
      if (written == handed) break;
      // As far as the bytes lie in one piece of the ring.
      const size_t at = static_cast<size_t>(written % size);
      const size_t n =
          static_cast<size_t>(handed - written < size - at ? handed - written : size - at);
      const bool failed = failure.dos != 0;
      thread->Unlock();
      WriteFailure result;
      if (!failed) result = write(context, ring.get() + at, n);
      thread->Lock();
      if (failure.dos == 0) failure = result;
      written += n;
      if (program_waits) thread->Wake(WriterThread::kWrittenSome);
    }
    thread->Unlock();
  }

  static void RunThread(void* state) { static_cast<State*>(state)->Run(); }

  // Waits, holding the lock, until pred holds.
  template <typename Pred>
  void WaitFor(Pred pred) {
    while (!pred()) {
      program_waits = true;
      thread->Wait(WriterThread::kWrittenSome);
      program_waits = false;
    }
  }
};

std::unique_ptr<BlockWriter> BlockWriter::Start(WriteFunction write, void* context, size_t ring,
                                                size_t wake) {
  std::unique_ptr<State> state(new (std::nothrow) State);
  if (!state) return nullptr;
  state->write = write;
  state->context = context;
  state->size = ring;
  state->wake = wake;
  state->ring.reset(new (std::nothrow) uint8_t[ring]);
  if (!state->ring) return nullptr;
  state->thread = WriterThread::Make();
  if (!state->thread) return nullptr;
  if (!state->thread->Start(State::RunThread, state.get())) return nullptr;
  return std::unique_ptr<BlockWriter>(new BlockWriter(std::move(state)));
}

BlockWriter::BlockWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

BlockWriter::~BlockWriter() {
  WriterThread& thread = *state_->thread;
  thread.Lock();
  state_->ending = true;
  thread.Wake(WriterThread::kToWrite);
  thread.Unlock();
  thread.Join();
}

void BlockWriter::Hand(const uint8_t* data, size_t n) {
  State& s = *state_;
  s.thread->Lock();
  s.WaitFor([&s, n] { return s.handed - s.written + n <= s.size; });
  const size_t at = static_cast<size_t>(s.handed % s.size);
  s.thread->Unlock();
  // The room behind handed is the program's until handed moves on.
  const size_t first = n < s.size - at ? n : s.size - at;
  memcpy(s.ring.get() + at, data, first);
  memcpy(s.ring.get(), data + first, n - first);
  s.thread->Lock();
  s.handed += n;
  if (s.thread_waits && s.Work()) s.thread->Wake(WriterThread::kToWrite);
  s.thread->Unlock();
}

WriteFailure BlockWriter::Failure() {
  state_->thread->Lock();
  const WriteFailure failure = state_->failure;
  state_->thread->Unlock();
  return failure;
}

WriteFailure BlockWriter::Drain() {
  State& s = *state_;
  s.thread->Lock();
  s.draining = true;
  if (s.thread_waits) s.thread->Wake(WriterThread::kToWrite);
  s.WaitFor([&s] { return s.written == s.handed; });
  s.draining = false;
  const WriteFailure failure = s.failure;
  s.thread->Unlock();
  return failure;
}

}  // namespace host
