// lindra-batch -j: several files converted at once, each in a worker of
// its own (platform/batch/workers.h), with everything that a user sees as
// in a run of one job: each file's output, its lines on standard error in
// the order of the files, the exit code of the first failure in that
// order.
#ifndef LINDRA_BATCH_JOBS_H_
#define LINDRA_BATCH_JOBS_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "batch/options.h"

namespace batch {

// Converts the files of options, up to jobs at once, each by
// convert(context, file, &noted), which tells its own lines and sets noted
// for a file that the run's last notice names (its input is UTF-8), in workers that take
// a few files each (one large file, or small ones up to some megabytes); missing[i] says that
// file i reached no file when the run started (an earlier output may make
// it).  Returns the first failure in the order of the files, 0 if none.
//
// A conversion that one job could see depend on an earlier one waits for
// it: in one job an output is refused where an earlier file's output was
// put in place (held for the rest of the run), so a file whose output may
// be an earlier one's, by any name, starts only once that one has ended
// and its output is held; and an input that reached no file waits for
// every earlier file.  Where there is no worker (Windows, or none can be
// made) a file is converted in the program itself, after those before it.
// noted[i] is set for each file whose convert set noted.
using ConvertFunction = uint16_t (*)(void* context, const std::string& file, bool* noted);
uint16_t ConvertInJobs(const Options& options, const std::vector<bool>& missing, unsigned jobs,
                       ConvertFunction convert, void* context, std::vector<bool>* noted);

}  // namespace batch

#endif  // LINDRA_BATCH_JOBS_H_
