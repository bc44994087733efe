/*
 * Plays the operating system for tests from scripted members, and records what the program asks of
 * it. Keys, input bytes and children are taken from the front of their queues, while the last
 * clock reading stays and repeats. Calls with an outside effect mostly leave a line in the event
 * list shared with the console recording, so a test can check the order across both. Nothing here
 * blocks: a wait with nothing scripted returns empty. The calls that end the process throw
 * FakeExit, which unwinds to the test.
 */
#include "support/fake_platform.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace ferrowick::platform {

OsVersion FakePlatform::os_version() {
  events.emplace_back("os_version");
  return version;
}

bool FakePlatform::stdin_is_console() { return stdin_console; }
bool FakePlatform::stdout_is_console() { return stdout_console; }

// The region lies in memory_, which this object owns; a second grant refills that buffer and may
// move it, so an earlier region must no longer be used.
MemoryRegion FakePlatform::obtain_memory(std::size_t max_bytes) {
  events.emplace_back("obtain_memory");
  if (memory_grant != MemoryGrant::Granted) return {memory_grant, {}};
  // Rounds down to whole 16-byte units: 100 bytes become 96.
  const std::size_t size = std::min(max_bytes, memory_available) / 16 * 16;
  // Over-allocate so the region can start on a 16-byte boundary.
  memory_.assign(size + 16, std::byte{0});
  auto* base = memory_.data();
  const auto misalignment = reinterpret_cast<std::uintptr_t>(base) % 16;
  // An address 8 past a boundary moves up by 8. The shift is at most 15, so the region still ends
  // within the 16 spare bytes.
  if (misalignment != 0) base += 16 - misalignment;
  return {MemoryGrant::Granted, std::span<std::byte>(base, size)};
}

void FakePlatform::ignore_break_requests() {
  events.emplace_back("ignore_break");
  break_ignored = true;
}
void FakePlatform::restore_break_requests() {
  events.emplace_back("restore_break");
  break_ignored = false;
}
void FakePlatform::install_divide_fault_handler() {
  events.emplace_back("install_divide_handler");
  divide_handler_installed = true;
}
void FakePlatform::restore_divide_fault_handler() {
  events.emplace_back("restore_divide_handler");
  divide_handler_installed = false;
}
// Runs the body directly; the second callback is never called, and a real divide fault would not
// be caught.
void FakePlatform::run_trapping_divide_faults(void (*body)(void*), void (*)(void*), void* context) {
  body(context);
}

void FakePlatform::keyboard_open() {
  events.emplace_back("keyboard_open");
  keyboard_is_open = true;
}

bool FakePlatform::key_waiting() { return !keys.empty(); }

KeyPress FakePlatform::take_key() {
  // Throws rather than inventing a key, so a caller that skips key_waiting shows up in the test.
  if (keys.empty()) throw std::logic_error("take_key with no key waiting");
  const KeyPress key = keys.front();
  keys.pop_front();
  return key;
}

void FakePlatform::discard_keys() {
  events.emplace_back("discard_keys");
  keys.clear();
}

std::optional<KeyPress> FakePlatform::wait_key() {
  events.emplace_back("wait_key");
  // A real keyboard would block here; the empty result lets a test without further keys finish.
  if (keys.empty()) return std::nullopt;
  return take_key();
}

void FakePlatform::keyboard_close() {
  events.emplace_back("keyboard_close");
  keyboard_is_open = false;
}

std::optional<std::uint8_t> FakePlatform::read_input_byte() {
  if (input.empty()) return std::nullopt;
  const std::uint8_t byte = input.front();
  input.pop_front();
  return byte;
}

TimeOfDay FakePlatform::local_time() {
  if (times.empty()) return {};
  const TimeOfDay time = times.front();
  // Readings a, b come out as a, b, b and so on; with none scripted the time is a default
  // TimeOfDay.
  if (times.size() > 1) times.pop_front();
  return time;
}

void FakePlatform::exit_process(int status) {
  write(queued);  // the end writes what is still queued, as on Linux
  events.emplace_back("exit:" + std::to_string(status));
  exit_status = status;
  // The function is [[noreturn]], so it can leave only by throwing; the status is stored first and
  // can also be read from the object.
  throw FakeExit{status};
}

