/*
 * Looks the first parameter up among the built-in styles, then tries it as the option that asks
 * for both strings at the console. Either path fills both halves of Style before ChooseStyle
 * returns; the others end the program.
 */
#include "app/options.h"

#include "runtime/command_line.h"
#include "runtime/console.h"
#include "runtime/styles.h"
#include "runtime/system.h"
#include "screen/usage.h"

OutputStyle Style;

namespace {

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
  // Color 7 replaces the 15 of the typed answer, so later output does not come out bright.
  SetTextColor(7);
}

// The usage screen clears " Invalid Command.." at once: a script is told
// which option was wrong.
[[noreturn]] void RejectOption(const String& option) {
  SetTextColor(4);
  WriteText(" Invalid Command..");
  WriteNewLine();
  SetTextColor(7);
  ShowUsage();
  SetTextColor(7);
  constexpr char kInvalid[] = ": invalid option";
  char why[sizeof option.text + sizeof kInvalid];
  uint16_t n = 0;
  for (uint8_t i = 0; i < option.length; i++) why[n++] = static_cast<char>(option.text[i]);
  // The range takes in the closing NUL of kInvalid, so why becomes a C string: for "-X", 2
  // characters and 17 bytes make n 19.
  for (char c : kInvalid) why[n++] = c;
  HaltUnseen(1, why);
}

}  // namespace

void ChooseStyle() {
  if (CommandParamCount() == 0) {
    ShowUsage();
    HaltProgram(1);
  }
  const String given = CommandParam(1);
  if (const BuiltInStyle* style = FindStyle(given.text, given.length)) {
    StrAssign(Style.Prefix, style->prefix);
    StrAssign(Style.Suffix, style->suffix);
    return;
  }
  if (MatchesOption(given.text, given.length, kUserStyleOption)) {
    AskUserStyle();
    return;
  }
  RejectOption(given);
}
