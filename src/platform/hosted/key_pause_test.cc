#include "platform/hosted/key_pause.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

// A keyboard on a clock of its own: input arrives at the given times, and
// signals cut waits short at others.
class FakeKeyboard {
 public:
  std::vector<long long> arrivals;  // when each piece of input comes
  std::vector<long long> signals;   // when a signal cuts a wait short
  long long now = 0;
  size_t next = 0;  // the first piece not yet dropped
  int dropped = 0;

  KeyWaits Waits() {
    KeyWaits w;
    w.now_ms = [this] { return now; };
    w.wait = [this](int timeout_ms) {
      const long long limit = now + timeout_ms;
      long long signal = limit + 1;
      for (long long s : signals) {
        if (s > now && s < signal) signal = s;
      }
      if (next < arrivals.size() && arrivals[next] <= limit && arrivals[next] <= signal) {
        now = std::max(now, arrivals[next]);
        return KeyWaits::Wait::kInput;
      }
      if (signal <= limit) {
        now = signal;
        return KeyWaits::Wait::kInterrupted;
      }
      now = limit;
      return KeyWaits::Wait::kQuiet;
    };
    w.drop = [this] {
      while (next < arrivals.size() && arrivals[next] <= now) {
        next++;
        dropped++;
      }
      return true;
    };
    return w;
  }
};

TEST(KeyPauseTest, DropsTheBurstUpToItsPause) {
  struct Case {
    const char* name;
    std::vector<long long> arrivals, signals;
    int dropped;
    long long ends_at;
  };
  std::vector<long long> every_40ms_for_5s;
  for (long long t = 0; t <= 5000; t += 40) every_40ms_for_5s.push_back(t);
  const Case cases[] = {
      {"nothing comes", {}, {}, 0, kKeyPauseMs},
      {"a burst then a pause", {10, 20, 30, 200}, {}, 3, 30 + kKeyPauseMs},
      {"gaps shorter than the pause", {45, 90, 135}, {}, 3, 135 + kKeyPauseMs},
      {"a gap longer than the pause ends it", {10, 61}, {}, 1, 10 + kKeyPauseMs},
      // A stream that never pauses is dropped however long it lasts.
      {"no limit",
       every_40ms_for_5s,
       {},
       static_cast<int>(every_40ms_for_5s.size()),
       5000 + kKeyPauseMs},
      // A signal (a stop and continue, a resized window) is no pause.
      {"signals do not end the wait", {10, 55}, {15, 20, 30}, 2, 55 + kKeyPauseMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeKeyboard k;
    k.arrivals = c.arrivals;
    k.signals = c.signals;
    DropUntilPause(k.Waits());
    EXPECT_EQ(k.dropped, c.dropped);
    EXPECT_EQ(k.now, c.ends_at);
  }
}

TEST(KeyPauseTest, EndsAtTheEndOfTheInputAndWhenStopped) {
  FakeKeyboard k;
  k.arrivals = {10, 20};
  KeyWaits w = k.Waits();
  w.wait = [](int) { return KeyWaits::Wait::kEnd; };
  DropUntilPause(w);
  EXPECT_EQ(k.now, 0);

  FakeKeyboard stopped;
  stopped.arrivals = {10, 20, 30};
  KeyWaits s = stopped.Waits();
  s.stop = [&] { return stopped.dropped >= 1; };
  DropUntilPause(s);
  EXPECT_EQ(stopped.dropped, 1);
}

}  // namespace
}  // namespace host