std::int64_t FakePlatform::monotonic_nanoseconds() {
  if (monotonic_times.empty()) return 0;
  const std::int64_t time = monotonic_times.front();
  if (monotonic_times.size() > 1) monotonic_times.pop_front();
  return time;
}

SystemFacts FakePlatform::system_facts() { return facts; }
std::string FakePlatform::utc_time() { return utc_now; }
std::vector<int> FakePlatform::allowed_cpus() { return allowed; }
CpuTopology FakePlatform::cpu_topology() { return topology; }
bool FakePlatform::stdin_is_pipe() { return stdin_pipe; }

// Static, as it initialises the member `facts`. The CPU list here is separate from `allowed`,
// which allowed_cpus() returns, so a test that changes one may need to change the other.
SystemFacts FakePlatform::default_facts() {
  SystemFacts facts;
  facts.cpu_model = "Fake CPU @ 1.00GHz";
  facts.logical_cores = 4;
  facts.physical_cores = 4;
  facts.smt = false;
  facts.governor = "performance";
  facts.boost = false;
  facts.frequency_min_khz = 1'000'000;
  facts.frequency_max_khz = 1'000'000;
  facts.frequency_current_khz = 1'000'000;
  facts.load_average = 0.0;
  facts.allowed_cpus = "2";
  facts.allowed_cpu_count = 1;
  facts.address_randomisation = 2;
  facts.kernel_release = "6.1.0-fake";
  facts.c_library = "glibc 2.36";
  return facts;
}
bool FakePlatform::stderr_is_terminal() { return stderr_terminal; }
void FakePlatform::write_error_output(std::string_view bytes) { error_output.append(bytes); }

std::string FakePlatform::own_executable() { return "/fake/ferrowick"; }

ChildStart FakePlatform::start_child(const ChildSpec& spec) {
  // Recorded before anything can fail, so started_children also holds the attempts that did not
  // start.
  started_children.push_back(spec);
  events.emplace_back("start_child");
  if (child_script.empty()) return {std::nullopt, "no child scripted"};
  FakeChild child = std::move(child_script.front());
  child_script.pop_front();
  // A failed start uses up its script entry but gets no number, so the children that did start are
  // numbered 0, 1, 2 without gaps.
  if (!child.start_error.empty()) return {std::nullopt, child.start_error};
  children_.push_back(std::move(child));
  return {static_cast<int>(children_.size() - 1), {}};
}

bool FakePlatform::send_to_child(int child, std::string_view bytes) {
  // The event carries number and bytes, as in "send_to_child:0:go"; sending never fails.
  events.emplace_back("send_to_child:" + std::to_string(child) + ":" + std::string(bytes));
  return true;
}

void FakePlatform::close_child_input(int child) {
  events.emplace_back("close_child_input:" + std::to_string(child));
}

// Children come back in the order they started, whatever their scripted ends.
std::optional<int> FakePlatform::wait_child() {
  if (children_returned_ >= children_.size()) return std::nullopt;
  FakeChild& next = children_[children_returned_];
  // The signal is cleared as it is delivered: this wait returns empty with `stop` set, and the
  // next one returns the same child. An empty result also means that no child is left.
  if (next.signal_while_waited != StopRequest::None) {
    stop = next.signal_while_waited;
    next.signal_while_waited = StopRequest::None;
    return std::nullopt;
  }
  return static_cast<int>(children_returned_++);
}

// Does not wait: the scripted output is complete from the start, so a shorter one gives false at
// once. A number that was never started throws std::out_of_range.
bool FakePlatform::wait_child_output(int child, std::size_t bytes) {
  return children_.at(static_cast<std::size_t>(child)).output.size() >= bytes;
}

std::string FakePlatform::child_output(int child) {
  return children_.at(static_cast<std::size_t>(child)).output;
}

std::string FakePlatform::child_error_output(int child) {
  return children_.at(static_cast<std::size_t>(child)).error_output;
}

ChildEnd FakePlatform::child_end(int child) { return children_.at(static_cast<std::size_t>(child)).end; }

