// The check of the fuzz targets: a broken invariant prints what broke and
// aborts, which libFuzzer reports as a crash with the input that caused it,
// and which fails the replay test of the kept inputs.
#ifndef LINDRA_FUZZ_FUZZ_CHECK_H_
#define LINDRA_FUZZ_FUZZ_CHECK_H_

#include <stdio.h>
#include <stdlib.h>

#define FUZZ_CHECK(condition, what)                                                      \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      fprintf(stderr, "%s:%d: broken: %s (%s)\n", __FILE__, __LINE__, what, #condition); \
      abort();                                                                           \
    }                                                                                    \
  } while (0)

#endif  // LINDRA_FUZZ_FUZZ_CHECK_H_
