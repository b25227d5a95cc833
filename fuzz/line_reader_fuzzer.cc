// Fuzzes the reading of input lines: a file holding the fuzz bytes is read
// with AtEndOfFile and ReadLineFrom, the way the conversion run reads its
// input, through the real host file layer, with the DOS build's 128-byte
// buffer and with this host's block, once from the file's start and once
// straddling the end of the first block.  The lines must be those of a
// plain byte-by-byte model of the line rules.  The same bytes are read
// again with a Ctrl-Z and junk behind them, which must change nothing, and
// once more with a read error part-way, before which every line must still
// be right; a conversion of them with ConvertLines must write the model's
// lines between a prefix and a suffix.  What the reader notes for the
// notices after a conversion (cut lines, a Unix text file) must be the
// model's too.  The same bytes read by the Unix rule and by detection give
// the lines of those rules' model.
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/hosted/dos_files.h"
#include "platform/posix/testing/failing_disk.h"
#include "runtime/system.h"
#include "runtime/text_file.h"

namespace {

using Lines = std::vector<std::string>;

constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCtrlZ = 0x1A;
constexpr size_t kMaxKept = 255;
// What the host file layer reports for EIO.
constexpr uint16_t kReadFault = 162;

unsigned char At(const std::string& bytes, size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

// The lines of an input by the line rules, one byte at a time: a line runs
// to CR, Ctrl-Z or the end; CR and an LF right behind it end it; Ctrl-Z
// ends the input; 255 bytes of a line are kept.
Lines ModelLines(const std::string& bytes) {
  Lines lines;
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n && At(bytes, i) != kCtrlZ) {
    const size_t start = i;
    while (i < n && At(bytes, i) != kCr && At(bytes, i) != kCtrlZ) i++;
    lines.push_back(bytes.substr(start, std::min(i - start, kMaxKept)));
    if (i < n && At(bytes, i) == kCr) {
      i++;
      if (i < n && At(bytes, i) == kLf) i++;
    }
  }
  return lines;
}

// The lines by the Unix rule: a line runs to LF, Ctrl-Z or the end, and a
// CR right before its LF is no part of it; under detection the first CR,
// LF or Ctrl-Z decides, an LF for Unix.  *taken: the rule that detection
// takes.
Lines ModelLinesOf(const std::string& bytes, LineRule rule, LineRule* taken) {
  if (rule == kLinesDetect) {
    const size_t first = bytes.find_first_of("\r\n\x1a");
    rule = first != std::string::npos && bytes[first] == '\n' ? kLinesUnix : kLinesDos;
  }
  *taken = rule;
  if (rule == kLinesDos) return ModelLines(bytes);
  Lines lines;
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n && At(bytes, i) != kCtrlZ) {
    const size_t start = i;
    while (i < n && At(bytes, i) != kLf && At(bytes, i) != kCtrlZ) i++;
    size_t length = i - start;
    if (i < n && At(bytes, i) == kLf && length > 0 && At(bytes, i - 1) == kCr) length--;
    lines.push_back(bytes.substr(start, std::min(length, kMaxKept)));
    if (i < n && At(bytes, i) == kLf) i++;
  }
  return lines;
}

// What the notices after a conversion say of the same bytes: the lines
// longer than 255 bytes; whether an LF comes before the first CR or Ctrl-Z,
// and that one is no CR (a Unix text file); the LFs among the first 255
// bytes before it, the ones that the file's one line keeps.
struct Notes {
  uint64_t cut_lines = 0;
  bool unix_file = false;
  int lfs_kept = 0;
  bool operator==(const Notes&) const = default;
};

Notes ModelNotes(const std::string& bytes) {
  Notes notes;
  size_t stop = 0;
  while (stop < bytes.size() && At(bytes, stop) != kCr && At(bytes, stop) != kCtrlZ) stop++;
  const bool lf = bytes.find('\n') < stop;
  notes.unix_file = lf && (stop == bytes.size() || At(bytes, stop) != kCr);
  if (notes.unix_file) {
    notes.lfs_kept =
        static_cast<int>(std::count(bytes.begin(), bytes.begin() + std::min(stop, kMaxKept), '\n'));
  }
  size_t i = 0, start = 0;
  for (; i <= bytes.size(); i++) {
    const bool end = i == bytes.size() || At(bytes, i) == kCr || At(bytes, i) == kCtrlZ;
    if (!end) continue;
    if (i - start > kMaxKept) notes.cut_lines++;
    if (i == bytes.size() || At(bytes, i) == kCtrlZ) break;
    if (i + 1 < bytes.size() && At(bytes, i + 1) == kLf) i++;
    start = i + 1;
  }
  return notes;
}

// One directory per process, removed at its end, holding the one file that
// every run rewrites.  Shared memory when there is some: it is faster.
class ScratchFile {
 public:
  ScratchFile() {
    struct stat st;
    std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "";
    if (base.empty()) base = getenv("TMPDIR") != nullptr ? getenv("TMPDIR") : "/tmp";
    std::string pattern = base + "/lindra-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "a scratch directory");
    dir_ = pattern;
    path_ = dir_ + "/input";
  }
  ~ScratchFile() {
    unlink(path_.c_str());
    unlink(Output().c_str());
    rmdir(dir_.c_str());
  }

