/*
 * Implements the writer thread interface with one thread, one mutex and a condition variable for
 * each Condition.
 */
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "platform/hosted/writer_thread.h"
#include "platform/posix/quiet_thread.h"

namespace host {
namespace {

class PosixWriterThread final : public WriterThread {
 public:
  bool Start(void (*run)(void*), void* context) override {
    // Captures by value, because the thread may run after Start has returned.
    return StartQuietThread(&thread_, [run, context] { run(context); });
  }
  // Needs a successful Start before it: joining a std::thread that runs nothing throws.
  void Join() override { thread_.join(); }

  void Lock() override { mutex_.lock(); }
  void Unlock() override { mutex_.unlock(); }
  void Wait(Condition condition) override {
    // The lock is the caller's before and after.
    std::unique_lock<std::mutex> lock(mutex_, std::adopt_lock);
    // May return without a Wake, so the caller must test its state again after each wait.
    conditions_[condition].wait(lock);
    // Without this the destructor would unlock the mutex that the caller still expects to hold.
    lock.release();
  }
  void Wake(Condition condition) override { conditions_[condition].notify_one(); }

 private:
  std::mutex mutex_;
  std::condition_variable conditions_[kConditions];
  std::thread thread_;
};

}  // namespace

std::unique_ptr<WriterThread> WriterThread::Make() {
  // Gives a null pointer when memory runs out, instead of throwing.
  return std::unique_ptr<WriterThread>(new (std::nothrow) PosixWriterThread);
}

}  // namespace host
