#include "app/options.h"

#include "platform/pc.h"
#include "runtime/console.h"
#include "runtime/system.h"
#include "screen/usage.h"

OutputStyle Style;

namespace {

struct BuiltInStyle {
  const char* option;
  const char* prefix;
  const char* suffix;
};

// Tested from the top down; -U, the user's own style, comes after these.
constexpr BuiltInStyle kStyles[] = {
    {"-P", "Write('", "');"},    {"-PL", "WriteLn('", "');"}, {"-S", "Print \"", "\""},
    {"-SL", "Println \"", "\""}, {"-SF", "FDput \"", "\""},   {"-SFL", "FDputln \"", "\""},
};

// A parameter is a run of bytes above 20h; anything else separates them.
bool IsSeparator(uint8_t b) { return b <= 0x20; }

// Finds the n-th run (from 1) in the tail; false when there are fewer.
bool FindParam(uint16_t n, uint8_t* start, uint8_t* length) {
  uint8_t tail[127];
  uint8_t size = DosCommandTail(tail);
  uint8_t i = 0;
  uint16_t found = 0;
  while (i < size) {
    while (i < size && IsSeparator(tail[i])) i++;
    if (i == size) break;
    uint8_t first = i;
    while (i < size && !IsSeparator(tail[i])) i++;
    if (++found == n) {
      *start = first;
      *length = static_cast<uint8_t>(i - first);
      return true;
    }
  }
  return false;
}

void AskUserStyle() {
  WriteNewLine();
  SetTextColor(3);
  WriteText("Input String for beging at line");
  WriteNewLine();
  SetTextColor(8);
  WriteText(".:");
  SetTextColor(15);
  ReadLine(Style.Prefix);
  SetTextColor(3);
  WriteText("Input String for the end of line");
  WriteNewLine();
  SetTextColor(8);
  WriteText(".:");
  SetTextColor(15);
  ReadLine(Style.Suffix);
  SetTextColor(7);
}

[[noreturn]] void RejectOption() {
  SetTextColor(4);
  WriteText(" Invalid Command..");
  WriteNewLine();
  SetTextColor(7);
  ShowUsage();
  SetTextColor(7);
  HaltProgram(1);
}

}  // namespace

String UpperStr(const String& s) {
  String upper;
  upper.length = s.length;
  for (uint8_t i = 0; i < s.length; i++) {
    uint8_t b = s.text[i];
    upper.text[i] = static_cast<uint8_t>(b >= 'a' && b <= 'z' ? b - 0x20 : b);
  }
  return upper;
}

uint16_t CommandParamCount() {
  uint16_t n = 0;
  uint8_t start, length;
  while (FindParam(static_cast<uint16_t>(n + 1), &start, &length)) n++;
  return n;
}

String CommandParam(uint16_t n) {
  String param;
  uint8_t tail[127];
  DosCommandTail(tail);
  uint8_t start, length;
  if (n == 0 || !FindParam(n, &start, &length)) return param;
  __builtin_memcpy(param.text, tail + start, length);
  param.length = length;
  return param;
}

void ChooseStyle() {
  if (CommandParamCount() == 0) {
    ShowUsage();
    HaltProgram(1);
  }
  String option = UpperStr(CommandParam(1));
  for (const BuiltInStyle& style : kStyles) {
    if (StrEqual(option, style.option)) {
      StrAssign(Style.Prefix, style.prefix);
      StrAssign(Style.Suffix, style.suffix);
      return;
    }
  }
  if (StrEqual(option, "-U")) {
    AskUserStyle();
    return;
  }
  RejectOption();
}
