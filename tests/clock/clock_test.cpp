/*
 * Checks three small pieces: turning a time of day into a Single count of seconds, polling for one
 * key at a time, and assigning and comparing code texts. A FakePlatform stands in for the machine.
 * Tests load its times, keys or input, then call the code and look at both the result and what is
 * left in the fake. The flag given to KeyPoll picks the source: true takes waiting keys, false
 * takes bytes of redirected input.
 */
#include "clock/clock.h"

#include <gtest/gtest.h>

#include <deque>

#include "error/error.h"
#include "support/fake_platform.h"

namespace ferrowick {
namespace {

using platform::FakePlatform;
using platform::KeyPress;
using platform::TimeOfDay;

// The expected values are those a Single can hold, not the decimal ones. 18:12:16 is 65536
// seconds, where neighbouring values lie 1/128 apart, so 5 hundredths (6.4 steps) become 6/128 =
// 0.046875.
TEST(SecondsSinceMidnight, TheTimeTable) {
  const struct {
    TimeOfDay time;
    double seconds;
  } table[] = {
      {{0, 0, 0, 0}, 0.0},
      {{0, 0, 0, 1}, 0.009999999776482582},
      {{12, 0, 0, 0}, 43200.0},
      {{18, 12, 16, 0}, 65536.0},
      {{18, 12, 16, 1}, 65536.0078125},
      {{23, 59, 59, 99}, 86399.9921875},
      {{18, 12, 16, 5}, 65536.046875},  // steps of 1/128 from here on
      {{9, 6, 8, 3}, 32768.03125},      // steps of 1/256
  };
  for (const auto& row : table) {
    const Single t = seconds_since_midnight(row.time);
    EXPECT_EQ(static_cast<double>(t.native()), row.seconds)
        << row.time.hours << ":" << row.time.minutes << ":" << row.time.seconds << "." << row.time.hundredths;
  }
}

// Over the day against T / 100 rounded once: the double quotient is within
// far less than a Single half-step of the exact one, and no T / 100 is a tie.
TEST(SecondsSinceMidnight, IsTheNearestSingleToTheHundredthsOverTheWholeDay) {
  // The step of 7 shares no factor with 100, so all hundredths from 0 to 99 still occur while the
  // loop stays short.
  for (int hundredths = 0; hundredths < 8'640'000; hundredths += 7) {
    const TimeOfDay time{hundredths / 360'000, hundredths / 6'000 % 60, hundredths / 100 % 60,
                         hundredths % 100};
    const float expected = static_cast<float>(static_cast<double>(hundredths) / 100.0);
    ASSERT_EQ(seconds_since_midnight(time).bits(), Single(expected).bits()) << hundredths;
  }
}

TEST(SecondsSinceMidnight, ReadsThePlatformClock) {
  FakePlatform fake;
  fake.times = {TimeOfDay{12, 0, 0, 0}};
  EXPECT_EQ(seconds_since_midnight(fake).native(), 43200.0f);
}

// A non-zero character gives one code, and a zero character gives 0 followed by the scan code.
// 0xE0 and 0xF0 count as zero when the scan code is non-zero, so {0xE0, 72} gives {0, 72} but
// {0xE0, 0} gives {0xE0}. 0xE1 has no such exception.
TEST(PollKey, KeysGiveTheirThreeTextForms) {
  const struct {
    KeyPress key;
    Text text;
  } table[] = {
      {{'A', 30}, Text{65}},     {{13, 28}, Text{13}},    {{27, 1}, Text{27}},     {{3, 46}, Text{3}},
      {{0, 59}, Text{0, 59}},    {{0, 72}, Text{0, 72}},  {{0, 0}, Text{0, 0}},    {{0xE0, 72}, Text{0, 72}},
      {{0xF0, 83}, Text{0, 83}}, {{0xE0, 0}, Text{0xE0}}, {{0xF0, 0}, Text{0xF0}}, {{0xE1, 72}, Text{0xE1}},
      {{0xFF, 0}, Text{0xFF}},
  };
  for (const auto& row : table) {
    FakePlatform fake;
    fake.keys = {row.key};
    KeyPoll poll(fake, true);
    EXPECT_EQ(poll.poll_key(), row.text) << int(row.key.ch) << "," << int(row.key.sc);
    EXPECT_EQ(poll.poll_key(), Text{});
  }
}

TEST(PollKey, EachPollTakesOneKeyAndAnEmptyBufferGivesTheEmptyText) {
  FakePlatform fake;
  KeyPoll poll(fake, true);
  EXPECT_TRUE(texts_equal(poll.poll_key(), Text{}));
  fake.keys = {{'x', 0}, {0, 80}};
  EXPECT_EQ(poll.poll_key(), Text{'x'});
  EXPECT_EQ(fake.keys.size(), 1u);  // the second key stays waiting
  EXPECT_EQ(poll.poll_key(), (Text{0, 80}));
  EXPECT_EQ(poll.poll_key(), Text{});
}

TEST(PollKey, RedirectedInputGivesOneBytePerPollThenEndsTheProgram) {
  FakePlatform fake;
  fake.keys = {{'k', 0}};  // the keyboard is not asked
  fake.input = {'a', 0, 0xFF};
  KeyPoll poll(fake, false);
  EXPECT_EQ(poll.poll_key(), Text{'a'});
  EXPECT_EQ(poll.poll_key(), Text{0});
  EXPECT_EQ(poll.poll_key(), Text{0xFF});
  EXPECT_THROW(poll.poll_key(), EndOfInput);
  EXPECT_EQ(fake.keys.size(), 1u);
}

TEST(Texts, AssignReplacesAndEqualityNeedsSameLengthAndCodes) {
  Text variable{1, 2, 3};
  assign_text(variable, Text{0, 59});
  EXPECT_EQ(variable, (Text{0, 59}));
  assign_text(variable, Text{});
  EXPECT_TRUE(variable.empty());

  const struct {
    Text left, right;
    bool equal;
  } table[] = {
      {{}, {}, true},          {{0}, {}, false},          {{}, {0}, false},
      {{0, 0}, {0, 0}, true},  {{0, 59}, {0, 60}, false}, {{0x80}, {0x80}, true},
      {{0xFF}, {0x7F}, false}, {{'a'}, {'a', 0}, false},
  };
  // Both orders are tried, so a comparison that stops at the end of the shorter text is caught by
  // {'a'} against {'a', 0}.
  for (const auto& row : table) {
    EXPECT_EQ(texts_equal(row.left, row.right), row.equal);
    EXPECT_EQ(texts_equal(row.right, row.left), row.equal);
  }
}

}  // namespace
}  // namespace ferrowick
