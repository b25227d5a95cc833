// The program in a Windows console.
#include "app/lindra.h"
#include "platform/windows/host.h"

int wmain(int argc, wchar_t** argv) {
  host::HostStart(argc, argv);
  LindraMain();
}
