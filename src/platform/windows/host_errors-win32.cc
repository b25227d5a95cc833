/*
 * Turns a Windows error code into a DOS error number or a UTF-8 reason.
 */
#include <windows.h>

#include "platform/hosted/host_errors.h"
#include "platform/windows/dos_errors.h"
#include "platform/windows/wide_text.h"

namespace host {

uint16_t DosErrorOfHostCode(uint32_t code) { return DosErrorFromWindows(code); }

std::string HostReason(uint32_t code) {
  wchar_t text[512];
  // No arguments are passed, so inserts such as %1 stay in the text unexpanded. An unknown code or
  // a text too long for the buffer gives 0, and the number is reported instead.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, sizeof text / sizeof text[0], nullptr);
  // Windows ends its texts with a line end, sometimes after a blank.
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ')) n--;
  if (n > 0) return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), n));
  return "Windows error " + std::to_string(code);
}

}  // namespace host