  // Where a conversion of the input goes.
  std::string Output() const { return dir_ + "/output"; }

  const std::string& Write(const std::string& bytes) const {
    int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0, "the scratch file opens");
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      FUZZ_CHECK(n > 0 || errno == EINTR, "the scratch file is written");
      if (n > 0) done += static_cast<size_t>(n);
    }
    close(fd);
    return path_;
  }

 private:
  std::string dir_;
  std::string path_;
};

struct Reading {
  Lines lines;  // each line read with no failure pending
  bool failed = false;
  uint16_t error = 0;
  bool cut = false;  // the failure came out of ReadLineFrom, with this text
  std::string cut_text;
  Notes notes;  // what the reader noted, for a reading with no failure
};

std::string Text(const String& s) {
  return std::string(reinterpret_cast<const char*>(s.text), s.length);
}

// Reads the file as the conversion run does, stopping at the first failure
// as its I/O check would.  No input of n lines gives more than n lines, so
// max_lines stops a reader that would loop for ever.
Reading ReadAll(const std::string& path, size_t max_lines, BufferIndex size,
                LineRule rule = kLinesDos, LineRule* taken = nullptr) {
  Reading r;
  IOResultCode();
  static TextFile f;  // big: kept out of the stack
  String name;
  FUZZ_CHECK(path.size() <= 255, "the scratch path fits a name");
  name.length = static_cast<uint8_t>(path.size());
  memcpy(name.text, path.data(), path.size());
  OpenForReading(f, name, rule, size);
  FUZZ_CHECK(IOResultCode() == 0, "the scratch file opens for reading");
  for (;;) {
    const bool end = AtEndOfFile(f);
    uint16_t error = IOResultCode();
    // Looking at the next byte consumes nothing: asking again gives the same.
    if (error == 0) {
      FUZZ_CHECK(AtEndOfFile(f) == end, "AtEndOfFile twice in a row agrees");
      error = IOResultCode();
    }
    if (error != 0) {
      r.failed = true;
      r.error = error;
      break;
    }
    if (end) break;
    String line;
    ReadLineFrom(f, line);
    error = IOResultCode();
    if (error != 0) {
      r.failed = r.cut = true;
      r.error = error;
      r.cut_text = Text(line);
      break;
    }
    r.lines.push_back(Text(line));
    FUZZ_CHECK(r.lines.size() <= max_lines, "no more lines than the input holds");
  }
  r.notes.cut_lines = f.cut_lines;
  if (taken != nullptr) *taken = f.rule;
  r.notes.unix_file = f.notes.lf_seen && !f.notes.cr_seen;
  r.notes.lfs_kept = r.notes.unix_file ? f.notes.lfs_kept : 0;
  if (!r.failed) {
    // At the end the reader stays there: a further line is empty.
    String line;
    StrAssign(line, "x");
    ReadLineFrom(f, line);
    FUZZ_CHECK(line.length == 0, "a line read at the end is empty");
    FUZZ_CHECK(AtEndOfFile(f), "the end stays the end");
    FUZZ_CHECK(IOResultCode() == 0, "reading at the end is no failure");
  }
  CloseFile(f);
  IOResultCode();
  host::ResetFilesForTest();
  return r;
}

// Where the read error strikes: any byte count from 0 to the whole file,
// spread over the inputs.
long FaultPoint(const std::string& bytes) {
  uint32_t h = 2166136261u;
  for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return static_cast<long>(h % (bytes.size() + 1));
}

// Lines read before a failure are the model's; the line being read when it
// struck holds at most the start of the model's line.
void CheckFaultedReading(const Reading& r, const Lines& expected) {
  FUZZ_CHECK(r.lines.size() <= expected.size(), "no extra line before a read error");
  for (size_t i = 0; i < r.lines.size(); i++) {
    FUZZ_CHECK(r.lines[i] == expected[i], "lines before a read error are the model's");
  }
  if (!r.failed) {
    FUZZ_CHECK(r.lines == expected, "with no error seen every line is there");
    return;
  }
  FUZZ_CHECK(r.error == kReadFault, "the read error is reported as itself");
  if (r.cut) {
    FUZZ_CHECK(r.lines.size() < expected.size(), "a line was being read");
    const std::string& whole = expected[r.lines.size()];
    FUZZ_CHECK(
        whole.compare(0, r.cut_text.size(), r.cut_text) == 0 && r.cut_text.size() <= whole.size(),
        "the line cut by a read error is the start of the model's line");
  }
}

