// A folder of its own for each end-to-end test, for the files the program
// reads and writes, as the tests run side by side.
#ifndef LINDRA_TESTS_E2E_FOLDER_H_
#define LINDRA_TESTS_E2E_FOLDER_H_

#include <filesystem>
#include <string>

namespace e2e {

class Folder {
 public:
  // Under the temporary directory, or in shared memory where there is some
  // (/dev/shm): a big sparse file there reads at the speed of memory and
  // takes none, where a disk's file system fills the page cache with it.
  enum class Where { kTemporary, kSharedMemory };
  explicit Folder(Where where = Where::kTemporary);
  ~Folder();
  std::string Path(const std::string& name = "") const { return (path_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace e2e

#endif  // LINDRA_TESTS_E2E_FOLDER_H_
