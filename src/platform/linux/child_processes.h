// Child processes on Linux: started by path with an argument vector (fork
// and execv, never a shell), their standard streams on pipes, each the
// leader of its own process group and killed when this process dies.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/children.h"

namespace ferrowick::platform {

class ChildProcesses {
 public:
  ChildProcesses() = default;
  // Kills and reaps whatever still runs.
  ~ChildProcesses();
  ChildProcesses(const ChildProcesses&) = delete;
  ChildProcesses& operator=(const ChildProcesses&) = delete;

  ChildStart start(const ChildSpec& spec);
  bool send(int child, std::string_view bytes);
  void close_input(int child);
  std::optional<int> wait();
  // Until the child's standard output holds `bytes`, it ends, or a signal
  // cuts the wait.
  enum class OutputWait { Arrived, Ended, Interrupted };
  OutputWait wait_output(int child, std::size_t bytes);
  [[nodiscard]] std::string output(int child) const;
  [[nodiscard]] std::string error_output(int child) const;
  [[nodiscard]] ChildEnd end(int child) const;
  // To every child not yet reaped, and its process group; but SIGKILL
  // after a SIGCONT.
  void signal_all(int signal_number);
  void end_all();
  // Where a wait names a child that stays stopped.
  void set_notice(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }
  static constexpr int stopped_notice_seconds = 10;

 private:
  struct Child {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    int errors = -1;
    std::string output_text;
    std::string error_text;
    bool reaped = false;
    bool returned = false;
    ChildEnd end;
    std::int64_t stopped_since = -1;  // monotonic seconds; -1 while it runs
    bool named_stopped = false;
  };

  void reap(Child& child);
  // Reads what is there on any open output pipe, waiting for the first; false
  // when none is open or a signal came.
  bool read_some_output();
  [[nodiscard]] const Child* find(int child) const;
  // Children stopped for stopped_notice_seconds, each named once a stop.
  void name_stopped_children();

  std::vector<Child> children_;
  std::function<void(const std::string&)> notice_;
  bool quiet_ = false;  // the last wait for output saw none for a second
};

}  // namespace ferrowick::platform
