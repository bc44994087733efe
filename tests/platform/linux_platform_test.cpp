#include "platform/linux/linux_platform.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "clock/clock.h"
#include "platform/linux/signal_handling.h"
#include "platform/linux/sys_io.h"

namespace ferrowick::platform {
namespace {

LinuxPlatform& platform() {
  static LinuxPlatform instance;
  return instance;
}

TEST(LinuxPlatform, MemoryIsGrantedZeroedAndAligned) {
  const MemoryRegion region = platform().obtain_memory(640 * 1024 + 8);
  ASSERT_EQ(region.grant, MemoryGrant::Granted);
  ASSERT_EQ(region.bytes.size(), 640u * 1024 + 8);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(region.bytes.data()) % 16, 0u);
  EXPECT_TRUE(
      std::all_of(region.bytes.begin(), region.bytes.end(), [](std::byte b) { return b == std::byte{0}; }));
  region.bytes.back() = std::byte{1};  // writable to the last byte
  EXPECT_EQ(platform().obtain_memory(0).grant, MemoryGrant::Refused);
}

// A file written in pieces is the pieces in order; content that fails
// part-way leaves the old file as it was and no temporary file beside it.
TEST(LinuxPlatform, FilesAreWrittenWholeFromTheirPiecesOrNotAtAll) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(testing::TempDir()) / ("whole_file_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string path = (folder / "report.txt").string();
  const auto contents = [&path] {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  };
  const std::string long_piece(200'000, 'x');
  const std::vector<std::string_view> pieces = {"head\n", "", long_piece, "tail\n"};
  EXPECT_EQ(platform().write_file_whole(path,
                                        [&pieces](const BatchStreams::WriteBytes& write) {
                                          for (const std::string_view piece : pieces) write(piece);
                                        }),
            std::nullopt);
  EXPECT_EQ(contents(), "head\n" + long_piece + "tail\n");
  EXPECT_THROW(platform().write_file_whole(path,
                                           [](const BatchStreams::WriteBytes& write) {
                                             write("new ");
                                             throw std::runtime_error("no more");
                                           }),
               std::runtime_error);
  EXPECT_EQ(contents(), "head\n" + long_piece + "tail\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  fs::remove_all(folder);
}

TEST(LinuxPlatform, LocalTimeFieldsAreInRange) {
  const TimeOfDay time = platform().local_time();
  EXPECT_TRUE(time.hours >= 0 && time.hours <= 23);
  EXPECT_TRUE(time.minutes >= 0 && time.minutes <= 59);
  EXPECT_TRUE(time.seconds >= 0 && time.seconds <= 59);
  EXPECT_TRUE(time.hundredths >= 0 && time.hundredths <= 99);
}

TEST(TimeOfDay, HundredthsAreTruncatedAndEveryReadingLiesBeforeMidnight) {
  const struct {
    int hours, minutes, seconds;
    long nanoseconds;
    TimeOfDay expected;
    float seconds_since_midnight;
  } cases[] = {
      {0, 0, 0, 0, {0, 0, 0, 0}, 0.0f},
      {0, 0, 0, 9'999'999, {0, 0, 0, 0}, 0.0f},
      {0, 0, 0, 10'000'000, {0, 0, 0, 1}, 0.01f},
      {12, 0, 0, 999'999'999, {12, 0, 0, 99}, 43200.99f},
      {23, 59, 59, 990'000'000, {23, 59, 59, 99}, 86399.99f},
      {23, 59, 59, 999'999'999, {23, 59, 59, 99}, 86399.99f},
      // A leap second: the fields have no 60, and the day no 86400.
      {23, 59, 60, 0, {23, 59, 59, 0}, 86399.0f},
      {23, 59, 60, 999'999'999, {23, 59, 59, 99}, 86399.99f},
  };
  for (const auto& c : cases) {
    const TimeOfDay time = time_of_day(c.hours, c.minutes, c.seconds, c.nanoseconds);
    const std::string name = std::to_string(c.hours) + ":" + std::to_string(c.minutes) + ":" +
                             std::to_string(c.seconds) + " + " + std::to_string(c.nanoseconds) + " ns";
    EXPECT_EQ(std::tie(time.hours, time.minutes, time.seconds, time.hundredths),
              std::tie(c.expected.hours, c.expected.minutes, c.expected.seconds, c.expected.hundredths))
        << name;
    const Single t = seconds_since_midnight(time);
    EXPECT_EQ(t.native(), c.seconds_since_midnight) << name;
    EXPECT_LT(t.native(), 86400.0f) << name;
  }
}

TEST(LinuxPlatform, TheVersionIsTheKernelsMovedUpByTen) {
  const struct {
    const char* release;
    int major, minor;
  } cases[] = {
      {"6.1.0-18-amd64", 16, 1},
      {"5.15.153.1-microsoft-standard-WSL2", 15, 15},
      {"4.19", 14, 19},
      {"3", 13, 0},
      {"2.6.32", 12, 6},
      {"6.x", 16, 0},
      {"", 10, 0},
      {"linux", 10, 0},
      {"-1.2", 10, 0},
      {"1001.0", 10, 0},
  };
  for (const auto& c : cases) {
    const OsVersion version = os_version_from_release(c.release);
    EXPECT_EQ(std::tie(version.major, version.minor), std::tie(c.major, c.minor)) << c.release;
  }
  // The running kernel's, read (not the 10.0 of a release that says nothing):
  // every Linux kernel is 1.0 or newer.
  utsname names{};
  ASSERT_EQ(::uname(&names), 0);
  const OsVersion running = platform().os_version();
  const OsVersion expected = os_version_from_release(names.release);
  EXPECT_EQ(std::tie(running.major, running.minor), std::tie(expected.major, expected.minor));
  EXPECT_GT(running.major, 10);
}

// A SIGFPE as the kernel delivers it for a divide fault, with the fault's
// code. A process may send such a signal to itself only, on every
// architecture, including those whose divide never faults.
void signal_divide_fault(int code) {
  siginfo_t info{};
  info.si_signo = SIGFPE;
  info.si_code = code;
  (void)::syscall(SYS_rt_tgsigqueueinfo, ::getpid(), ::syscall(SYS_gettid), SIGFPE, &info);
}

// A body that notes how far it got around a divide fault with the code given.
struct FaultingBody {
  int code = FPE_INTDIV;
  int reached = 0;
};
void fault_in_body(void* context) {
  auto& body = *static_cast<FaultingBody*>(context);
  body.reached = 1;
  signal_divide_fault(body.code);
  body.reached = 2;
}
// The ending the fault calls, in the death test's child: the status says how
// far the body got (41: to the fault and not past it).
void end_with_progress(void* context) { std::_Exit(40 + static_cast<FaultingBody*>(context)->reached); }
void fault_again(void*) { signal_divide_fault(FPE_INTDIV); }

TEST(LinuxPlatformDeathTest, ADivideFaultEndsInPlaceThroughTheGivenEnding) {
  for (const int code : {FPE_INTDIV, FPE_FLTDIV}) {
    EXPECT_EXIT(
        {
          LinuxPlatform linux;
          linux.install_divide_fault_handler();
          FaultingBody body{code};
          linux.run_trapping_divide_faults(fault_in_body, end_with_progress, &body);
          std::_Exit(0);
        },
        testing::ExitedWithCode(41), "")
        << "si_code " << code;
  }
  // A fault while the ending runs, and one after the body has returned or
  // thrown, are crashes: the process ends by SIGFPE.
  EXPECT_EXIT(
      {
        LinuxPlatform linux;
        linux.install_divide_fault_handler();
        FaultingBody body;
        linux.run_trapping_divide_faults(fault_in_body, fault_again, &body);
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGFPE), "");
  EXPECT_EXIT(
      {
        LinuxPlatform linux;
        linux.install_divide_fault_handler();
        FaultingBody body;
        linux.run_trapping_divide_faults([](void*) {}, end_with_progress, &body);
        try {
          linux.run_trapping_divide_faults([](void*) { throw std::runtime_error("passes through"); },
                                           end_with_progress, &body);
        } catch (const std::runtime_error&) {
          signal_divide_fault(FPE_INTDIV);
        }
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGFPE), "");
}

// A SIGFPE that another process sent, or the program itself with raise, is
// no divide fault: inside the trap too it ends the process by that signal.
TEST(LinuxPlatformDeathTest, ASentSigfpeEndsTheProcessByThatSignal) {
  const struct {
    const char* how;
    void (*send)();
  } senders[] = {
      {"kill", [] { (void)::kill(::getpid(), SIGFPE); }},
      {"sigqueue", [] { (void)::sigqueue(::getpid(), SIGFPE, sigval{}); }},
      {"raise", [] { (void)std::raise(SIGFPE); }},
  };
  for (const auto& sender : senders) {
    EXPECT_EXIT(
        {
          LinuxPlatform linux;
          linux.install_divide_fault_handler();
          linux.run_trapping_divide_faults([](void* send) { reinterpret_cast<void (*)()>(send)(); },
                                           end_with_progress, reinterpret_cast<void*>(sender.send));
          std::_Exit(0);
        },
        testing::KilledBySignal(SIGFPE), "")
        << sender.how;
  }
}

volatile sig_atomic_t swapped_in_calls = 0;
extern "C" void count_swapped_in(int) { swapped_in_calls = swapped_in_calls + 1; }

// An action swapped in with one call takes the signal where the action found
// may go, and the found one stays where it must; either way a signal sent
// meanwhile waits for the outcome, and none is left held.
TEST(ActionSwap, TheFoundActionStaysWhereItMustAndASignalMeanwhileMeetsTheOutcome) {
  const struct {
    void (*found)(int);
    bool installed;
    int calls;  // of the new handler, for the one signal sent while swapping
  } cases[] = {{SIG_DFL, true, 1}, {SIG_IGN, false, 0}};
  struct sigaction saved {};
  ASSERT_EQ(::sigaction(SIGUSR2, nullptr, &saved), 0);
  for (const auto& row : cases) {
    (void)std::signal(SIGUSR2, row.found);
    swapped_in_calls = 0;
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGUSR2);
    struct sigaction action {};
    action.sa_handler = count_swapped_in;
    sigemptyset(&action.sa_mask);
    bool installed = false;
    {
      signals::ActionSwap swap(held);
      installed = swap.install(SIGUSR2, action,
                               [](const struct sigaction& found) { return found.sa_handler == SIG_IGN; });
      (void)std::raise(SIGUSR2);
      EXPECT_EQ(swapped_in_calls, 0) << "held while swapping";
    }
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGUSR2, nullptr, &now), 0);
    sigset_t blocked;
    ASSERT_EQ(::sigprocmask(SIG_BLOCK, nullptr, &blocked), 0);
    EXPECT_EQ(installed, row.installed) << row.calls;
    EXPECT_EQ(now.sa_handler, row.installed ? count_swapped_in : row.found);
    EXPECT_EQ(swapped_in_calls, row.calls);
    EXPECT_EQ(sigismember(&blocked, SIGUSR2), 0) << "the mask found is back";
  }
  (void)::sigaction(SIGUSR2, &saved, nullptr);
}

