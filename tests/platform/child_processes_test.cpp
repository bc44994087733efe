// Child processes on Linux, with the real program as the child: its output
// read back, a start that cannot happen named, a stopped child continued to
// take a stop request, and a child killed with its process group.
#include "platform/linux/child_processes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "version.h"

namespace ferrowick::platform {
namespace {

// A command name as a shell would find it: children start by path, never
// through a shell, and a cross build names its emulator by name alone.
std::string on_path(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return name;
}

// The program, under the emulator when a cross build names one.
ChildSpec program(std::vector<std::string> arguments) {
  ChildSpec spec{FERROWICK_BINARY, std::move(arguments), std::nullopt};
  const char* emulator = std::getenv("FERROWICK_EMULATOR");
  if (emulator == nullptr || *emulator == '\0') return spec;
  std::istringstream words(emulator);
  std::vector<std::string> prefix{std::istream_iterator<std::string>(words),
                                  std::istream_iterator<std::string>()};
  spec.arguments.insert(spec.arguments.begin(), spec.program);
  spec.arguments.insert(spec.arguments.begin(), prefix.begin() + 1, prefix.end());
  spec.program = on_path(prefix.front());
  return spec;
}

TEST(ChildProcesses, ReadTheOutputOfEachChildAndHowItEnded) {
  ChildProcesses children;
  const ChildStart version = children.start(program({"--version"}));
  const ChildStart refused = children.start(program({"--runs", "0"}));
  ASSERT_TRUE(version.child && refused.child) << version.error << refused.error;
  std::vector<int> ended;
  while (ended.size() < 2)
    if (const std::optional<int> child = children.wait()) ended.push_back(*child);
  EXPECT_EQ(ended.size(), 2U);
  EXPECT_EQ(children.output(*version.child), "ferrowick " + std::string(program_version) + "\n");
  EXPECT_TRUE(children.end(*version.child).success());
  EXPECT_EQ(children.output(*refused.child), "");
  EXPECT_NE(children.error_output(*refused.child).find("--runs '0'"), std::string::npos);
  const ChildEnd end = children.end(*refused.child);
  EXPECT_EQ(end.kind, ChildEnd::Kind::Exited);
  EXPECT_EQ(end.code, 2);
  EXPECT_EQ(end.description, "exited with status 2");
}

TEST(ChildProcesses, AStartThatCannotHappenIsNamed) {
  ChildProcesses children;
  const ChildStart missing = children.start({"/nonexistent/ferrowick", {}, std::nullopt});
  EXPECT_FALSE(missing.child);
  EXPECT_EQ(missing.error, "cannot run '/nonexistent/ferrowick': No such file or directory");
  const ChildStart no_cpu = children.start({FERROWICK_BINARY, {"--version"}, -1});
  EXPECT_FALSE(no_cpu.child);
  EXPECT_EQ(no_cpu.error, "no CPU -1 on this system");
  // A CPU the set can name but this machine does not have.
  const ChildStart absent_cpu = children.start({FERROWICK_BINARY, {"--version"}, 1023});
  EXPECT_FALSE(absent_cpu.child);
  EXPECT_EQ(absent_cpu.error, "cannot run on CPU 1023: Invalid argument");
  EXPECT_FALSE(children.wait()) << "a failed start left a child to wait for";
}

TEST(ChildProcesses, AStopAskedForWhileTheChildStartsWaitsUntilItTakesIt) {
  // Sent at once, before the program can have its handlers: held, then
  // taken as a stop request after one run, with the report of that run.
  ChildProcesses children;
  ChildSpec spec = program({"--processes", "1", "--runs", "10000", "--json"});
  spec.hold_stop_signals = true;
  const ChildStart started = children.start(spec);
  ASSERT_TRUE(started.child) << started.error;
  children.signal_all(SIGINT);
  while (!children.wait()) {
  }
  const ChildEnd end = children.end(*started.child);
  EXPECT_EQ(end.description, "exited with status 130");
  EXPECT_NE(children.output(*started.child).find("\"interrupted\":true"), std::string::npos);
}

// Whether /proc says the process is stopped, waiting up to a minute for it.
bool comes_to_a_stop(const std::string& pid) {
  for (int tries = 0; tries < 6000; ++tries) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T') return true;
    ::usleep(10'000);
  }
  return false;
}

// Standard output closed long before the error output ends: the child is
// returned with all it said there.
TEST(ChildProcesses, AChildIsReturnedOnlyOnceItsErrorOutputHasEnded) {
  ChildProcesses children;
  const ChildStart started =
      children.start({"/bin/sh", {"-c", "exec >&-; sleep 0.2; echo late >&2"}, std::nullopt});
  ASSERT_TRUE(started.child) << started.error;
  std::optional<int> ended;
  while (!(ended = children.wait())) {
  }
  EXPECT_EQ(children.error_output(*ended), "late\n");
}

TEST(ChildProcesses, AStopRequestContinuesAStoppedChildFirst) {
  // A child that catches SIGTERM and stops itself: held stopped, it would
  // never take the request.
  ChildProcesses children;
  const ChildStart started =
      children.start({"/bin/sh",
                      {"-c", "trap 'exit 7' TERM; echo $$; kill -STOP $$; while :; do sleep 0.05; done"},
                      std::nullopt});
  ASSERT_TRUE(started.child) << started.error;
  ASSERT_EQ(children.wait_output(*started.child, 2), ChildProcesses::OutputWait::Arrived);
  std::string pid = children.output(*started.child);
  while (pid.back() != '\n') {
    ASSERT_EQ(children.wait_output(*started.child, pid.size() + 1), ChildProcesses::OutputWait::Arrived);
    pid = children.output(*started.child);
  }
  pid.pop_back();
  ASSERT_TRUE(comes_to_a_stop(pid));
  children.signal_all(SIGTERM);
  while (!children.wait()) {
  }
  EXPECT_EQ(children.end(*started.child).description, "exited with status 7");
}

TEST(ChildProcesses, EndingTheChildrenKillsThemAndReapsThem) {
  ChildProcesses children;
  const ChildStart started = children.start(program({"--processes", "1", "--runs", "10000", "--json"}));
  ASSERT_TRUE(started.child) << started.error;
  children.end_all();
  const ChildEnd end = children.end(*started.child);
  EXPECT_EQ(end.kind, ChildEnd::Kind::Signalled);
  EXPECT_EQ(end.code, 9);
  EXPECT_EQ(end.description.rfind("killed by signal 9 (", 0), 0U) << end.description;
  EXPECT_FALSE(children.wait());
}

}  // namespace
}  // namespace ferrowick::platform
