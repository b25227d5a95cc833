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
// HeldFile<Identity> entries: FixedStorage where there is no heap, a
// growing one elsewhere.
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
    for (uint32_t i = 0; i < storage_.size();) {
      if (storage_[i].handle == handle && handle != 0) {
        storage_.RemoveAt(i);
      } else {
        i++;
      }
    }
  }

  // A standard stream as it is now, in the place of the one held before.
  void HoldStandardStream(Holder stream, const Identity& id) {
    ForgetHolder(stream);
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
  // stream), and what holds it in *by.
  const char* Refusal(const Identity& id, Holder* by = nullptr) const {
    if (id.kind == FileKind::kKeepsNothing) return nullptr;
    return RefusalAmong(id, by, /*all=*/true);
  }

  // The same for standard output taken as an output: it is the program's
  // standard output (and may be its standard error too) by its nature, and
  // a terminal there shows what is written; a store that the program reads
  // (an input, standard input) or has written may not be it.
  const char* StandardOutputRefusal(const Identity& id, Holder* by = nullptr) const {
    if (id.kind != FileKind::kStore) return nullptr;
    return RefusalAmong(id, by, /*all=*/false);
  }

  // Forgets everything held.
  void Clear() {
    while (storage_.size() > 0) storage_.RemoveAt(storage_.size() - 1);
  }

 private:
  static bool Holdable(const Identity& id, Holder holder) {
    if (id.kind == FileKind::kKeepsNothing) return false;
    return !(holder == Holder::kStandardError && id.kind == FileKind::kTerminal);
  }

  // The first holder that holds id, in the order of Holder: every one
  // with all, else all but standard output and standard error (which may
  // be the same file).
  const char* RefusalAmong(const Identity& id, Holder* by, bool all) const {
    for (uint8_t h = 0; h < kHolders; h++) {
      const Holder holder = static_cast<Holder>(h);
      if (!all && (holder == Holder::kStandardOutput || holder == Holder::kStandardError)) continue;
      for (uint32_t i = 0; i < storage_.size(); i++) {
        const Entry& e = storage_[i];
        if (e.holder != holder || !e.id.Same(id)) continue;
        if (by != nullptr) *by = e.holder;
        return HeldCause(e.holder);
      }
    }
    return nullptr;
  }

  void ForgetHolder(Holder holder) {
    for (uint32_t i = 0; i < storage_.size();) {
      if (storage_[i].holder == holder) {
        storage_.RemoveAt(i);
      } else {
        i++;
      }
    }
  }

  Storage storage_;
};

// Entries in a fixed array, for a host without a heap.
template <typename Entry, uint32_t kCapacity>
class FixedStorage {
 public:
  bool Add(const Entry& e) {
    if (count_ == kCapacity) return false;
    entries_[count_++] = e;
    return true;
  }
  uint32_t size() const { return count_; }
  const Entry& operator[](uint32_t i) const { return entries_[i]; }
  // The order of the others does not matter: the last takes its place.
  void RemoveAt(uint32_t i) { entries_[i] = entries_[--count_]; }

 private:
  Entry entries_[kCapacity];
  uint32_t count_ = 0;
};

}  // namespace platform

#endif  // LINDRA_PLATFORM_HELD_FILES_H_
