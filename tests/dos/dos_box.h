// What the DOS end-to-end tests share: a run of LINDRA.COM in DOSBox with a
// folder of its own as drive C:, its keys from a file, its standard output
// in a file, and the screen that it left behind.
#ifndef LINDRA_TESTS_DOS_DOS_BOX_H_
#define LINDRA_TESTS_DOS_DOS_BOX_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace dos_e2e {

// The 80 x 25 text screen at B800h and the cursor, as SCRDUMP.COM wrote them
// right after the program ended, and the interrupt vectors then.
class Screen {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;

  explicit Screen(std::string dump) : dump_(std::move(dump)) {}
  bool complete() const { return dump_.size() == kCols * kRows * 2 + 18; }

  uint8_t Char(int row, int col) const { return Byte((row * kCols + col) * 2); }
  uint8_t Attr(int row, int col) const { return Byte((row * kCols + col) * 2 + 1); }
  // The characters of a row from col on, trailing blanks dropped.
  std::string RowText(int row, int col = 0) const;

  int CursorCol() const { return Byte(kCols * kRows * 2); }
  int CursorRow() const { return Byte(kCols * kRows * 2 + 1); }
  // Bit 5 of the start scan line hides the cursor.
  bool CursorVisible() const { return (Byte(kCols * kRows * 2 + 2) & 0x20) == 0; }

  // The segment that DOS loaded SCRDUMP.COM into, as it had loaded the
  // program before it.
  uint16_t LoadSegment() const { return Word(kCols * kRows * 2 + 4); }
  // The segment of the vector of INT 1Bh, 23h or 24h.
  uint16_t VectorSegment(int number) const {
    const int index = number == 0x1B ? 0 : number == 0x23 ? 1 : 2;
    return Word(kCols * kRows * 2 + 6 + index * 4 + 2);
  }

 private:
  uint8_t Byte(size_t i) const { return i < dump_.size() ? static_cast<uint8_t>(dump_[i]) : 0; }
  uint16_t Word(size_t i) const { return static_cast<uint16_t>(Byte(i) | Byte(i + 1) << 8); }
  std::string dump_;
};

// Checks that the cells from (row, col) hold the code page 437 bytes of text,
// each in attribute attr.
::testing::AssertionResult ShowsText(const Screen& screen, int row, int col,
                                     const std::string& text, uint8_t attr);

struct Outcome {
  int exit_code = -1;  // -1: the program's errorlevel was never recorded
  std::string output;  // what it wrote to standard output
  Screen screen{""};
};

// A folder of its own for each test, as the tests run side by side; it is
// mounted as drive C: and holds LINDRA.COM, SCRDUMP.COM and FILEOPS.COM.
class DosBox {
 public:
  DosBox();
  ~DosBox();
  DosBox(const DosBox&) = delete;
  DosBox& operator=(const DosBox&) = delete;

  // Files of drive C:, by their DOS names (the host's letter case does not
  // matter, as DOS names have none).
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  void MakeFolder(const std::string& name) const;

  // Clears the screen, runs "LINDRA.COM tail <KEYS.TXT >STDOUT.TXT" with
  // keys as KEYS.TXT, records its errorlevel and dumps the screen.
  Outcome Lindra(const std::string& tail, const std::string& keys);
  // The same with FILEOPS.COM, the host's file calls, in place of LINDRA.COM.
  Outcome FileOps(const std::string& tail);

 private:
  friend class DosSession;
  std::filesystem::path Find(const std::string& name) const;
  Outcome Run(const std::string& program, const std::string& tail, const std::string& keys);
  // A run in three steps: its keys and batch written to drive C:, DOSBox
  // run over the drives of one or more boxes in turn, what it left read.
  void Prepare(const std::string& program, const std::string& tail, const std::string& keys);
  static void RunDosBox(const std::vector<DosBox*>& boxes);
  Outcome Collect();

  std::filesystem::path root_;   // DOSBox's configuration and log
  std::filesystem::path drive_;  // drive C:
};

// Several runs in one DOSBox, one after the other, each on a drive C: of its
// own: starting DOSBox takes most of the time of a run.
class DosSession {
 public:
  // A run of LINDRA.COM, or of FILEOPS.COM, to come; its drive, to write
  // files on before Run and to read them after.
  DosBox& Lindra(const std::string& tail, const std::string& keys);
  DosBox& FileOps(const std::string& tail);
  // Runs them all; their outcomes, in the order the runs were added.
  std::vector<Outcome> Run();

 private:
  struct Call {
    std::string program, tail, keys;
  };
  std::vector<std::unique_ptr<DosBox>> boxes_;
  std::vector<Call> calls_;
};

// Lines of n numbered lines, each ending in CR LF.
std::string NumberedLines(int n);

}  // namespace dos_e2e

#endif  // LINDRA_TESTS_DOS_DOS_BOX_H_
