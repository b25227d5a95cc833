// The host's part of a BlockWriter (block_writer.h): the thread that writes
// the ring out, and the lock and the two conditions under which that thread
// and the program share it.  writer_thread-posix.cc gives them over the C++
// library's threads (the thread takes no signal), writer_thread-win32.cc
// over Windows' own; the ring's rules are block_writer.cc's, for both.
#ifndef LINDRA_PLATFORM_HOSTED_WRITER_THREAD_H_
#define LINDRA_PLATFORM_HOSTED_WRITER_THREAD_H_

#include <memory>

namespace host {

class WriterThread {
 public:
  // What one side waits for under the lock.
  enum Condition {
    kToWrite,      // the thread: bytes to write, or the end
    kWrittenSome,  // the program: room in the ring, or every byte written
    kConditions,
  };

  // The host's lock and conditions, with no thread yet; null when out of
  // memory.
  static std::unique_ptr<WriterThread> Make();
  // A thread that was started is joined before.
  virtual ~WriterThread() = default;

  // Runs run(context) on a new thread that takes no signal (they stay the
  // program's); false when the host cannot start one.
  virtual bool Start(void (*run)(void*), void* context) = 0;
  // Waits until the thread has ended.
  virtual void Join() = 0;

  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // Holding the lock: lets it go until condition is woken (or the host
  // wakes the waiter for nothing), then takes it again.
  virtual void Wait(Condition condition) = 0;
  // Wakes the one waiting for condition, if one is.
  virtual void Wake(Condition condition) = 0;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_WRITER_THREAD_H_
