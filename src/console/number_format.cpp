// format_number: the text of a Single, exact for every bit pattern.
//
// The magnitude is widened exactly to double and expanded to 16 significant
// digits, correctly rounded; those 16 digits (not the exact value) are then
// rounded to 7 with halves away from zero. The double rounding is intended:
// it decides the rare values whose digits 8-16 lie just below a half.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "console/text_console.h"

namespace ferrowick {
namespace {

constexpr int expansion_digits = 16;
constexpr int kept_digits = 7;

struct Digits {
  std::string d;     // 1-7 significant digits, ASCII, no trailing zero
  int exponent = 0;  // decimal exponent of the first digit
};

// The 16-digit expansion of a positive finite double, rounded to 7 digits.
Digits significant_digits(double magnitude) {
  // At most "d.ddddddddddddddde+308": 22 characters.
  char text[32];
  const auto end =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, expansion_digits - 1)
          .ptr;
  const char* mark = text + 1 + expansion_digits;  // the 'e' after "d." and 15 digits
  Digits out;
  std::from_chars(mark + (mark[1] == '+' ? 2 : 1), end, out.exponent);

  out.d.assign(1, text[0]);
  out.d.append(text + 2, kept_digits - 1);
  if (text[1 + kept_digits] >= '5') {  // the 8th digit
    std::size_t i = out.d.size();
    while (i > 0 && out.d[i - 1] == '9') out.d[--i] = '0';
    if (i > 0) {
      ++out.d[i - 1];
    } else {
      // 9999999 carried over: 1000000 one place higher; the zeros go below.
      out.d[0] = '1';
      ++out.exponent;
    }
  }
  while (out.d.size() > 1 && out.d.back() == '0') out.d.pop_back();
  return out;
}

void append_fixed(std::string& text, const Digits& digits) {
  const int n = static_cast<int>(digits.d.size());
  const int e = digits.exponent;
  if (e >= 0) {
    const auto whole = static_cast<std::size_t>(e) + 1;
    text.append(digits.d, 0, whole);
    if (n < e + 1) {
      text.append(whole - digits.d.size(), '0');
    } else if (n > e + 1) {
      text += '.';
      text.append(digits.d, whole);
    }
  } else {
    text += '.';
    text.append(static_cast<std::size_t>(-e - 1), '0');
    text += digits.d;
  }
}

void append_exponent_form(std::string& text, const Digits& digits) {
  text += digits.d[0];
  if (digits.d.size() > 1) {
    text += '.';
    text.append(digits.d, 1);
  }
  const int e = digits.exponent;
  const int magnitude = std::abs(e);
  text += 'E';
  text += e >= 0 ? '+' : '-';
  text += static_cast<char>('0' + magnitude / 10);
  text += static_cast<char>('0' + magnitude % 10);
}

}  // namespace

std::string format_number(Single value) {
  if (value.is_zero()) return " 0";
  std::string text;
  text.reserve(14);
  text += value.sign_bit() ? '-' : ' ';
  if (value.exponent_field() == 0xFFu) {
    // Infinities and NaNs never reach the console (arithmetic raises an error
    // before one exists); give them a readable body rather than digits.
    text += (value.bits() & 0x7FFFFFu) == 0 ? "INF" : "NAN";
    return text;
  }
  const double magnitude = std::fabs(static_cast<double>(value.native()));
  const Digits digits = significant_digits(magnitude);
  const int last_place = digits.exponent - static_cast<int>(digits.d.size()) + 1;
  if (digits.exponent <= 6 && last_place >= -7) {
    append_fixed(text, digits);
  } else {
    append_exponent_form(text, digits);
  }
  return text;
}

}  // namespace ferrowick
