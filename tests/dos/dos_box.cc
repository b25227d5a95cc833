/*
 * Runs DOS programs under DOSBox and brings back their exit code, redirected output and final
 * screen for tests to check. A DosBox keeps a temporary folder whose subfolder c serves as drive
 * C:; a run goes through Prepare, which writes the keys and the batch, then RunDosBox, then
 * Collect, which reads what the batch left there. DosSession queues calls, each with its own box,
 * and starts DOSBox once for them together. Host and DOS program exchange data through files
 * alone, so a test's input must be in the box before the run.
 */
#include "dos_box.h"

#include <stdlib.h>
#include <strings.h>

#include <fstream>
#include <sstream>

namespace dos_e2e {
namespace {

namespace fs = std::filesystem;

// No sound, no devices, a fixed speed: every run the same, with no window.
const char kConfig[] =
    "[sdl]\nfullscreen=false\noutput=surface\n"
    "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
    "[cpu]\ncore=dynamic\ncycles=fixed 200000\n"
    "[mixer]\nnosound=true\n"
    "[midi]\nmpu401=none\nmididevice=none\n"
    "[sblaster]\nsbtype=none\noplmode=none\n"
    "[gus]\ngus=false\n"
    "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
    "[joystick]\njoysticktype=none\n"
    "[serial]\nserial1=disabled\nserial2=disabled\nserial3=disabled\nserial4=disabled\n"
    "[ipx]\nipx=false\n"
    "[autoexec]\n";

// Long enough for a slow machine running many tests at once; a run takes
// about a second.
const char kTimeLimit[] = "120";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A file that cannot be opened yields an empty string and no error; Collect tells a missing
  // RC.TXT by that.
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The batch that DOSBox runs.  The errorlevel is the only way to learn the
// exit code: dosbox itself always exits with 0.  ECHO writes nothing to the
// screen, as its output goes to RC.TXT.
std::string Batch(const std::string& program, const std::string& tail) {
  std::string batch = "@echo off\r\ncls\r\n" + program + " " + tail + " <KEYS.TXT >STDOUT.TXT\r\n";
  for (int code = 0; code < 256; code++) {
    // IF ERRORLEVEL n holds for n and everything above it, so the second test narrows it to one
    // value: exit code 5 passes ERRORLEVEL 0 to 5, but only at 5 does NOT ERRORLEVEL 6 hold too,
    // and RC.TXT gets "5".
    batch += "IF ERRORLEVEL " + std::to_string(code) + " IF NOT ERRORLEVEL " +
             std::to_string(code + 1) + " ECHO " + std::to_string(code) + ">>RC.TXT\r\n";
  }
  // Last, because a program that ends sets the errorlevel anew and would hide the tested one's.
  batch += "SCRDUMP.COM\r\n";
  return batch;
}

}  // namespace

std::string Screen::RowText(int row, int col) const {
  std::string text;
  for (int c = col; c < kCols; c++) text += static_cast<char>(Char(row, c));
  // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the text is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

::testing::AssertionResult ShowsText(const Screen& screen, int row, int col,
                                     const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); i++) {
    const int c = col + static_cast<int>(i);
    const uint8_t want = static_cast<uint8_t>(text[i]);
    // Stops at the first cell that differs in character or attribute; an empty text passes.
    if (screen.Char(row, c) != want || screen.Attr(row, c) != attr) {
      char cell[96];
      snprintf(cell, sizeof cell, "row %d col %d holds %02Xh in %02Xh, not %02Xh in %02Xh", row, c,
               screen.Char(row, c), screen.Attr(row, c), want, attr);
      return ::testing::AssertionFailure()
             << cell << "; the row reads \"" << screen.RowText(row) << "\"";
    }
  }
  return ::testing::AssertionSuccess();
}

DosBox::DosBox() {
  std::string pattern = (fs::temp_directory_path() / "lindra-dos-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
  root_ = pattern;
  drive_ = root_ / "c";
  fs::create_directory(drive_);
  // LINDRA_TEST_COM names another LINDRA.COM to run in the build's place:
  // the release test gives the one of the release's archive.
  const char* program = getenv("LINDRA_TEST_COM");
  fs::copy_file(program != nullptr && *program != '\0' ? program : LINDRA_COM,
                drive_ / "LINDRA.COM");
  fs::copy_file(SCRDUMP_COM, drive_ / "SCRDUMP.COM");
  fs::copy_file(FILEOPS_COM, drive_ / "FILEOPS.COM");
  WriteAll(root_ / "dosbox.conf", kConfig);
}

DosBox::~DosBox() {
  std::error_code ignored;
  // After a failure the folder stays, so that the log and the drive can be looked at. The
  // error_code overload keeps a failed removal from throwing out of the destructor.
  if (!::testing::Test::HasFailure()) fs::remove_all(root_, ignored);
}

// DOS ignores case in names but the host's file system may not, so "RC.TXT" also finds rc.txt.
// Only the top level of the drive is searched; with no match the name is used as given, which lets
// Write and MakeFolder create it.
fs::path DosBox::Find(const std::string& name) const {
  for (const auto& entry : fs::directory_iterator(drive_)) {
    if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0) return entry.path();
  }
  return drive_ / name;
}

