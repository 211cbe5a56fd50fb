// Constants that more than one routine of the library uses: the
// transcendental ones rounded to double, the ends of the double range as hex
// floats where the value is a power of two (or next to one).
#pragma once

namespace vorlanx {

constexpr double kLn2 = 0.6931471805599453;             // ln 2
constexpr double kLogSqrtTwoPi = 0.9189385332046728;    // ln sqrt(2 pi)
constexpr double kOneOverSqrtTwo = 0.7071067811865476;  // 1/sqrt 2
constexpr double kOneOverSqrtPi = 0.5641895835477563;   // 1/sqrt pi

// sqrt(2^-53) = 2^-26.5 written to 16 digits, 1.053671212772351e-8 (as a
// double a unit in the last place above 2^-26.5 rounded): the trapezoid's
// relative distance of a centre from the upper end, and the narrowest
// deviation of the mixture tails.
constexpr double kSqrtUnitRoundoff = 1.053671212772351e-8;
// 5 * 2^-53 and two units in the last place, 5.551115123125785e-16: two
// convergents of a continued fraction that agree to it, relative, end it
// (the Mills ratio's), and the beta tails raise their fraction's tolerance
// to at least it.
constexpr double kFractionTolerance = 0x1.4000000000002p-51;

// The largest double, DBL_MAX = 2^1024 - 2^971.
constexpr double kLargestDouble = 0x1.fffffffffffffp1023;
// The smallest normal double, DBL_MIN = 2^-1022.
constexpr double kSmallestNormal = 0x1p-1022;
// ln DBL_MIN = -708.39641853226..., to the digits the routines use: below it
// e^x is a subnormal or 0 in double, and a term or a density is taken as 0.
constexpr double kLogSmallestNormal = -708.3964185;
// 2^1024 - 2^970, halfway between the largest double and 2^1024: an
// extended value of this magnitude or more rounds to an infinity in double
// (and raises overflow), a smaller one to a finite double.
constexpr long double kDoubleOverflowThreshold = 0x1.fffffffffffff8p1023L;

}  // namespace vorlanx
