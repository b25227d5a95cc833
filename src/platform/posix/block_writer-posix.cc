#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "platform/hosted/block_writer.h"
#include "platform/posix/quiet_thread.h"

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
  std::mutex mutex;
  std::condition_variable to_write;      // the thread waits for bytes (or the end)
  std::condition_variable written_some;  // the program waits for room (or all written)
  uint64_t handed = 0;
  uint64_t written = 0;
  bool thread_waits = false;
  bool program_waits = false;
  bool draining = false;  // the program waits for every byte
  bool ending = false;
  WriteFailure failure;
  std::thread thread;

  // Whether the thread has bytes to write: half the ring, or whatever is
  // left when the program waits for it or ends.
  bool Work() const {
    return handed - written >= size / 2 || ((draining || ending) && handed != written);
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      while (!Work() && !ending) {
        thread_waits = true;
        to_write.wait(lock);
        thread_waits = false;
      }
      if (written == handed) return;
      // As far as the bytes lie in one piece of the ring.
      const size_t at = static_cast<size_t>(written % size);
      const size_t n =
          static_cast<size_t>(handed - written < size - at ? handed - written : size - at);
      const bool failed = failure.dos != 0;
      lock.unlock();
      WriteFailure result;
      if (!failed) result = write(context, ring.get() + at, n);
      lock.lock();
      if (failure.dos == 0) failure = result;
      written += n;
      if (program_waits) written_some.notify_one();
    }
  }

  // Waits, holding lock, until pred holds.
  template <typename Pred>
  void WaitFor(std::unique_lock<std::mutex>& lock, Pred pred) {
    while (!pred()) {
      program_waits = true;
      written_some.wait(lock);
      program_waits = false;
    }
  }
};

std::unique_ptr<BlockWriter> BlockWriter::Start(WriteFunction write, void* context, size_t ring) {
  std::unique_ptr<State> state(new (std::nothrow) State);
  if (!state) return nullptr;
  state->write = write;
  state->context = context;
  state->size = ring;
  state->ring.reset(new (std::nothrow) uint8_t[ring]);
  if (!state->ring) return nullptr;
  State* s = state.get();
  const bool started = StartQuietThread(&state->thread, [s] { s->Run(); });
  if (!started) return nullptr;
  return std::unique_ptr<BlockWriter>(new BlockWriter(std::move(state)));
}

BlockWriter::BlockWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

BlockWriter::~BlockWriter() {
  {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->ending = true;
    state_->to_write.notify_one();
  }
  state_->thread.join();
}

void BlockWriter::Hand(const uint8_t* data, size_t n) {
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.mutex);
  s.WaitFor(lock, [&s, n] { return s.handed - s.written + n <= s.size; });
  const size_t at = static_cast<size_t>(s.handed % s.size);
  lock.unlock();
  // The room behind handed is the program's until handed moves on.
  const size_t first = n < s.size - at ? n : s.size - at;
  __builtin_memcpy(s.ring.get() + at, data, first);
  __builtin_memcpy(s.ring.get(), data + first, n - first);
  lock.lock();
  s.handed += n;
  if (s.thread_waits && s.Work()) s.to_write.notify_one();
}

WriteFailure BlockWriter::Failure() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->failure;
}

WriteFailure BlockWriter::Drain() {
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.mutex);
  s.draining = true;
  if (s.thread_waits) s.to_write.notify_one();
  s.WaitFor(lock, [&s] { return s.written == s.handed; });
  s.draining = false;
  return s.failure;
}

}  // namespace host