void DosBox::Write(const std::string& name, const std::string& bytes) const {
  WriteAll(Find(name), bytes);
}

std::string DosBox::Read(const std::string& name) const { return ReadAll(Find(name)); }

bool DosBox::Exists(const std::string& name) const { return fs::exists(Find(name)); }

void DosBox::MakeFolder(const std::string& name) const { fs::create_directory(Find(name)); }

Outcome DosBox::Lindra(const std::string& tail, const std::string& keys) {
  return Run("LINDRA.COM", tail, keys);
}

Outcome DosBox::FileOps(const std::string& tail) { return Run("FILEOPS.COM", tail, ""); }

Outcome DosBox::Run(const std::string& program, const std::string& tail, const std::string& keys) {
  Prepare(program, tail, keys);
  RunDosBox({this});
  return Collect();
}

void DosBox::Prepare(const std::string& program, const std::string& tail, const std::string& keys) {
  // The batch appends to RC.TXT, so a leftover "0" would stand before a new "5" and Collect would
  // read 0. An old SCREEN.DMP could likewise pass for this run's.
  for (const char* left : {"RC.TXT", "STDOUT.TXT", "SCREEN.DMP"}) fs::remove(Find(left));
  Write("KEYS.TXT", keys);
  Write("RUN.BAT", Batch(program, tail));
}

// The first box's folder is drive D:, which holds the batch that mounts each
// box's drive as C: in turn and runs its RUN.BAT there.
void DosBox::RunDosBox(const std::vector<DosBox*>& boxes) {
  const fs::path& root = boxes.front()->root_;
  std::string session = "@echo off\r\n";
  for (const DosBox* box : boxes) {
    // CALL makes RUN.BAT return here; without it the session would end after the first box. The
    // switch to D: leaves C: before it is unmounted for the next box.
    session += "mount c " + box->drive_.string() + "\r\nc:\r\ncall RUN.BAT\r\nd:\r\nmount -u c\r\n";
  }
  WriteAll(root / "SESSION.BAT", session);
  // One time limit covers the whole session, however many boxes it has; timeout kills DOSBox
  // outright if it is still there 10 seconds after being told to stop.
  const std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") +
                              TIMEOUT_BINARY + " -k 10 " + kTimeLimit + " " + DOSBOX_BINARY +
                              " -conf " + (root / "dosbox.conf").string() + " -c 'mount d " +
                              root.string() + "' -c 'd:' -c 'call D:\\SESSION.BAT' -c 'exit' >" +
                              (root / "dosbox.log").string() + " 2>&1";
  const int status = system(command.c_str());
  EXPECT_EQ(status, 0) << "dosbox failed or timed out; see " << (root / "dosbox.log");
}

Outcome DosBox::Collect() {
  Outcome run;
  const std::string rc = Read("RC.TXT");
  // stoi stops at the line end, so "5\r\n" gives 5. With no code recorded, exit_code keeps its
  // initial value.
  if (!rc.empty()) run.exit_code = std::stoi(rc);
  run.output = Read("STDOUT.TXT");
  run.screen = Screen(Read("SCREEN.DMP"));
  EXPECT_TRUE(run.screen.complete()) << "no screen dump; see " << (root_ / "dosbox.log");
  return run;
}

DosBox& DosSession::Lindra(const std::string& tail, const std::string& keys) {
  boxes_.push_back(std::make_unique<DosBox>());
  calls_.push_back({"LINDRA.COM", tail, keys});
  // The caller puts input files into the returned box before Run. The box lives on the heap, so
  // the reference stays good as boxes_ grows.
  return *boxes_.back();
}

DosBox& DosSession::FileOps(const std::string& tail) {
  boxes_.push_back(std::make_unique<DosBox>());
  calls_.push_back({"FILEOPS.COM", tail, ""});
  return *boxes_.back();
}

std::vector<Outcome> DosSession::Run() {
  std::vector<DosBox*> boxes;
  for (size_t i = 0; i < boxes_.size(); i++) {
    // boxes_ and calls_ grow together, so index i pairs a box with its call.
    boxes_[i]->Prepare(calls_[i].program, calls_[i].tail, calls_[i].keys);
    boxes.push_back(boxes_[i].get());
  }
  std::vector<Outcome> outcomes;
  // RunDosBox takes the first box's folder for the session and so needs at least one.
  if (boxes.empty()) return outcomes;
  DosBox::RunDosBox(boxes);
  for (const auto& box : boxes_) outcomes.push_back(box->Collect());
  return outcomes;
}

std::string NumberedLines(int n) {
  std::string text;
  for (int i = 0; i < n; i++) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

}  // namespace dos_e2e
