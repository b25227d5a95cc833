// lindra-batch on POSIX and on Windows, where its entry is wmain with the
// arguments in UTF-16.
#include "batch/batch.h"
#include "platform/batch/batch_process.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return batch::BatchMain(batch_host::Arguments(argc, argv)); }
#else
int main(int argc, char** argv) { return batch::BatchMain(batch_host::Arguments(argc, argv)); }
#endif
