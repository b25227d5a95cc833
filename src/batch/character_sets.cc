/*
 * Turns character set results into message text: the runtime's Put functions emit bytes through
 * Append into a string, while Utf8Inputs gathers input names in the order they are judged or noted
 * and makes one notice of them.
 */
#include "batch/character_sets.h"

#include "runtime/batch_words.h"

namespace batch {

std::string RecodingName(Recoding recoding) {
  switch (recoding) {
    case kRecodeUtf8ToCp437:
      return "UTF-8 to CP437";
    case kRecodeCp437ToUtf8:
      return "CP437 to UTF-8";
    case kRecodeNone:
      break;
  }
  return "";
}

namespace {

void Append(void* to, uint8_t b) { static_cast<std::string*>(to)->push_back(static_cast<char>(b)); }

}  // namespace

std::string RefusalReason(const Unrecodable& refusal) {
  std::string reason;
  PutRefusalReason(refusal, Append, &reason);
  return reason;
}

void Utf8Inputs::Judge(const std::string& input, const uint8_t* bytes, uint32_t n) {
  if (IsUtf8BeyondAscii(bytes, n)) names_.push_back(input);
}

std::string Utf8Inputs::Notice() const {
  if (names_.empty()) return "";
  std::string notice;
  // Only the first name is passed, with the number of the others: for three inputs, the first name
  // and 2.
  PutUtf8Notice(reinterpret_cast<const uint8_t*>(names_[0].data()),
                static_cast<uint32_t>(names_[0].size()), names_.size() - 1, Append, &notice);
  return notice;
}

}  // namespace batch
