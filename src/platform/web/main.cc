// The program in a web page: the script starts a fresh instance of the
// module for each run and calls web_run, which never returns (the run ends
// through page_exit).
#include "app/lindra.h"
#include "platform/web/web_page.h"

extern "C" LINDRA_PAGE_EXPORT(web_run) void WebRun() { LindraMain(); }
