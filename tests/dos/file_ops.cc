// FILEOPS.COM: the DOS host's file calls, run in DOSBox one by one as its
// command tail names them, so that a test can reach rules of the host that
// the program's own steps never do (such as a file open twice).  Each
// parameter is one call: "o" and a name opens the file, "c" and a name
// creates it, "x" and a name closes the handle that the last call on that
// name got.  Standard output gets each call's result, the DOS error number
// or 0, followed by a blank, and CR LF at the end.
#include <stdint.h>

#include "platform/dos/host.h"
#include "platform/dos/startup.h"
#include "platform/pc.h"

namespace {

constexpr int kMaxNames = 16;

struct Opened {
  uint8_t name[kDosTailMax];
  uint8_t length = 0;
  uint16_t handle = 0;
};

Opened opened[kMaxNames];
int opened_count = 0;

bool SameName(const Opened& o, const uint8_t* name, uint8_t length) {
  if (o.length != length) return false;
  for (uint8_t i = 0; i < length; i++) {
    if (o.name[i] != name[i]) return false;
  }
  return true;
}

Opened* Find(const uint8_t* name, uint8_t length) {
  for (int i = opened_count - 1; i >= 0; i--) {
    if (SameName(opened[i], name, length)) return &opened[i];
  }
  return nullptr;
}

void Remember(const uint8_t* name, uint8_t length, uint16_t handle) {
  if (opened_count == kMaxNames) return;
  Opened& o = opened[opened_count++];
  for (uint8_t i = 0; i < length; i++) o.name[i] = name[i];
  o.length = length;
  o.handle = handle;
}

void WriteNumber(uint16_t n) {
  uint8_t digits[6];
  int i = 6;
  digits[--i] = ' ';
  do {
    digits[--i] = static_cast<uint8_t>('0' + n % 10);
    n = static_cast<uint16_t>(n / 10);
  } while (n != 0);
  DosWriteStdout(digits + i, static_cast<uint16_t>(6 - i));
}

uint16_t Run(uint8_t op, const uint8_t* name, uint8_t length) {
  uint16_t handle = 0;
  uint16_t error;
  switch (op) {
    case 'o':
      error = DosOpen(name, length, &handle);
      break;
    case 'c':
      error = DosCreate(name, length, &handle);
      break;
    case 'x': {
      Opened* o = Find(name, length);
      return o == nullptr ? kDosInvalidHandle : DosClose(o->handle);
    }
    default:
      return 1;  // no such call
  }
  if (error == 0) Remember(name, length, handle);
  return error;
}

}  // namespace

extern "C" void DosMain() {
  dos::StartHost();
  DosTakeOverInterrupts();
  uint8_t tail[kDosTailMax];
  uint8_t size = DosCommandTail(tail);
  uint8_t i = 0;
  while (i < size) {
    while (i < size && tail[i] <= ' ') i++;
    if (i == size) break;
    uint8_t start = i;
    while (i < size && tail[i] > ' ') i++;
    WriteNumber(Run(tail[start], tail + start + 1, static_cast<uint8_t>(i - start - 1)));
  }
  DosWriteStdout(reinterpret_cast<const uint8_t*>("\r\n"), 2);
  DosRestoreInterrupts();
  DosExit(0);
}
