// The real clients of lindra-batch's escaped output, for the tests that
// compile it and run it: the PPL compiler and runner (LINDRA_PPL, the
// tool chain's ppl.sh), Free Pascal (LINDRA_FPC) and iconv, whose table of
// code page 437 is the one that --cp437 and --utf8 follow.  A test skips
// when the one it needs is missing.
#ifndef LINDRA_TESTS_BATCH_CLIENTS_H_
#define LINDRA_TESTS_BATCH_CLIENTS_H_

#include <string>

#include "folder.h"

namespace batch_test {

// What a program printed, or why there is nothing: a failure to compile
// or to run, with the messages.
struct Printed {
  bool ok = false;
  std::string out;
  std::string why;
};

bool HavePpl();
bool HaveFpc();
bool HaveIconv();

// A PPL source of the folder compiled and run: the bytes it printed (a
// Println ends its line with CR LF).
Printed RunPpl(const e2e::Folder& folder, const std::string& source);

// A Pascal include file of the folder, the body of a program, compiled by
// Free Pascal and run.
Printed RunPascal(const e2e::Folder& folder, const std::string& include);

// Bytes in one character set written in the other by iconv ("CP437",
// "UTF-8"); empty when iconv refuses them.
std::string Iconv(const e2e::Folder& folder, const std::string& bytes, const std::string& from,
                  const std::string& to);

}  // namespace batch_test

#endif  // LINDRA_TESTS_BATCH_CLIENTS_H_
