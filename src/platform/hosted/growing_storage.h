// The held files of a run, for the hosts with a heap: a table that grows as
// far as memory goes (a run may name tens of thousands of inputs and write
// as many outputs), indexed so that holding, releasing and checking a file
// cost the same however many it holds.
#ifndef LINDRA_PLATFORM_HOSTED_GROWING_STORAGE_H_
#define LINDRA_PLATFORM_HOSTED_GROWING_STORAGE_H_

#include <stdint.h>

#include <unordered_map>
#include <vector>

#include "platform/held_files.h"

namespace host {

// The storage of platform::HeldFiles (held_files.h has what it does).  The
// entries are indexed by the key of their identity, by handle and by
// holder.  The identity has a member function `uint64_t Key() const` that
// is the same for any two that are Same: the entries that may be one file
// with an identity are those of its key, and only those are compared.
template <typename Entry>
class GrowingStorage {
 public:
  bool Add(const Entry& e) {
    uint32_t slot;
    if (free_.empty()) {
      slot = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    } else {
      slot = free_.back();
      free_.pop_back();
    }
    Slot& s = slots_[slot];
    s.entry = e;
    s.key = e.id.Key();
    s.in_key = Link(by_key_[s.key], slot);
    s.in_handle = e.handle != 0 ? Link(by_handle_[e.handle], slot) : 0;
    s.in_holder = Link(by_holder_[static_cast<uint8_t>(e.holder)], slot);
    return true;
  }

  void RemoveHandle(uint16_t handle) {
    // The handle's list goes once it is empty.
    for (auto it = by_handle_.find(handle); it != by_handle_.end(); it = by_handle_.find(handle)) {
      Remove(it->second.back());
    }
  }

  void RemoveHolder(platform::Holder holder) {
    std::vector<uint32_t>& list = by_holder_[static_cast<uint8_t>(holder)];
    while (!list.empty()) Remove(list.back());
  }

  template <typename Identity>
  uint8_t HoldersOf(const Identity& id) const {
    const auto it = by_key_.find(id.Key());
    if (it == by_key_.end()) return 0;
    uint8_t holders = 0;
    for (const uint32_t slot : it->second) {
      const Entry& e = slots_[slot].entry;
      if (e.id.Same(id)) holders |= platform::HolderBit(e.holder);
    }
    return holders;
  }

  void Clear() {
    slots_.clear();
    free_.clear();
    by_key_.clear();
    by_handle_.clear();
    for (std::vector<uint32_t>& list : by_holder_) list.clear();
  }

  // The entries held.
  uint32_t size() const { return static_cast<uint32_t>(slots_.size() - free_.size()); }

 private:
  // An entry, and its place in each list that holds it.
  struct Slot {
    Entry entry;
    uint64_t key = 0;
    uint32_t in_key = 0, in_handle = 0, in_holder = 0;
  };

  static uint32_t Link(std::vector<uint32_t>& list, uint32_t slot) {
    list.push_back(slot);
    return static_cast<uint32_t>(list.size() - 1);
  }

  // Takes the slot out of a list: the last of the list takes its place.
  template <uint32_t Slot::*kPlace>
  void Unlink(std::vector<uint32_t>& list, uint32_t slot) {
    const uint32_t place = slots_[slot].*kPlace;
    const uint32_t last = list.back();
    list[place] = last;
    slots_[last].*kPlace = place;
    list.pop_back();
  }

  void Remove(uint32_t slot) {
    Slot& s = slots_[slot];
    const auto key = by_key_.find(s.key);
    Unlink<&Slot::in_key>(key->second, slot);
    if (key->second.empty()) by_key_.erase(key);
    if (s.entry.handle != 0) {
      const auto handle = by_handle_.find(s.entry.handle);
      Unlink<&Slot::in_handle>(handle->second, slot);
      if (handle->second.empty()) by_handle_.erase(handle);
    }
    Unlink<&Slot::in_holder>(by_holder_[static_cast<uint8_t>(s.entry.holder)], slot);
    free_.push_back(slot);
  }

  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;  // slots to use again
  std::unordered_map<uint64_t, std::vector<uint32_t>> by_key_;
  std::unordered_map<uint16_t, std::vector<uint32_t>> by_handle_;
  std::vector<uint32_t> by_holder_[platform::kHolders];
};

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_GROWING_STORAGE_H_
