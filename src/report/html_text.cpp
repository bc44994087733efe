/*
 * Turns untrusted text and plain numbers into strings fit for an HTML page. Text passes through
 * decode one code point at a time; clean_text writes each back as UTF-8 or puts U+FFFD in its
 * place, and escaped and cut_text both start from that clean result. Cutting has to come before
 * escaping, or a character reference could be split. Numbers go through std::to_chars, which
 * ignores the locale.
 */
#include "report/html_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ferrowick::report::html {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD

// Writes the shortest UTF-8 form. It does not check the code point, which clean_text has done
// before.
void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The code point starting at `at`, and how many bytes it takes; a code point
// of 0xFFFFFFFF for a byte that starts no valid sequence (then one byte).
std::pair<std::uint32_t, std::size_t> decode(std::string_view text, std::size_t at) {
  // This value lies above U+10FFFF, the last code point, so it cannot be mistaken for a decoded
  // one.
  constexpr std::uint32_t invalid = 0xFFFFFFFF;
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  std::uint32_t code = 0;
  std::uint32_t least = 0;  // the smallest code point of that length: shorter forms are overlong
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return {invalid, 1};
  }
  // A sequence cut off by the end of the text counts as one bad byte, and decoding resumes at the
  // next. The two bytes E2 82 at the end thus give two replacement characters.
  if (text.size() - at < length) return {invalid, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {invalid, 1};
    // Each following byte adds six bits: C3 A9 starts with 3, and 3 * 64 + 0x29 is 0xE9.
    code = (code << 6) | (next & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {invalid, 1};
  return {code, length};
}

bool allowed(std::uint32_t code) {
  if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;
  if (code >= 0xFDD0 && code <= 0xFDEF) return false;
  // Catches the last two code points of every plane, such as U+FFFE and U+1FFFF.
  return (code & 0xFFFE) != 0xFFFE;
}

}  // namespace

std::string clean_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto [code, length] = decode(text, at);
    // Tested before allowed, which would refuse these three as control characters.
    if (code == '\t' || code == '\n' || code == '\r') {
      out += ' ';
    } else if (code == 0xFFFFFFFF || !allowed(code)) {
      out += replacement;
    } else {
      append_utf8(out, code);
    }
    at += length;
  }
  return out;
}

std::string escaped(std::string_view text) {
  const std::string clean = clean_text(text);
  std::string out;
  out.reserve(clean.size());
  // Going byte by byte is enough, as the bytes of a longer UTF-8 sequence are all 0x80 or above
  // and match no case.
  for (const char c : clean) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string cut_text(std::string_view text, std::size_t characters) {
  std::string clean = clean_text(text);
  std::vector<std::size_t> starts;  // where each code point begins
  for (std::size_t at = 0; at < clean.size(); ++at) {
    // Bytes of the form 10xxxxxx continue a code point; any other byte begins one. This holds
    // because the text is valid UTF-8 by now.
    if ((static_cast<unsigned char>(clean[at]) & 0xC0) != 0x80) starts.push_back(at);
  }
  if (starts.size() <= characters) return clean;
  if (characters == 0) return {};
  // The start and the end: results named by their files differ at the end.
  const std::size_t head = characters / 2;
  // The ellipsis takes one of the characters. A limit of 6 keeps 3 at the start and 2 at the end;
  // a limit of 1 leaves the ellipsis alone.
  const std::size_t tail = characters - 1 - head;
  const std::size_t tail_from = tail == 0 ? clean.size() : starts[starts.size() - tail];
  return clean.substr(0, starts[head]) + "\xE2\x80\xA6" + clean.substr(tail_from);
}

std::string fixed(double value, int decimals) {
  if (!std::isfinite(value)) return "n/a";
  std::array<char, 64> buffer{};
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
  // A number too long for the buffer, such as 1e300, ends here.
  if (error != std::errc{}) return "n/a";
  std::string text(buffer.data(), end);
  // A small negative value can round to zero: -0.04 with one decimal gives "-0.0", which becomes
  // "0.0".
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

int decimals_for(double value) {
  const double magnitude = std::fabs(value);
  int decimals = 1;
  // One more decimal for each power of ten below 100: 50 gets 2, 0.08 gets 5, and 0 stops at 6.
  for (double limit = 100; decimals < 6 && magnitude < limit; limit /= 10) ++decimals;
  return decimals;
}

}  // namespace ferrowick::report::html
