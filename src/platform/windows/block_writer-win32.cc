#include <windows.h>

#include <new>

#include "platform/hosted/block_writer.h"

namespace host {

// The ring holds the bytes from written to handed (counted from the start,
// so they never wrap around), at written % size on.  The program copies
// into the ring behind handed, the thread writes from written on: the two
// never touch the same bytes, and the counts change under the lock.
struct BlockWriter::State {
  WriteFunction write;
  void* context;
  uint8_t* ring = nullptr;
  size_t size = 0;
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE to_write = CONDITION_VARIABLE_INIT;
  CONDITION_VARIABLE written_some = CONDITION_VARIABLE_INIT;
  uint64_t handed = 0;
  uint64_t written = 0;
  bool thread_waits = false;
  bool program_waits = false;
  bool draining = false;  // the program waits for every byte
  bool ending = false;
  WriteFailure failure;
  HANDLE thread = nullptr;

  ~State() { delete[] ring; }

  // Whether the thread has bytes to write: half the ring, or whatever is
  // left when the program waits for it or ends.
  bool Work() const {
    return handed - written >= size / 2 || ((draining || ending) && handed != written);
  }

  void Run() {
    AcquireSRWLockExclusive(&lock);
    for (;;) {
      while (!Work() && !ending) {
        thread_waits = true;
        SleepConditionVariableSRW(&to_write, &lock, INFINITE, 0);
        thread_waits = false;
      }
      if (written == handed) break;
      const size_t at = static_cast<size_t>(written % size);
      const size_t n =
          static_cast<size_t>(handed - written < size - at ? handed - written : size - at);
      const bool failed = failure.dos != 0;
      ReleaseSRWLockExclusive(&lock);
      WriteFailure result;
      if (!failed) result = write(context, ring + at, n);
      AcquireSRWLockExclusive(&lock);
      if (failure.dos == 0) failure = result;
      written += n;
      if (program_waits) WakeConditionVariable(&written_some);
    }
    ReleaseSRWLockExclusive(&lock);
  }

  static DWORD WINAPI Start(void* state) {
    static_cast<State*>(state)->Run();
    return 0;
  }

  // Waits, holding the lock, until pred holds.
  template <typename Pred>
  void WaitFor(Pred pred) {
    while (!pred()) {
      program_waits = true;
      SleepConditionVariableSRW(&written_some, &lock, INFINITE, 0);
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
  state->ring = new (std::nothrow) uint8_t[ring];
  if (state->ring == nullptr) return nullptr;
  state->thread = CreateThread(nullptr, 0, State::Start, state.get(), 0, nullptr);
  if (state->thread == nullptr) return nullptr;
  return std::unique_ptr<BlockWriter>(new BlockWriter(std::move(state)));
}

BlockWriter::BlockWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

BlockWriter::~BlockWriter() {
  AcquireSRWLockExclusive(&state_->lock);
  state_->ending = true;
  WakeConditionVariable(&state_->to_write);
  ReleaseSRWLockExclusive(&state_->lock);
  WaitForSingleObject(state_->thread, INFINITE);
  CloseHandle(state_->thread);
}

void BlockWriter::Hand(const uint8_t* data, size_t n) {
  State& s = *state_;
  AcquireSRWLockExclusive(&s.lock);
  s.WaitFor([&s, n] { return s.handed - s.written + n <= s.size; });
  const size_t at = static_cast<size_t>(s.handed % s.size);
  ReleaseSRWLockExclusive(&s.lock);
  // The room behind handed is the program's until handed moves on.
  const size_t first = n < s.size - at ? n : s.size - at;
  memcpy(s.ring + at, data, first);
  memcpy(s.ring, data + first, n - first);
  AcquireSRWLockExclusive(&s.lock);
  s.handed += n;
  if (s.thread_waits && s.Work()) WakeConditionVariable(&s.to_write);
  ReleaseSRWLockExclusive(&s.lock);
}

WriteFailure BlockWriter::Failure() {
  AcquireSRWLockExclusive(&state_->lock);
  const WriteFailure failure = state_->failure;
  ReleaseSRWLockExclusive(&state_->lock);
  return failure;
}

WriteFailure BlockWriter::Drain() {
  State& s = *state_;
  AcquireSRWLockExclusive(&s.lock);
  s.draining = true;
  if (s.thread_waits) WakeConditionVariable(&s.to_write);
  s.WaitFor([&s] { return s.written == s.handed; });
  s.draining = false;
  const WriteFailure failure = s.failure;
  ReleaseSRWLockExclusive(&s.lock);
  return failure;
}

}  // namespace host
