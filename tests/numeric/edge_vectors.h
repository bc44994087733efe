// The edge cases of the arithmetic as vector-runner lines and the output
// expected for each. Run through the operators, through the exact reference
// and through the ferrowick-eval binary.
#pragma once

#include <string_view>

namespace ferrowick::cases {

struct Vector {
  std::string_view line;
  std::string_view expected;
};

inline constexpr Vector edge_vectors[] = {
    // Single addition and subtraction.
    {"add 4b800000 3f800000", "4b800000"},  // 2^24 + 1: a tie, kept even
    {"add 4b800000 40400000", "4b800002"},  // 2^24 + 3: a tie, rounded up to even
    {"sub 3f800000 33400000", "3f800000"},  // 1 - 1.5*2^-25: fields differ by 25, the shortcut
    {"sub 33400000 3f800000", "bf800000"},  // the shortcut with the larger operand subtracted
    {"sub 3f800000 33800000", "3f7fffff"},  // fields differ by 24: the full rule
    {"add 7f7fffff 72800000", "7f7fffff"},  // the largest Single plus 2^102: shortcut, no overflow
    {"add 7f7fffff 73000000", "E6"},        // the largest Single plus 2^103: a tie rounding up to 2^128
    {"sub c0400000 c0400000", "00000000"},  // x - x is +0, also for negative x
    {"add 80000000 80000000", "00000000"},  // -0 + -0 is +0
    {"add 80000000 bf800000", "bf800000"},  // zero operand: the other one
    {"sub 00000000 3f800000", "bf800000"},  // zero minus x is -x
    {"add 00400000 00400000", "00000000"},  // exponent field 0 is zero, fraction bits or not
    {"add 00800000 80400000", "00800000"},  // a subnormal pattern subtracts nothing
    {"sub 00c00000 00800000", "00000000"},  // exact difference 2^-127: below the smallest normal
    // Two positive operands, judged on the operands alone, around that test's ends.
    {"add 7effffff 7effffff", "7f7fffff"},  // fields 253: the largest Single, no overflow
    {"add 7f000000 7f7fffff", "E6"},        // field 254 operands: the result decides
    {"add 00400000 0d800000", "0d800000"},  // a zero pattern beside field 27
    {"add 0d7fffff 00400000", "0d7fffff"},  // beside field 26: the result decides
    {"add 0d000000 0d000000", "0d800000"},
    {"sub 0c800000 007fffff", "0c800000"},  // a subnormal pattern is zero beside 2^-102 too
    {"sub 0d000000 007fffff", "0d000000"},
    // Single multiplication and division.
    {"mul 71800000 71800000", "E6"},        // 2^100 * 2^100
    {"mul 0d800000 0d800000", "00000000"},  // 2^-100 * 2^-100
    {"mul bf800000 00000000", "00000000"},  // a zero product is +0
    {"mul 00400000 7f000000", "00000000"},  // a subnormal pattern times 2^127 is zero
    {"mul 207fffff 1f800000", "00000000"},  // exact 2^-126*(1-2^-24); the hardware rounds it up to 2^-126
    {"mul 20800000 1f800000", "00800000"},  // exactly 2^-126
    {"div 3f800000 00000000", "E11"},
    {"div 00000000 00000000", "E11"},  // the divisor is tested first
    {"div 00400000 00400000", "E11"},  // a subnormal pattern divides as zero
    {"div 00000000 40a00000", "00000000"},
    {"div 80000000 40a00000", "00000000"},  // zero dividend: +0
    {"div 00ffffff 40000000", "00000000"},  // exact 2^-126*(1-2^-24); the hardware rounds it up
    {"div 7f000000 00800000", "E6"},        // 2^127 / 2^-126
    {"div 3f800000 40400000", "3eaaaaab"},  // 1/3
    // Double.
    {"add 4340000000000000 3ff0000000000000", "4340000000000000"},  // 2^53 + 1: a tie, kept even
    {"sub 3ff0000000000000 3c98000000000000", "3ff0000000000000"},  // fields differ by 54: shortcut
    {"sub 3ff0000000000000 3ca0000000000000", "3fefffffffffffff"},  // fields differ by 53: full rule
    {"add 7fefffffffffffff 7c90000000000000", "E6"},                // a tie rounding up to 2^1024
    {"add 7fefffffffffffff 7c80000000000000", "7fefffffffffffff"},  // the shortcut just below
    {"add 0010000000000000 8008000000000000", "0010000000000000"},  // a subnormal pattern is zero
    {"sub 0018000000000000 0010000000000000", "0000000000000000"},  // exact 2^-1023
    {"mul 6000000000000000 5ff0000000000000", "E6"},                // 2^513 * 2^512
    {"mul 201fffffffffffff 1fe0000000000000",
     "0000000000000000"},  // exact 2^-1022*(1-2^-53), rounded up by IEEE
    {"mul 8000000000000000 3ff0000000000000", "0000000000000000"},
    {"div 001fffffffffffff 4000000000000000",
     "0000000000000000"},  // exact 2^-1022*(1-2^-53), rounded up by IEEE
    {"div 3ff0000000000000 000fffffffffffff", "E11"},
    {"div 0008000000000000 4000000000000000", "0000000000000000"},
    // Mixed precisions: carried out in Double.
    {"sub 3f800000 400921fb4d12d84a", "c00121fb4d12d84a"},  // 1.0 - 3.1415926
    {"add 3f800000 3ca0000000000000", "3ff0000000000000"},  // 1 + 2^-53: a Double tie, kept even
    {"mul 7f7fffff 7f7fffff", "E6"},
    {"mul 7f7fffff 47efffffe0000000", "4fefffffc0000020"},  // no overflow in Double
    {"div 00800000 4000000000000000", "3800000000000000"},  // 2^-127 is a normal Double
    {"add 00400000 3ff0000000000000", "3ff0000000000000"},  // a subnormal Single widens to +0
    // round_to_single, the store of a Double into a Single.
    {"round_to_single 3fb999999999999a", "3dcccccd"},  // 0.1
    {"round_to_single c00921fb54442d18", "c0490fdb"},  // -pi
    {"round_to_single 380fffffe0000000", "00000000"},  // 2^-126 - 2^-150: below after rounding
    {"round_to_single 380ffffff0000000", "00800000"},  // 2^-126 - 2^-151: a tie, rounds up to 2^-126
    {"round_to_single b80fffffe0000000", "00000000"},  // underflow of a negative value is +0
    {"round_to_single 47efffffe0000000", "7f7fffff"},  // the largest Single
    {"round_to_single 47efffffefffffff", "7f7fffff"},
    {"round_to_single 47effffff0000000", "E6"},  // a tie rounding up to 2^128
    {"round_to_single 8000000000000000", "00000000"},
    {"round_to_single 000fffffffffffff", "00000000"},
    {"round_to_single 3ff0000010000000", "3f800000"},  // 1 + 2^-24: a tie, kept even
    {"round_to_single 3ff0000030000000", "3f800002"},  // 1 + 3*2^-24: a tie, rounded up to even
    // widen_to_double.
    {"widen_to_double 3f800000", "3ff0000000000000"},
    {"widen_to_double c0490fdb", "c00921fb60000000"},
    {"widen_to_double 00800000", "3810000000000000"},
    {"widen_to_double 7f7fffff", "47efffffe0000000"},
    {"widen_to_double 80000000", "0000000000000000"},
    {"widen_to_double 00400000", "0000000000000000"},
    // to_int16.
    {"to_int16 3f000000", "0"},  // 0.5
    {"to_int16 3fc00000", "2"},  // 1.5
    {"to_int16 40200000", "2"},  // 2.5
    {"to_int16 c0200000", "-2"},
    {"to_int16 bf000000", "0"},  // -0.5
    {"to_int16 3efae148", "0"},  // 0.49
    {"to_int16 447a0000", "1000"},
    {"to_int16 46fffecd", "32767"},   // 32767.4
    {"to_int16 46ffff00", "E6"},      // 32767.5 rounds to 32768
    {"to_int16 c7000080", "-32768"},  // -32768.5 rounds to even -32768
    {"to_int16 c7000100", "E6"},
    {"to_int16 40dfffe000000000", "E6"},      // Double 32767.5
    {"to_int16 c0e0001000000000", "-32768"},  // Double -32768.5
    {"to_int16 4004000000000000", "2"},
    {"to_int16 7fefffffffffffff", "E6"},
    {"to_int16 000fffffffffffff", "0"},
    // Singles around the ends of the hardware rounding's reach (|x| < 2^22).
    {"to_int16 00400001", "0"},  // zero pattern with fraction bits
    {"to_int16 80000000", "0"},
    {"to_int16 c6fffe00", "-32767"},
    {"to_int16 4a800000", "E6"},  // 2^22
    {"to_int16 cb400000", "E6"},  // -1.5 x 2^23: the rounding sum is zero
    {"to_int16 cb7fffff", "E6"},
    {"to_int16 7fc00000", "E6"},
    // An all-set exponent field is read as the number its bits spell (2^128 for
    // 7f800000): a result that keeps it overflows, one that does not is exact.
    {"add 7f800000 00000000", "E6"},
    {"add 7f800000 3f800000", "E6"},
    {"sub 7f800000 7f800000", "00000000"},
    {"mul 7f800000 00000000", "00000000"},
    {"mul 7f800000 3f000000", "7f000000"},
    {"widen_to_double 7f800000", "47f0000000000000"},
    {"round_to_single 7ff0000000000000", "E6"},
    {"to_int16 ff800000", "E6"},
    // compare_values: the relation of the first operand to the second.
    {"compare_values 41200000 41200000", "EQ"},  // 10 is not greater than 10
    {"compare_values 00000000 80000000", "EQ"},
    {"compare_values 00400000 80000001", "EQ"},  // zero patterns, whatever sign and fraction
    {"compare_values 3f800000 00400000", "GT"},
    {"compare_values bf800000 00000000", "LT"},
    {"compare_values 80000000 bf800000", "GT"},
    {"compare_values bf800000 c0000000", "GT"},
    {"compare_values 3f800001 3f800000", "GT"},
    {"compare_values 7f800000 3f800000", "E5"},
    {"compare_values 3f800000 ff800001", "E5"},
    {"compare_values 3dcccccd 3fb999999999999a", "GT"},  // Single 0.1 is above Double 0.1
    {"compare_values 3f800000 3ff0000000000000", "EQ"},
    {"compare_values 7f800000 3ff0000000000000", "E5"},  // tested before widening
    {"compare_values 3ff0000000000000 7fc00000", "E5"},
    {"compare_values 8000000000000000 00400000", "EQ"},
};

}  // namespace ferrowick::cases