// Only counts the call; the children keep their scripted ends and are still returned by
// wait_child.
void FakePlatform::interrupt_children() {
  events.emplace_back("interrupt_children");
  ++child_interrupts;
}

void FakePlatform::terminate_children() {
  events.emplace_back("terminate_children");
  ++child_terminations;
}

void FakePlatform::hang_up_children() {
  events.emplace_back("hang_up_children");
  ++child_hang_ups;
}

void FakePlatform::end_children() {
  events.emplace_back("end_children");
  // Treats every child started so far as returned, so wait_child has nothing more to give until
  // another one starts.
  children_returned_ = children_.size();
}

}  // namespace ferrowick::platform

namespace ferrowick::platform {

// The scripted result of the stream decides: bytes are kept only when it says Written. This path
// does not go through write(), so it adds no event and leaves queued text alone.
WriteResult FakePlatform::write_stream(StandardStream stream, std::string_view bytes) {
  const WriteResult& result = stream == StandardStream::Output ? output_write : error_write;
  if (result.outcome == WriteResult::Outcome::Written) {
    (stream == StandardStream::Output ? output : error_output).append(bytes);
    if (stream == StandardStream::Output) largest_write = std::max(largest_write, bytes.size());
  } else {
    ++failed_writes;
  }
  return result;
}

void FakePlatform::end_by_broken_pipe() {
  events.emplace_back("end_by_broken_pipe");
  exit_status = broken_pipe_status;
  // Unlike exit_process, this drops what is still queued.
  throw FakeExit{broken_pipe_status};
}

void FakePlatform::catch_stop_requests() { stop_requests_caught = true; }
StopRequest FakePlatform::stop_request() { return stop; }
void FakePlatform::note_progress_width(std::size_t columns) { progress_width = columns; }
void FakePlatform::erase_progress_line() {
  // A width of 5 gives a carriage return, five blanks and another return. The width then goes to
  // 0, so a second call adds nothing.
  if (progress_width > 0) error_output += "\r" + std::string(progress_width, ' ') + "\r";
  progress_width = 0;
}
const ClearingSequences& FakePlatform::clearing_sequences() { return clearing; }
int FakePlatform::terminal_columns(StandardStream stream) {
  return stream == StandardStream::Error ? stderr_width : stdout_width;
}
bool FakePlatform::locale_is_utf8() { return utf8_locale; }

std::optional<std::string> FakePlatform::check_output_file(const std::string& path) {
  // Looks up the path as spelled: refusing "a" does not refuse "./a".
  const auto refused = refused_paths.find(path);
  if (refused == refused_paths.end()) return std::nullopt;
  return refused->second;
}

std::optional<std::string> FakePlatform::write_file_whole(const std::string& path,
                                                          const FileContent& content) {
  // A refused path returns before `content` is called, so nothing is produced for it.
  if (auto refused = check_output_file(path)) return refused;
  std::string bytes;
  content([&bytes, this](std::string_view piece) {
    bytes.append(piece);
    largest_write = std::max(largest_write, piece.size());
  });
  // Stored only once `content` has returned; if it throws, the earlier file stays as it was.
  files[path] = std::move(bytes);
  return std::nullopt;
}

std::optional<std::string> FakePlatform::read_file(const std::string& path, std::size_t max_bytes,
                                                   std::string& bytes) {
  const auto file = files.find(path);
  if (file == files.end()) return std::string("No such file or directory");
  // A file of exactly max_bytes is still read. On either error `bytes` is left untouched.
  if (file->second.size() > max_bytes)
    return std::string("larger than ") + std::to_string(max_bytes) + " bytes";
  bytes = file->second;
  return std::nullopt;
}

bool FakePlatform::same_output_file(const std::string& first, const std::string& second) {
  // Strips repeated prefixes, so "././a" equals "a", while "../a" stays as it is.
  const auto plain = [](std::string_view path) {
    while (path.starts_with("./")) path.remove_prefix(2);
    return path;
  };
  return plain(first) == plain(second);
}

int FakePlatform::stop_count() { return stops; }

}  // namespace ferrowick::platform
