// Runs the real ferrowick-eval binary on input lines and returns every line it prints.
#pragma once

#include <string>
#include <vector>

namespace ferrowick::testing {

std::vector<std::string> run_eval(const std::string& tool, const std::vector<std::string>& lines);

}  // namespace ferrowick::testing
