/*
 * Checks the errno mapping against DOS numbers written out as literals, so a changed constant
 * fails here too.
 */
#include "platform/posix/dos_errors.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>

namespace host {
namespace {

TEST(DosErrorFromErrnoTest, MapsHostReasonsToDosNumbers) {
  // The last four errno values have no row in the table and reach 162 through the fallback; EIO
  // reaches it through its own row.
  const struct {
    int error;
    uint16_t dos;
  } kCases[] = {
      {ENOENT, 2},   {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {ELOOP, 3},    {EMFILE, 4},   {ENFILE, 4},
      {EACCES, 5},   {EPERM, 5},    {EISDIR, 5},       {ETXTBSY, 5},  {EEXIST, 5},   {ENOSPC, 101},
      {EDQUOT, 101}, {EFBIG, 101},  {EROFS, 150},      {ENXIO, 152},  {ENODEV, 152}, {EPIPE, 160},
      {EIO, 162},    {EINVAL, 162}, {EOPNOTSUPP, 162}, {EAGAIN, 162}, {ENOMEM, 162},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.dos, DosErrorFromErrno(c.error)) << strerror(c.error);
  }
}

}  // namespace
}  // namespace host
