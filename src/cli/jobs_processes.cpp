/*
 * Runs the jobs with an empty third argument for run_jobs.
 */
#include "cli/jobs.h"
namespace ferrowick::cli {
int run_jobs(platform::Platform& p, const MeasureOptions& o) { return run_jobs(p, o, {}); }
}
