// Fuzzes ReadLine under random key streams.  The first two bytes choose the
// screen and where the cursor starts; the rest are typed, a key a byte as
// a PC keyboard gives them, and are read as lines until what they hold is
// used up.  Each line must be what a plain model of the editing keys
// makes of the same keys (a key beyond a full line drops the rest), no longer than 126 characters
// and free of control bytes.  The screen must show exactly the line from the cell where it began,
// with blanks where characters were taken back, whenever the echo could show it (see CheckEcho);
// Enter must end on the row below the echo.
#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/keys.h"
#include "platform/testing/fake_pc.h"
#include "runtime/console.h"

namespace {

constexpr uint16_t kEnter = kKeyEnter;
constexpr size_t kMaxLine = 126;

// The editing keys over a line buffer that outlives each line: what it still
// holds up to the kept end is what Ctrl-D and Ctrl-F bring back.
class LineModel {
 public:
  struct Line {
    std::string text;
    size_t reach = 0;     // the furthest the echo went, in characters
    bool erased = false;  // a key took characters back
  };

  // Takes keys from the front of keys up to and including an Enter.
  Line Read(const std::vector<uint16_t>& keys, size_t& next) {
    size_t pos = 0, kept = last_end_, reach = 0;
    bool erased = false;
    for (; next < keys.size(); next++) {
      const uint8_t ch = static_cast<uint8_t>(keys[next] & 0xFF);
      if (ch == 0x0D) {
        next++;
        break;
      }
      if (ch == 0x08 || ch == 0x13) {
        erased |= pos > 0;
        if (pos > 0) pos--;
      } else if (ch == 0x1B || ch == 0x01) {
        erased |= pos > 0;
        pos = 0;
      } else if (ch == 0x04) {
        if (pos < kept) pos++;
      } else if (ch == 0x06) {
        pos = std::max(pos, kept);
      } else if (ch >= 0x20 && pos < kMaxLine) {
        buffer_[pos++] = static_cast<char>(ch);
        kept = std::max(kept, pos);
      } else if (ch >= 0x20) {
        // A key beyond a full line drops every key typed ahead; then only
        // the Enters of the ended input come.
        next = keys.size();
        break;
      }
      reach = std::max(reach, pos);
    }
    last_end_ = pos;
    return Line{std::string(buffer_, pos), reach, erased};
  }

 private:
  char buffer_[kMaxLine] = {};
  size_t last_end_ = 0;
};

// The keys that the bytes give, a key a byte with CR as Enter, then the
// Enter that every read past the keys gives.
std::vector<uint16_t> KeysOf(const std::string& typed) {
  std::vector<uint16_t> keys;
  for (char c : typed) keys.push_back(c == '\r' ? kEnter : static_cast<uint8_t>(c));
  keys.push_back(kEnter);
  return keys;
}

// The lines worth reading: up to the first Enter after the last key that is
// no Enter; past it every line is empty and changes nothing.
size_t LinesToRead(const std::vector<uint16_t>& keys) {
  size_t last = keys.size();
  while (last > 0 && keys[last - 1] == kEnter) last--;
  return static_cast<size_t>(std::count(keys.begin(), keys.begin() + last, kEnter)) + 1;
}

// Before the first line the console's buffer must hold no kept text from an
// earlier input: an empty line sets its kept end back to 0.
void ForgetKeptText(int cols, int rows) {
  fake::Start(cols, rows);
  String empty;
  ReadLine(empty);
}

// Where the echo of a line began.
struct EchoStart {
  int col, row;
  int scrolls;  // rows scrolled off the screen by then
};

EchoStart EchoStartsHere() {
  const fake::Machine& screen = fake::Pc();
  return EchoStart{screen.cursor_col(), screen.cursor_row(), screen.scrolls()};
}

void CheckEcho(const LineModel::Line& line, const EchoStart& start) {
  const fake::Machine& screen = fake::Pc();
  const int cols = screen.cols(), rows = screen.rows();
  const int reach = static_cast<int>(line.reach), length = static_cast<int>(line.text.size());
  // Backspace does not move past column 0, so erasing on a row that the
  // echo ran onto leaves the characters of the row above on the screen: the
  // screen shows the line only when nothing was erased, or when the echo
  // never left its row.
  if (line.erased && start.col + reach >= cols) return;
  // Enter goes to column 0 of the row after the echo; every row that takes
  // the cursor past the bottom scrolls the screen up one.
  const int down = (start.col + length) / cols + 1;
  const int scrolls = std::max(0, start.row + down - (rows - 1));
  FUZZ_CHECK(screen.scrolls() - start.scrolls == scrolls,
             "the screen scrolls once for each row past the bottom");
  FUZZ_CHECK(screen.cursor_col() == 0 && screen.cursor_row() == start.row + down - scrolls,
             "Enter goes to the start of the row after the echo");
  // The echo's cells, counted across rows as the screen holds them.
  const int first = (start.row - scrolls) * cols + start.col;
  for (int i = 0; i < reach; i++) {
    const int cell = first + i;
    if (cell < 0) continue;  // scrolled off the top
    const uint8_t want = i < length ? static_cast<uint8_t>(line.text[i]) : ' ';
    FUZZ_CHECK(screen.ch(cell % cols, cell / cols) == want,
               "the echo shows the line, blanks after it");
    FUZZ_CHECK(screen.attr(cell % cols, cell / cols) == TextAttr, "the echo is in the text colour");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int cols = 1 + data[0] % 80;
  const int rows = 1 + data[1] % 25;
  const int start_col = (data[0] / 80) % cols;
  const int start_row = (data[1] / 25) % rows;
  const std::string typed(reinterpret_cast<const char*>(data + 2), size - 2);

  ForgetKeptText(cols, rows);
  fake::Start(cols, rows).Type(typed);
  fake::Pc().SetCursor(start_col, start_row);
  TextAttr = 0x07;
  SetTextColor(15);

  const std::vector<uint16_t> keys = KeysOf(typed);
  LineModel model;
  size_t next = 0;
  for (size_t n = LinesToRead(keys); n > 0; n--) {
    const EchoStart start = EchoStartsHere();
    const LineModel::Line want = model.Read(keys, next);
    String got;
    ReadLine(got);
    const std::string text(reinterpret_cast<const char*>(got.text), got.length);
    FUZZ_CHECK(got.length <= kMaxLine, "no line is longer than 126");
    FUZZ_CHECK(std::none_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x20; }),
               "no control byte in a line");
    FUZZ_CHECK(text == want.text, "the line is the model's");
    CheckEcho(want, start);
  }
  return 0;
}
