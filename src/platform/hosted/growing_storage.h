// Entries of a table that grows as far as memory goes, for the hosts with a
// heap: the held files of a run that names many inputs.
#ifndef LINDRA_PLATFORM_HOSTED_GROWING_STORAGE_H_
#define LINDRA_PLATFORM_HOSTED_GROWING_STORAGE_H_

#include <stdint.h>

#include <vector>

namespace host {

template <typename Entry>
class GrowingStorage {
 public:
  bool Add(const Entry& e) {
    entries_.push_back(e);
    return true;
  }
  uint32_t size() const { return static_cast<uint32_t>(entries_.size()); }
  const Entry& operator[](uint32_t i) const { return entries_[i]; }
  void RemoveAt(uint32_t i) {
    entries_[i] = entries_.back();
    entries_.pop_back();
  }

 private:
  std::vector<Entry> entries_;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_GROWING_STORAGE_H_
