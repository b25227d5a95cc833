// The program on a POSIX terminal.
#include "app/lindra.h"
#include "platform/posix/host.h"

int main(int argc, char** argv) {
  host::HostStart(argc, argv);
  LindraMain();
}
