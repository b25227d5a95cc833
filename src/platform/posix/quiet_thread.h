// A thread that takes no signal: the handlers, and the waits that signals
// end, stay the program's own thread's.  For the file services' threads
// that move blocks while the program converts.
#ifndef LINDRA_PLATFORM_POSIX_QUIET_THREAD_H_
#define LINDRA_PLATFORM_POSIX_QUIET_THREAD_H_

#include <functional>
#include <thread>

namespace host {

// Starts run on a new thread with every signal blocked; false (and thread
// left as it was) when the system cannot start one.
bool StartQuietThread(std::thread* thread, std::function<void()> run);

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_QUIET_THREAD_H_
