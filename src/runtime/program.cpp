// The program's own body lives in its own file, so that the entry links
// without the workloads where a test supplies the body.
#include "runtime/program.h"

namespace ferrowick {

int program_entry(platform::Platform& platform) { return program_entry(platform, run_benchmark); }

}  // namespace ferrowick
