// The page's folder as the page's own drivers reach it: files by their
// UTF-8 names (the names of the user's files, not code page 437 names
// typed in the form), on the same handles and held files as the DOS calls.
#ifndef LINDRA_PLATFORM_WEB_PAGE_FILES_H_
#define LINDRA_PLATFORM_WEB_PAGE_FILES_H_

#include <stdint.h>

#include "platform/held_files.h"

namespace web {

// As DosOpen and DosCreate, on a UTF-8 name.  A refused creation gives
// kDosAccessDenied and *cause (when given) why: HeldCause of what holds the
// file.
uint16_t OpenFolderFile(const uint8_t* name, uint32_t length, uint16_t* handle);
uint16_t CreateFolderFile(const uint8_t* name, uint32_t length, uint16_t* handle,
                          const char** cause = nullptr);
// Holds the file of that name, if the folder has one, for the rest of the
// run: an input named for the run, or an output that it wrote.
void HoldForRun(const uint8_t* name, uint32_t length, platform::Holder holder);
// The output being written on handle is left out: closing the handle puts
// nothing in the folder, which keeps any file of that name as it was.
void DiscardFolderFile(uint16_t handle);
// What is known of the last failure ("NAME: reason"), and its length.
const uint8_t* LastFailure(uint16_t* length);

}  // namespace web

#endif  // LINDRA_PLATFORM_WEB_PAGE_FILES_H_
