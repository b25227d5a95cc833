// The program on MS-DOS: start.S calls DosMain once the segment is ready.
#include "app/lindra.h"
#include "platform/dos/host.h"
#include "platform/dos/startup.h"

extern "C" void DosMain() {
  dos::StartHost();
  LindraMain();
}
