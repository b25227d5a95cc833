// What lindra-batch says about the character sets of its files: the name
// of a change of character set (-v), why a character could not be changed,
// and the notice that a PPL style's input is UTF-8, which the board shows
// as other characters.
#ifndef LINDRA_BATCH_CHARACTER_SETS_H_
#define LINDRA_BATCH_CHARACTER_SETS_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "runtime/recode.h"

namespace batch {

// "UTF-8 to CP437", "CP437 to UTF-8", or empty for none.
std::string RecodingName(Recoding recoding);

// Why a change of character set stopped, for the line that names the file
// and the line: "'€' (U+20AC) has no code page 437 form".  A character or
// byte that a terminal would act on is shown as \xHH.
std::string RefusalReason(const Unrecodable& refusal);

// The inputs that hold UTF-8 text beyond ASCII, told once a run.
class Utf8Inputs {
 public:
  // Looks at the first bytes of an input (its first block, up to 64 KiB).
  void Judge(const std::string& input, const uint8_t* bytes, uint32_t n);
  // An input that another process (a job's worker) judged so.
  void Note(const std::string& input) { names_.push_back(input); }
  // How many inputs were judged so.
  size_t Count() const { return names_.size(); }
  // The one line for the run, or empty when no input was UTF-8.
  std::string Notice() const;

 private:
  std::vector<std::string> names_;
};

}  // namespace batch

#endif  // LINDRA_BATCH_CHARACTER_SETS_H_
