// The files that a new output may not be, because the program holds them
// already: creating the output over one would empty it.  The table of what
// the program holds, the check and its messages are here, once; each host
// supplies only what identifies an open file and how to tell that two are
// one (a device and an inode, a volume and a file id, a canonical name).
// Freestanding, so that every host compiles it.
#ifndef LINDRA_PLATFORM_HELD_FILES_H_
#define LINDRA_PLATFORM_HELD_FILES_H_

#include <stdint.h>

namespace platform {

// What a held file is to the program, the order in which a refusal names
// them: the handles first, then the standard streams.
enum class Holder : uint8_t {
  kInputFile,   // a handle reading it
  kOutputFile,  // a handle writing it
  kRunInput,    // a file named as an input of the run, held for all of it
  kRunOutput,   // an output the run has written, held for the rest of it
  kStandardOutput,
  kStandardInput,
  kStandardError,
};
inline constexpr uint8_t kHolders = 7;
inline constexpr Holder kStandardStreams[] = {Holder::kStandardOutput, Holder::kStandardInput,
                                              Holder::kStandardError};

// What an open file holds, as far as an output over it is concerned.
enum class FileKind : uint8_t {
  // A regular file, a pipe or a FIFO: it holds what was written to it or
  // what is still to be read, which creating the output over it spoils.
  kStore,
  // A terminal or the console: it shows the screen and gives the keys.
  kTerminal,
  // A character device that is no terminal (/dev/null, /dev/full,
  // /dev/zero; NUL): it keeps nothing of what is written to it and gives
  // nothing of it back, so it may be the output whoever else has it open.
  kKeepsNothing,
};

// A bit for each holder, bit n for the holder of value n.
inline constexpr uint8_t HolderBit(Holder holder) {
  return static_cast<uint8_t>(1u << static_cast<uint8_t>(holder));
}

// Why the output may not be a file so held, as the line on standard error
// tells it after the file's name: "the output is the input file", "the
// output is the program's own standard output", ...
const char* HeldCause(Holder holder);

// One file that the program holds, and what holds it.
template <typename Identity>
struct HeldFile {
  Identity id;
  Holder holder;
  uint16_t handle;  // the handle that holds it; 0 for none
};

// The table of what the program holds, over a host's identity of an open
// file.  Identity has a member `FileKind kind` and a member function
// `bool Same(const Identity&) const`, true when both are one file (a store
// by its identity, a terminal when it is the same terminal; the host may
// take one whose identity it cannot tell for none).  Storage keeps the
// HeldFile<Identity> entries and finds them: FixedStorage, which walks a
// fixed array, where there is no heap and few files; an indexed one
// elsewhere, so that a run of many files pays the same for each.
template <typename Identity, typename Storage>
class HeldFiles {
 public:
  using Entry = HeldFile<Identity>;

  // Holds the file id for holder, by handle (0 when no handle holds it:
  // an input named for the whole run).  A file that keeps nothing is never
  // held, nor is a terminal that is only standard error: it shows no
  // screen and gives no keys.  False when the table is full.
  bool Hold(const Identity& id, Holder holder, uint16_t handle = 0) {
    if (!Holdable(id, holder)) return true;
    return storage_.Add(Entry{id, holder, handle});
  }

  // Forgets what a handle held.
  void Release(uint16_t handle) {
    if (handle != 0) storage_.RemoveHandle(handle);
  }

  // A standard stream as it is now, in the place of the one held before.
  void HoldStandardStream(Holder stream, const Identity& id) {
    storage_.RemoveHolder(stream);
    Hold(id, stream);
  }
  // All three, identity_of(stream) being what the host finds there.  A host
  // may look at them again before each check: a test may have put others
  // in their place.
  template <typename IdentityOfStream>
  void HoldStandardStreams(IdentityOfStream identity_of) {
    for (const Holder stream : kStandardStreams) HoldStandardStream(stream, identity_of(stream));
  }

  // Null when an output that is the file id may be created over it; else
  // why not (HeldCause of what holds it, a handle before a standard
  // stream: the first in the order of Holder), and what holds it in *by.
  const char* Refusal(const Identity& id, Holder* by = nullptr) const {
    if (id.kind == FileKind::kKeepsNothing) return nullptr;
    return FirstHolder(storage_.HoldersOf(id), by);
  }

  // The same for standard output taken as an output: it is the program's
  // standard output (and may be its standard error too) by its nature, and
  // a terminal there shows what is written; a store that the program reads
  // (an input, standard input) or has written may not be it.
  const char* StandardOutputRefusal(const Identity& id, Holder* by = nullptr) const {
    if (id.kind != FileKind::kStore) return nullptr;
    const uint8_t itself = HolderBit(Holder::kStandardOutput) | HolderBit(Holder::kStandardError);
    return FirstHolder(storage_.HoldersOf(id) & static_cast<uint8_t>(~itself), by);
  }

  // Forgets everything held.
  void Clear() { storage_.Clear(); }

 private:
  static bool Holdable(const Identity& id, Holder holder) {
    if (id.kind == FileKind::kKeepsNothing) return false;
    return !(holder == Holder::kStandardError && id.kind == FileKind::kTerminal);
  }

  // The cause of the first of holders (a bit each) in the order of Holder,
  // and that holder in *by; null for none.
  static const char* FirstHolder(uint8_t holders, Holder* by) {
    if (holders == 0) return nullptr;
    const Holder first = static_cast<Holder>(__builtin_ctz(holders));
    if (by != nullptr) *by = first;
    return HeldCause(first);
  }

  Storage storage_;
};

// What a storage of held files does, here by walking a fixed array, for a
// host without a heap: it adds an entry (false when full), removes those
// of a handle or of a holder, tells the holders of the entries that are
// one file with an identity (a bit each, HolderBit), and forgets all.
template <typename Entry, uint32_t kCapacity>
class FixedStorage {
 public:
  bool Add(const Entry& e) {
    if (count_ == kCapacity) return false;
    entries_[count_++] = e;
    return true;
  }
  void RemoveHandle(uint16_t handle) {
    RemoveIf([handle](const Entry& e) { return e.handle == handle; });
  }
  void RemoveHolder(Holder holder) {
    RemoveIf([holder](const Entry& e) { return e.holder == holder; });
  }
  template <typename Identity>
  uint8_t HoldersOf(const Identity& id) const {
    uint8_t holders = 0;
    for (uint32_t i = 0; i < count_; i++) {
      if (entries_[i].id.Same(id)) holders |= HolderBit(entries_[i].holder);
    }
    return holders;
  }
  void Clear() { count_ = 0; }

 private:
  // The order of the others does not matter: the last takes the place of
  // one removed.
  template <typename Test>
  void RemoveIf(Test test) {
    for (uint32_t i = 0; i < count_;) {
      if (test(entries_[i])) {
        entries_[i] = entries_[--count_];
      } else {
        i++;
      }
    }
  }

  Entry entries_[kCapacity];
  uint32_t count_ = 0;
};

}  // namespace platform

#endif  // LINDRA_PLATFORM_HELD_FILES_H_
