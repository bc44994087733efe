// ferrowick-eval: evaluates the numeric core on bit patterns, one input line
// to one output line, so that tables of reference vectors can be run against
// it. Input: an operation name and its operands separated by blanks. Output:
// the result, "E<n>" for run-time error n, or "? <reason>" for a line that
// cannot be read.
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "error/error.h"
#include "registry.h"

namespace {

std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  constexpr std::string_view blanks = " \t\r\v\f";
  std::size_t start = line.find_first_not_of(blanks);
  while (start != std::string_view::npos) {
    const std::size_t end = line.find_first_of(blanks, start);
    words.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    start = line.find_first_not_of(blanks, end);
  }
  return words;
}

std::string evaluate(std::string_view line) {
  const std::vector<std::string_view> words = split_words(line);
  if (words.empty()) return "? empty line";
  const ferrowick::eval::Handler handler = ferrowick::eval::find_operation(words.front());
  if (handler == nullptr) return "? unknown operation";
  try {
    return handler(ferrowick::eval::Operands(words).subspan(1));
  } catch (const ferrowick::RuntimeError& error) {
    return "E" + std::to_string(error.code());
  } catch (const ferrowick::eval::BadLine& bad) {
    return "? " + bad.reason();
  } catch (const std::exception& failure) {
    return std::string("? failed: ") + failure.what();
  }
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) std::cout << evaluate(line) << '\n' << std::flush;
  return 0;
}