// A descriptor scripted through the seam: each step is what the descriptor
// holds until read; a read takes at most the count asked for and leaves the
// rest, as a file or a pipe does.
struct ReadStep {
  std::string bytes;  // empty with error 0 is the end
  int error = 0;
};

std::deque<ReadStep> read_steps;
int read_calls = 0;
std::size_t largest_read = 0;

long scripted_read(int, void* buffer, std::size_t count) {
  ++read_calls;
  largest_read = std::max(largest_read, count);
  if (read_steps.empty()) return 0;
  ReadStep& step = read_steps.front();
  if (step.error != 0) {
    errno = step.error;
    read_steps.pop_front();
    return -1;
  }
  const std::size_t n = std::min(count, step.bytes.size());
  std::memcpy(buffer, step.bytes.data(), n);
  step.bytes.erase(0, n);
  if (step.bytes.empty()) read_steps.pop_front();
  return static_cast<long>(n);
}

TEST(LinuxPlatform, RedirectedInputIsReadByteByByteUntilItsEnd) {
  struct Restore {
    ~Restore() { sys::io_calls() = sys::default_io_calls(); }
  } restore;
  sys::io_calls().read = scripted_read;
  read_steps = {{"", EINTR}, {"abc"}, {"\xff"}, {""}, {"never read"}};
  read_calls = 0;
  largest_read = 0;
  LinuxPlatform fresh;
  EXPECT_EQ(fresh.read_input_byte(), std::optional<std::uint8_t>('a'));
  // What the program has not asked for yet is still the descriptor's.
  ASSERT_FALSE(read_steps.empty());
  EXPECT_EQ(read_steps.front().bytes, "bc");
  EXPECT_EQ(fresh.read_input_byte(), std::optional<std::uint8_t>('b'));
  EXPECT_EQ(fresh.read_input_byte(), std::optional<std::uint8_t>('c'));
  EXPECT_EQ(fresh.read_input_byte(), std::optional<std::uint8_t>(0xFF));
  EXPECT_EQ(fresh.read_input_byte(), std::nullopt);
  EXPECT_EQ(fresh.read_input_byte(), std::nullopt);  // the end stays the end
  EXPECT_EQ(read_calls, 6);
  EXPECT_EQ(largest_read, 1u);

  LinuxPlatform failing;
  read_steps = {{"", EIO}, {"late"}};
  EXPECT_EQ(failing.read_input_byte(), std::nullopt);
}

