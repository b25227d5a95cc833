/*
 * Runs the writer on a Win32 thread, with one lock and a condition variable for each Condition.
 * The new thread gets a pointer to this object, so the object must outlive the run: Join comes
 * before destruction.
 */
#include <windows.h>

#include <new>

#include "platform/hosted/writer_thread.h"

namespace host {
namespace {

class Win32WriterThread final : public WriterThread {
 public:
  ~Win32WriterThread() override {
    // Closing the handle neither stops the thread nor waits for it.
    if (thread_ != nullptr) CloseHandle(thread_);
  }

  bool Start(void (*run)(void*), void* context) override {
    // Both fields are set before CreateThread, as the new thread may read them at once.
    run_ = run;
    context_ = context;
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    return thread_ != nullptr;
  }
  void Join() override { WaitForSingleObject(thread_, INFINITE); }

  void Lock() override { AcquireSRWLockExclusive(&lock_); }
  void Unlock() override { ReleaseSRWLockExclusive(&lock_); }
  void Wait(Condition condition) override {
    // Gives up lock_ while asleep and holds it again on return. A wake-up can be spurious, so
    // callers must test their state again.
    SleepConditionVariableSRW(&conditions_[condition], &lock_, INFINITE, 0);
  }
  void Wake(Condition condition) override { WakeConditionVariable(&conditions_[condition]); }

 private:
  static DWORD WINAPI Run(void* self) {
    Win32WriterThread* t = static_cast<Win32WriterThread*>(self);
    t->run_(t->context_);
    return 0;
  }

  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE conditions_[kConditions] = {CONDITION_VARIABLE_INIT, CONDITION_VARIABLE_INIT};
  HANDLE thread_ = nullptr;
  void (*run_)(void*) = nullptr;
  void* context_ = nullptr;
};

}  // namespace

std::unique_ptr<WriterThread> WriterThread::Make() {
  // Gives null when memory runs out, not an exception.
  return std::unique_ptr<WriterThread>(new (std::nothrow) Win32WriterThread);
}

}  // namespace host
