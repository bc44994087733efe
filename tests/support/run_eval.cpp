/*
 * Feeds lines to a command-line tool through two temporary files: a shell command redirects one in
 * as standard input and the other out as standard output, which is then read back line by line.
 */
#include "support/run_eval.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace ferrowick::testing {

std::vector<std::string> run_eval(const std::string& tool, const std::vector<std::string>& lines) {
  const std::filesystem::path directory = std::filesystem::temp_directory_path();
  const std::string tag = std::to_string(std::random_device{}());
  const std::filesystem::path input = directory / ("ferrowick-eval-in-" + tag);
  const std::filesystem::path output = directory / ("ferrowick-eval-out-" + tag);
  {
    // The block closes the stream at its end, so the lines are in the file before the command
    // reads it.
    std::ofstream stream(input, std::ios::binary);
    for (const std::string& line : lines) stream << line << '\n';
  }
  // A cross build's tests run under an emulator, and so must the tool.
  const char* emulator = std::getenv("FERROWICK_EMULATOR");
  const std::string prefix = emulator != nullptr && *emulator != '\0' ? std::string(emulator) + " " : "";
  const std::string command =
      prefix + "'" + tool + "' < '" + input.string() + "' > '" + output.string() + "'";
  // A nonzero status fails the test without stopping it, so the files are still read and removed.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::string> printed;
  std::ifstream stream(output, std::ios::binary);
  for (std::string line; std::getline(stream, line);) printed.push_back(line);
  std::filesystem::remove(input);
  std::filesystem::remove(output);
  return printed;
}

}  // namespace ferrowick::testing