// Whole lines of CR LF that make up n bytes (n = 1: a lone CR), to put the
// fuzz bytes where a block ends.
std::string Filler(size_t n) {
  std::string bytes;
  while (n - bytes.size() > 80) bytes += std::string(62, 'f') + "\r\n";
  const size_t rest = n - bytes.size();
  if (rest >= 2) bytes += std::string(rest - 2, 'g') + "\r\n";
  if (rest == 1) bytes += "\r";
  return bytes;
}

String Str(const std::string& text) {
  String s;
  FUZZ_CHECK(text.size() <= 255, "a string holds 255 bytes");
  s.length = static_cast<uint8_t>(text.size());
  memcpy(s.text, text.data(), text.size());
  return s;
}

// Converts the file at path to the scratch output the way the conversion
// run does, some lines at a time with ConvertLines (one, then up to seven
// more in turn); returns the output's bytes.
std::string ConvertAll(const std::string& path, const ScratchFile& scratch, BufferIndex size,
                       const std::string& prefix, const std::string& suffix, size_t max_lines) {
  static TextFile in, out;  // big: kept out of the stack
  IOResultCode();
  static Conversion conversion;
  OpenForReading(in, Str(path), kLinesDos, size);
  CreateForWriting(out, Str(scratch.Output()), size);
  FUZZ_CHECK(IOResultCode() == 0, "the scratch files open");
  SetConversion(conversion, Str(prefix), Str(suffix), kEscapeNone);
  size_t lines = 0;
  for (uint32_t most = 1; !AtEndOfFile(in); most = most % 8 + 1) {
    lines += ConvertLines(in, out, conversion, most);
    FUZZ_CHECK(lines <= max_lines, "no more lines than the input holds");
  }
  CloseFile(in);
  CloseFile(out);
  FUZZ_CHECK(IOResultCode() == 0, "a whole file converts without failure");
  std::string bytes;
  int fd = open(scratch.Output().c_str(), O_RDONLY | O_CLOEXEC);
  FUZZ_CHECK(fd >= 0, "the scratch output opens");
  char block[65536];
  for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;)
    bytes.append(block, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

void CheckReading(const std::string& bytes, const ScratchFile& scratch, BufferIndex size) {
  const Lines expected = ModelLines(bytes);

  Reading plain = ReadAll(scratch.Write(bytes), expected.size(), size);
  FUZZ_CHECK(!plain.failed, "a whole file reads without failure");
  FUZZ_CHECK(plain.lines == expected, "the lines are the model's");
  const Notes notes = ModelNotes(bytes);
  FUZZ_CHECK(plain.notes == notes, "the notes are the model's");

  // A conversion writes every line of the model between the prefix and the
  // suffix, with short ones and with long ones, which leave the output's
  // buffer less room.
  for (size_t affix : {size_t{9}, size_t{200}}) {
    const std::string prefix(affix, 'p'), suffix(affix / 2, 's');
    std::string converted;
    for (const std::string& line : expected) converted += prefix + line + suffix + "\r\n";
    FUZZ_CHECK(ConvertAll(scratch.Write(bytes), scratch, size, prefix, suffix, expected.size()) ==
                   converted,
               "a conversion writes the model's lines between prefix and suffix");
  }

  // Nothing behind a Ctrl-Z is read: line ends, text and a second Ctrl-Z
  // there change no line and add none.
  std::string junk(bytes.rbegin(), bytes.rend());
  junk += "\r\nafter\x1a\n";
  Reading stopped = ReadAll(scratch.Write(bytes + '\x1a' + junk), expected.size(), size);
  FUZZ_CHECK(!stopped.failed, "a file with a Ctrl-Z reads without failure");
  FUZZ_CHECK(stopped.lines == expected, "bytes behind a Ctrl-Z change nothing");
  FUZZ_CHECK(stopped.notes == notes, "bytes behind a Ctrl-Z change no note");

  // The other rules: each gives its model's lines, and detection the rule
  // that the first line end shows.
  for (const LineRule rule : {kLinesUnix, kLinesDetect}) {
    LineRule want_taken, taken;
    const Lines want = ModelLinesOf(bytes, rule, &want_taken);
    Reading by_rule = ReadAll(scratch.Write(bytes), want.size(), size, rule, &taken);
    FUZZ_CHECK(!by_rule.failed, "a whole file reads by any rule without failure");
    FUZZ_CHECK(by_rule.lines == want, "the lines by each rule are the model's");
    FUZZ_CHECK(taken == want_taken, "detection takes the rule of the first line end");
  }

  host::SetFileFaultForTest(host::kAnyFileHandle, host::FileFaultOp::kRead, FaultPoint(bytes), EIO);
  Reading faulted = ReadAll(scratch.Write(bytes), expected.size(), size);
  CheckFaultedReading(faulted, expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchFile scratch;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckReading(bytes, scratch, 128);
  CheckReading(bytes, scratch, kFileBufferSize);
  // The middle of the bytes at the end of the first block.
  const size_t into = std::min<size_t>(size / 2, kFileBufferSize);
  CheckReading(Filler(kFileBufferSize - into) + bytes, scratch, kFileBufferSize);
  return 0;
}