// A non-blocking descriptor from the parent that is only empty for the
// moment (EAGAIN) is not the end: the platform sleeps in poll until more
// comes, and the key that follows is read.
std::vector<int> input_poll_timeouts;
int input_ready(int, int, int timeout_ms) {
  input_poll_timeouts.push_back(timeout_ms);
  return sys::input::ready;
}

TEST(LinuxPlatform, RedirectedInputEmptyForTheMomentIsWaitedFor) {
  struct Restore {
    ~Restore() { sys::io_calls() = sys::default_io_calls(); }
  } restore;
  sys::io_calls().read = scripted_read;
  sys::io_calls().poll_input = input_ready;
  read_steps = {{"", EAGAIN}, {"", EAGAIN}, {"k"}, {""}};
  input_poll_timeouts.clear();
  LinuxPlatform waiting;
  EXPECT_EQ(waiting.read_input_byte(), std::optional<std::uint8_t>('k'));
  EXPECT_EQ(input_poll_timeouts, (std::vector<int>{-1, -1}));
  EXPECT_EQ(waiting.read_input_byte(), std::nullopt);
}

}  // namespace
}  // namespace ferrowick::platform

namespace ferrowick::platform {
namespace {

// A keyboard scripted through the seam. A poll reports the first step
// without using it up; a read takes a "ready" step and returns its bytes. A
// hangup or a poll error stays, as it does on a real descriptor.
struct KeyboardStep {
  int poll_bits;       // sys::input bits, or -1 for an error
  std::string bytes;   // what the read returns; empty is the end
  int read_error = 0;  // the read fails with this instead
};

std::deque<KeyboardStep> keyboard;
int keyboard_polls = 0;

int scripted_poll(int, int, int timeout_ms) {
  ++keyboard_polls;
  if (keyboard.empty()) {
    // A real poll would sleep here until a key came; the script has none.
    if (timeout_ms < 0) ADD_FAILURE() << "waits for ever for a key";
    return timeout_ms < 0 ? sys::input::ended : 0;
  }
  if (keyboard.front().poll_bits < 0) errno = EBADF;
  return keyboard.front().poll_bits;
}

long scripted_keyboard_read(int, void* buffer, std::size_t count) {
  largest_read = std::max(largest_read, count);
  if (keyboard.empty() || keyboard.front().poll_bits != sys::input::ready) {
    ADD_FAILURE() << "read without input";
    return 0;
  }
  KeyboardStep& step = keyboard.front();
  if (step.read_error != 0) {
    errno = step.read_error;
    keyboard.pop_front();
    return -1;
  }
  // A read takes at most what was asked for; the rest stays queued.
  const std::size_t n = std::min(count, step.bytes.size());
  std::memcpy(buffer, step.bytes.data(), n);
  step.bytes.erase(0, n);
  if (step.bytes.empty()) keyboard.pop_front();
  return static_cast<long>(n);
}

class ScriptedKeyboard : public ::testing::Test {
 protected:
  ScriptedKeyboard() {
    keyboard.clear();
    keyboard_polls = 0;
    largest_read = 0;
    sys::io_calls().poll_input = scripted_poll;
    sys::io_calls().read = scripted_keyboard_read;
  }
  ~ScriptedKeyboard() override { sys::io_calls() = sys::default_io_calls(); }
};

constexpr int ready = sys::input::ready;

TEST_F(ScriptedKeyboard, KeysAreDecodedAndWaitingDoesNotRemoveThem) {
  keyboard = {{ready,
               "\x1b[A"
               "q"}};
  LinuxPlatform linux;
  EXPECT_TRUE(linux.key_waiting());
  EXPECT_TRUE(linux.key_waiting());
  EXPECT_EQ(linux.take_key(), (KeyPress{0, 72}));
  EXPECT_TRUE(linux.key_waiting());
  EXPECT_EQ(linux.take_key(), (KeyPress{'q', 0}));
  EXPECT_FALSE(linux.key_waiting());
  EXPECT_FALSE(linux.keyboard_gone());
  keyboard = {{ready, "ab"}};
  linux.discard_keys();
  EXPECT_FALSE(linux.key_waiting());
}

// A key is read byte by byte and no further: the next key stays in the
// terminal's queue, where the shell finds it after the program has ended.
TEST_F(ScriptedKeyboard, KeysTypedAheadStayInTheTerminalUntilTheyAreNeeded) {
  const struct {
    const char* name;
    const char* bytes;
    KeyPress key;
  } firsts[] = {
      {"a", "a", {'a', 0}},
      {"cursor up", "\x1b[A", {0, 72}},
      {"F5", "\x1b[15~", {0, 63}},
      {"F1", "\x1bOP", {0, 59}},
  };
  for (const auto& first : firsts) {
    keyboard = {{ready, std::string(first.bytes) + "b"}};
    LinuxPlatform linux;
    EXPECT_TRUE(linux.key_waiting()) << first.name;
    ASSERT_EQ(keyboard.size(), 1u) << first.name;
    EXPECT_EQ(keyboard.front().bytes, "b") << first.name;
    EXPECT_EQ(linux.take_key(), first.key) << first.name;
    EXPECT_EQ(keyboard.front().bytes, "b") << first.name;
  }
  EXPECT_EQ(largest_read, 1u);
}

// However the keyboard goes away, what it sent still comes out, then every
// wait ends at once and nothing is read or polled in a loop.
TEST_F(ScriptedKeyboard, AKeyboardThatHasGoneAwayEndsEveryWait) {
  const struct {
    const char* how;
    std::deque<KeyboardStep> steps;
  } endings[] = {
      {"end of file", {{ready, "x"}, {ready, ""}}},
      {"read error", {{ready, "x"}, {ready, "", EIO}}},
      {"hangup", {{ready, "x"}, {sys::input::ended, ""}}},
      {"poll error", {{ready, "x"}, {-1, ""}}},
  };
  for (const auto& ending : endings) {
    keyboard = ending.steps;
    LinuxPlatform linux;
    EXPECT_EQ(linux.wait_key(), std::optional<KeyPress>(KeyPress{'x', 0})) << ending.how;
    EXPECT_EQ(linux.wait_key(), std::nullopt) << ending.how;
    EXPECT_TRUE(linux.keyboard_gone()) << ending.how;
    EXPECT_TRUE(linux.key_waiting()) << ending.how;
    EXPECT_EQ(linux.take_key(), (KeyPress{0, 0})) << ending.how;
    const int polls = keyboard_polls;
    for (int i = 0; i < 100; ++i) (void)linux.key_waiting();
    EXPECT_EQ(keyboard_polls, polls) << ending.how;
  }
}

TEST_F(ScriptedKeyboard, HalfASequenceBeforeTheEndStillGivesItsKeys) {
  keyboard = {{ready, "\x1b["}, {ready, ""}};
  LinuxPlatform linux;
  EXPECT_EQ(linux.wait_key(), std::optional<KeyPress>(KeyPress{27, 0}));
  EXPECT_EQ(linux.wait_key(), std::optional<KeyPress>(KeyPress{'[', 0}));
  EXPECT_EQ(linux.wait_key(), std::nullopt);
}

// The exit prompt's wait sleeps in poll until a key comes: the key arrives
// while a poll waits, so a wait made of polls that return at once (timeout
// 0) finds nothing, and would spin a whole core.
int zero_polls = 0;
bool key_arrived = false;
int key_to_a_waiting_poll(int, int, int timeout_ms) {
  if (timeout_ms != 0) key_arrived = true;
  if (key_arrived) return keyboard.empty() ? 0 : sys::input::ready;
  if (++zero_polls > 1000) return sys::input::ended;  // spinning: end the wait
  return 0;
}

TEST_F(ScriptedKeyboard, AKeyWaitSleepsInTheKernelUntilTheKey) {
  sys::io_calls().poll_input = key_to_a_waiting_poll;
  keyboard = {{ready, "y"}};
  zero_polls = 0;
  key_arrived = false;
  LinuxPlatform linux;
  EXPECT_EQ(linux.wait_key(), std::optional<KeyPress>(KeyPress{'y', 0}));
  EXPECT_LE(zero_polls, 2);
}

TEST_F(ScriptedKeyboard, EscapeAloneEndsAWaitAfterTheShortPause) {
  keyboard = {{ready, "\x1b"}};
  LinuxPlatform linux;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(linux.wait_key(), std::optional<KeyPress>(KeyPress{27, 0}));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(KeyDecoder::escape_timeout_ms - 1));
}

}  // namespace
}  // namespace ferrowick::platform
