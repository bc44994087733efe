// The workers of --jobs as real processes: this program started again,
// through the platform's child processes.
#include <algorithm>

#include "measure/exit_status.h"
#include "measure/jobs.h"

namespace ferrowick::cli {
namespace {

class PlatformWorkers final : public WorkerProcesses {
 public:
  PlatformWorkers(platform::Platform& platform, std::string program)
      : platform_(platform), program_(program.empty() ? platform.own_executable() : std::move(program)) {}
  PlatformWorkers(const PlatformWorkers&) = delete;
  PlatformWorkers& operator=(const PlatformWorkers&) = delete;
  // Nothing of a series outlives it.
  ~PlatformWorkers() override {
    if (!finished_) platform_.end_children();
  }

  std::optional<std::string> start(int cpu, std::span<const std::string> arguments) override {
    const platform::ChildStart started =
        platform_.start_child({program_, std::vector<std::string>(arguments.begin(), arguments.end()), cpu});
    if (!started.child) return started.error;
    children_.push_back(*started.child);
    return std::nullopt;
  }

  // A worker is ready when its first byte (a line end) has come.
  // One that ends first never is: the others are let go without a release
  // (their input closed, they end at once) and only it is reported.
  bool wait_ready() override {
    for (std::size_t i = 0; i < children_.size(); ++i) {
      if (!platform_.wait_child_output(children_[i], 1)) {
        not_ready_ = i;
        for (const int child : children_) platform_.close_child_input(child);
        return false;
      }
    }
    return true;
  }

  // After a stop request the workers are let go unreleased instead.
  void release() override {
    const bool stopped = platform_.stop_request() != platform::StopRequest::None;
    for (const int child : children_) {
      if (stopped) {
        platform_.close_child_input(child);
      } else {
        (void)platform_.send_to_child(child, "x");
      }
    }
  }

  std::vector<WorkerEnd> finish() override {
    std::vector<bool> ended(children_.size(), false);
    std::vector<bool> victims(children_.size(), false);
    std::size_t left = children_.size();
    bool interrupted = false;
    while (left > 0) {
      const std::optional<int> child = platform_.wait_child();
      if (!child) {
        // A signal cut the wait. A stop request goes on to the workers, in
        // process groups of their own: each ends after its run in progress
        // with the runs it has done.
        if (!interrupted && platform_.stop_request() != platform::StopRequest::None) {
          interrupted = true;
          platform_.interrupt_children();
        }
        continue;
      }
      const auto at = std::find(children_.begin(), children_.end(), *child);
      if (at == children_.end()) continue;
      ended[static_cast<std::size_t>(at - children_.begin())] = true;
      --left;
      if (!platform_.child_end(*child).success()) {
        for (std::size_t i = 0; i < children_.size(); ++i) victims[i] = !ended[i];
        platform_.end_children();
        break;
      }
    }
    finished_ = true;
    std::vector<WorkerEnd> ends;
    for (std::size_t i = 0; i < children_.size(); ++i) {
      const platform::ChildEnd end = platform_.child_end(children_[i]);
      WorkerEnd worker;
      worker.output = platform_.child_output(children_[i]);
      worker.errors = platform_.child_error_output(children_[i]);
      if (end.kind == platform::ChildEnd::Kind::Signalled) {
        worker.signal = end.code;
        worker.signal_name = signal_name(end.description);
      } else {
        worker.status = end.code;
      }
      worker.ended_by_parent = not_ready_ ? i != *not_ready_ : victims[i];
      worker.max_resident_kib = end.max_resident_kib;
      ends.push_back(std::move(worker));
    }
    return ends;
  }

 private:
  // "killed by signal 9 (Killed)" -> "Killed".
  static std::string signal_name(const std::string& description) {
    const auto open = description.find('(');
    if (open == std::string::npos || description.back() != ')') return {};
    return description.substr(open + 1, description.size() - open - 2);
  }

  platform::Platform& platform_;
  std::string program_;
  std::vector<int> children_;
  std::optional<std::size_t> not_ready_;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<WorkerProcesses> worker_processes(platform::Platform& platform, std::string program) {
  return std::make_unique<PlatformWorkers>(platform, std::move(program));
}

int run_jobs(platform::Platform& platform, const MeasureOptions& options) {
  return run_jobs(platform, options, [&platform] { return worker_processes(platform); });
}

}  // namespace ferrowick::cli
