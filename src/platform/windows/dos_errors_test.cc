/*
 * Runs a table of Windows codes through DosErrorFromWindows and compares each result with the DOS
 * number expected.
 */
#include "platform/windows/dos_errors.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(DosErrorsTest, WindowsCodesBecomeTheDosNumbersTheProgramReports) {
  // Code 31 gives 150 + (31 - 19) = 162, the same as a general failure, so its row passes even if
  // the device range ends at 30.
  struct Case {
    uint32_t code;
    uint16_t dos;
  } cases[] = {
      {2, 2},     {3, 3},      {4, 4},     {5, 5},     {1, 162},    {6, 162},  {8, 162},
      {12, 5},    {15, 3},     {16, 5},    {17, 162},  {18, 162},   {19, 150}, {21, 152},
      {29, 160},  {30, 161},   {31, 162},  {32, 5},    {33, 5},     {80, 5},   {39, 101},
      {112, 101}, {1295, 101}, {109, 160}, {232, 160}, {123, 3},    {161, 3},  {206, 3},
      {267, 3},   {1921, 3},   {0, 162},   {87, 162},  {1117, 162}, {50, 162},
  };
  for (const Case& c : cases) EXPECT_EQ(DosErrorFromWindows(c.code), c.dos) << c.code;
}

}  // namespace
}  // namespace host
