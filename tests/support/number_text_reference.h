// An exact, slow reference for the text of a Single, in rational arithmetic.
// It shares nothing with the console's own number formatting: the float's
// exact value is scaled by powers of ten and rounded as integers.
#pragma once

#include <gmpxx.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace ferrowick::test {

inline mpz_class ten_to(unsigned long power) {
  mpz_class result;
  mpz_ui_pow_ui(result.get_mpz_t(), 10, power);
  return result;
}

// The exact value 10^power as a rational, for any sign of power.
inline mpq_class rational_ten_to(long power) {
  if (power >= 0) return mpq_class(ten_to(static_cast<unsigned long>(power)));
  mpq_class result(mpz_class(1), ten_to(static_cast<unsigned long>(-power)));
  result.canonicalize();
  return result;
}

// The exact magnitude of a finite, nonzero binary32 pattern.
inline mpq_class exact_magnitude(std::uint32_t bits) {
  const auto field = static_cast<long>((bits >> 23) & 0xFFu);
  const mpz_class significand = (bits & 0x7FFFFFu) | 0x800000u;
  const long power = field - 150;  // value = significand * 2^power
  mpz_class two_power;
  mpz_ui_pow_ui(two_power.get_mpz_t(), 2, static_cast<unsigned long>(std::labs(power)));
  mpq_class value = power >= 0 ? mpq_class(significand * two_power) : mpq_class(significand, two_power);
  value.canonicalize();
  return value;
}

// The expected text (sign position and body) of a binary32 pattern whose
// exponent field is not all ones.
inline std::string reference_number_text(std::uint32_t bits) {
  if (((bits >> 23) & 0xFFu) == 0) return " 0";
  const std::string sign = (bits >> 31) != 0 ? "-" : " ";
  const mpq_class x = exact_magnitude(bits);

  // Decimal exponent E: 10^E <= x < 10^(E+1), found from an estimate.
  long e = static_cast<long>(std::floor(std::log10(x.get_d())));
  while (rational_ten_to(e) > x) --e;
  while (rational_ten_to(e + 1) <= x) ++e;

  // 16 significant digits, rounded to nearest (ties to even).
  const mpq_class scaled = x * rational_ten_to(15 - e);
  mpz_class sixteen;
  mpz_fdiv_q(sixteen.get_mpz_t(), scaled.get_num_mpz_t(), scaled.get_den_mpz_t());
  const mpq_class fraction = scaled - mpq_class(sixteen);
  if (fraction > mpq_class(1, 2) || (fraction == mpq_class(1, 2) && mpz_odd_p(sixteen.get_mpz_t()) != 0)) {
    ++sixteen;
  }
  if (sixteen == ten_to(16)) {
    sixteen = ten_to(15);
    ++e;
  }

  // 7 digits from those 16, halves away from zero.
  mpz_class seven = sixteen / ten_to(9);
  if (sixteen % ten_to(9) >= 5 * ten_to(8)) ++seven;
  if (seven == ten_to(7)) {
    seven = ten_to(6);
    ++e;
  }
  long n = 7;
  while (seven % 10 == 0) {
    seven /= 10;
    --n;
  }

  const long last_place = e - n + 1;  // value = seven * 10^last_place
  if (e <= 6 && last_place >= -7) {
    if (last_place >= 0)
      return sign + mpz_class(seven * ten_to(static_cast<unsigned long>(last_place))).get_str();
    const auto places = static_cast<unsigned long>(-last_place);
    const mpz_class whole = seven / ten_to(places);
    std::string after = mpz_class(seven % ten_to(places)).get_str();
    after.insert(0, places - after.size(), '0');
    return sign + (whole == 0 ? std::string() : whole.get_str()) + "." + after;
  }
  const std::string digits = seven.get_str();
  std::string body = digits.substr(0, 1);
  if (digits.size() > 1) body.append(".").append(digits, 1);  // not "." + ...: a g++ 12 -O3 false -Wrestrict
  const long magnitude = std::labs(e);
  body += e >= 0 ? "E+" : "E-";
  body += static_cast<char>('0' + magnitude / 10);
  body += static_cast<char>('0' + magnitude % 10);
  return sign + body;
}

}  // namespace ferrowick::test
