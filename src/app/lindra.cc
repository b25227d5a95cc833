#include "app/lindra.h"

#include "app/form.h"
#include "app/options.h"
#include "app/run.h"
#include "runtime/console.h"
#include "runtime/system.h"
#include "screen/video.h"

void LindraMain() {
  // The services start in this order: the run time, the screen, the console.
  SysInit();
  InitVideo();
  ConsoleInit();
  ChooseStyle();
  RunForm();
  RunConversion();
  // The program's final step: the text colour back to light grey, then
  // exit code 0.
  SetTextColor(7);
  HaltProgram(0);
}
