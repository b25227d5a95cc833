/*
 * Runs outside programs on files in a test's folder and hands back what they printed. RunPpl and
 * RunPascal give a nonzero exit as ok false. A client whose macro is undefined at build time
 * yields false from its Have function and a default Printed from its Run function, so a test asks
 * first.
 */
#include "clients.h"

#include <unistd.h>

#include "batch_run.h"

namespace batch_test {
namespace {

constexpr const char* kIconv = "/usr/bin/iconv";

}  // namespace

bool HavePpl() {
#ifdef LINDRA_PPL
  return access(LINDRA_PPL, X_OK) == 0;
#else
  return false;
#endif
}

bool HaveFpc() {
#ifdef LINDRA_FPC
  // Only the macro counts here; unlike HavePpl, nothing checks that the file is executable.
  return true;
#else
  return false;
#endif
}

bool HaveIconv() { return access(kIconv, X_OK) == 0; }

Printed RunPpl(const e2e::Folder& folder, const std::string& source) {
  Printed printed;
#ifdef LINDRA_PPL
  const e2e::Piped ran = RunProgram(folder, {"/bin/bash", LINDRA_PPL, folder.Path(source)});
  printed.ok = ran.code == 0;
  printed.out = ran.out;
  // Filled on success too, so ok alone tells a failure.
  printed.why = "ppl.sh exit " + std::to_string(ran.code) + ": " + ran.err;
#else
  (void)folder;
  (void)source;
#endif
  return printed;
}

Printed RunPascal(const e2e::Folder& folder, const std::string& include) {
  Printed printed;
#ifdef LINDRA_FPC
  // The include lands between begin and end, so it may hold statements but no declarations.
  folder.Write("check.pas", "program check;\nbegin\n{$I " + include + "}\nend.\n");
  const e2e::Piped compiled = RunProgram(folder, {LINDRA_FPC, "-v0", "check.pas"});
  if (compiled.code != 0) {
    // Free Pascal reports errors on standard output, hence both streams.
    printed.why = "fpc: " + compiled.out + compiled.err;
    return printed;
  }
  const e2e::Piped ran = RunProgram(folder, {folder.Path("check")});
  printed.ok = ran.code == 0;
  printed.out = ran.out;
  printed.why = "check exit " + std::to_string(ran.code) + ": " + ran.err;
#else
  (void)folder;
  (void)include;
#endif
  return printed;
}

std::string Iconv(const e2e::Folder& folder, const std::string& bytes, const std::string& from,
                  const std::string& to) {
  folder.Write("iconv.in", bytes);
  const e2e::Piped converted =
      RunProgram(folder, {kIconv, "-f", from, "-t", to, folder.Path("iconv.in")});
  // Partial output before a failure is dropped; empty input also gives an empty result.
  return converted.code == 0 ? converted.out : "";
}

}  // namespace batch_test
