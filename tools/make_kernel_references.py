#!/usr/bin/python3
"""Reference tables for the numerical kernels, written into tests/data/.

Tables (one per kernel family; the first line of each is the command that
regenerates it):
  exponential.csv      x, exp                        e^x
  power.csv            x, y, pow                     x^y (x < 0 only with integral y)
  log_gamma.csv        x, lgamma                     ln Gamma(x), x > 0
  log_beta.csv         a, b, lbeta                   ln B(a, b)
  log_one_plus.csv     x, log1p                      ln(1 + x)
  log_one_minus_exp.csv  L, log1mexp                 ln(1 - e^L), L < 0
  erf.csv              x, erf, erfc                  erf(x) and erfc(x), each directly
  normal_cdf.csv       x, lower, upper               Phi(x) = erfc(-x/sqrt 2)/2 and
                                                     1 - Phi(x) = erfc(x/sqrt 2)/2
  incomplete_beta.csv  x, a, b, ibeta, complement, density
                                                     I_x(a, b), I_(1-x)(b, a) and the
                                                     beta density at x
  incomplete_beta_fallback.csv                       the same columns, at points where the
                       x, a, b, ibeta, complement, density
                                                     routine's continued fraction does not
                                                     settle and its normal approximation
                                                     takes over (large, unequal integer
                                                     shapes near the mean)
  binomial_tails.csv   n, k, p, upper, lower         P(D >= k) and P(D <= k - 1) for
                                                     D ~ Bin(n, p)

Method. Inputs are doubles, written with repr() so that they parse back to
the exact values the routines receive; every reference value is computed at
that exact double (mpmath.mpf(float)) and written with 25 significant digits.
Each value is computed twice, at 50 and at 70 decimal digits, and the two must
agree to a relative 1e-30; a disagreement stops the script (the check, the
table writer and the incomplete beta series with its term estimate are those
of tools/reference_helpers.py).
  - exp, pow, ln Gamma, ln(1 + x), erf, erfc: mpmath's functions.
  - ln(1 - e^L): log(-expm1(L)) above L = -ln 2 and log1p(-exp(L)) below,
    each without cancellation at the working precision.
  - ln B(a, b) = ln Gamma(a) + ln Gamma(b) - ln Gamma(a + b) with a + b exact
    (for shapes near DBL_MAX the ln Gamma terms, up to 1.3e311, cancel to
    ln B of 1e293 and more: 18 of the digits).
  - Phi and 1 - Phi: each from mpmath.erfc directly, never one as 1 minus
    the other.
  - I_x(a, b): the positive-term series
        I_x(a, b) = x^a (1 - x)^b / (a B(a, b)) * 2F1(a + b, 1; a + 1; x)
    (Abramowitz and Stegun 26.5.23 with 15.3.3), summed by mpmath.hypsum,
    and I_(1-x)(b, a) by the same series in 1 - x. Where one of the two
    series would need too many terms (its argument close to 1, or a long
    rise of the terms far on the wrong side of the mean), that tail is formed
    as 1 minus the other, with as many extra digits as the cancellation costs
    (estimated from the log prefactor of the skipped series, a lower bound of
    the tail it gives). Where both series are summed, their sum must be 1 to
    within 1e-40. Cases whose log density is below -708.3964185 (the
    underflow bound of the routine) or within 1e-6 of it are skipped, except
    those with two tiny shapes (1e-310 to 3e-308): their density is tiny
    everywhere while their mass sits at both ends, so neither tail is near 0
    (each is checked to exceed 1e-300). Those rows follow the others, and
    after them points where the routine's continued fraction settles only
    on the tail its test does not choose, so that the earlier rows keep
    their lines.
  - I_x(a, b) for the fallback table (integer shapes of 1e6 to 2e9, too large
    for the series): P(D >= a) and P(D <= a - 1) for D ~ Bin(a + b - 1, x),
    each summed directly from the term at its boundary (from ln Gamma) by the
    ratio of successive terms, until the terms past the mode fall below
    10^-(digits + 10) of the sum; the two sums must be 1 to within 1e-40.
  - Binomial tails: direct summation of the binomial probabilities
    C(n, d) p^d (1 - p)^(n - d), each tail summed on its own; cases in which
    either tail is below 1e-300 are skipped.

Cases come from fixed grids, the method switches of the routines (series
bounds, Stirling switch, interval bounds, tail choice) with their
neighbouring doubles, and pseudo-random draws with a fixed seed per table,
so that every run writes the same files.

Run from the repository root:
  tools/make_kernel_references.py            all tables
  tools/make_kernel_references.py erf ...    the named tables only
"""

import math
import random
import sys
import time

import mpmath
from mpmath import mp, mpf

from reference_helpers import (DECIMAL_AGREEMENT, OTHER_TAIL_POINTS, PRECISIONS, Agreement,
                               beta_series, beta_series_log_prefactor, beta_series_terms,
                               binomial_probabilities, both_signs, command_line, decimal,
                               log_beta, log_uniform, neighbours, write_table)

UNDERFLOW_BOUND = -708.3964185   # log density below which the routine gives 0 or 1
TINY = 1e-300                    # smallest binomial tail kept
SERIES_TERM_BUDGET = 200000      # largest affordable hypergeometric series
SUM_TO_ONE = mpf("1e-40")        # two directly summed beta tails: |sum - 1|


# ---------------------------------------------------------------- e^x

def exponential_table(rng):
    xs = [0.0, 0.5, -0.5, 1.0, -1.0, 1.5, -1.5, 2.0, -2.0, 10.0, -10.0, 100.0, -100.0,
          -745.0, -744.5, -740.0, -708.3964185, -708.4, -708.0, 700.0, 709.0, 709.5, 709.7]
    xs += both_signs([10.0 ** -k for k in range(1, 21)])
    xs += both_signs([1e-300, 1e-200, 1e-100, 1e-50, 5e-324, 2.0 ** -60])
    xs += [i / 64 for i in range(-64, 65)]
    xs += [rng.uniform(-1.0, 1.0) for _ in range(40)]
    xs += [float(i) for i in range(-40, 41)]
    xs += [float(i) for i in range(-745, 710, 10)]
    # x log2(e) at and next to an integer n: the floor of the reduction changes.
    ln2 = math.log(2.0)
    multiples = [-1074, -1073, -1022, -1000, -700, -500, -100, -53, -10, -3, -2, -1,
                 1, 2, 3, 10, 52, 100, 500, 700, 1000, 1023]
    multiples += [rng.randint(-1074, 1023) for _ in range(12)]
    for n in multiples:
        xs += neighbours(n * ln2, 1)
    xs += [rng.uniform(-745.0, 709.7) for _ in range(100)]
    xs = sorted(set(x for x in xs if -745.0 <= x <= 709.7))
    check = Agreement(DECIMAL_AGREEMENT)
    rows = [[repr(x), decimal(check(lambda x: (mpmath.exp(mpf(x)),), x)[0])] for x in xs]
    return ("exponential.csv", ["x", "exp"], rows, check)


# ---------------------------------------------------------------- x^y

def power_table(rng):
    pairs = [(2.0, 10.0), (2.0, 1.0), (2.0, -1.0), (0.5, 1.0), (0.5, -1.0), (4.0, 0.5),
             (16.0, 0.25), (2.0, 0.5), (8.0, 0.3333333333333333), (27.0, 0.3333333333333333),
             (1.0, 12345.678), (1.0, -1e10), (3.7, 0.0), (1e-300, 0.0), (1e300, 0.0),
             (-2.0, 3.0), (-2.0, 2.0), (-2.0, -3.0), (-1.0, 1e9), (-1.0, -7.0),
             (-0.5, 11.0), (-8.0, 1.0), (-8.0, -1.0), (-3.0, 0.0),
             (1.0 + 1e-10, 1e12), (1.0 - 1e-10, 1e12), (1.0 + 2.0 ** -52, 2.0 ** 60)]
    # Results across the double range from bases across the double range.
    for _ in range(160):
        x = log_uniform(rng, 1e-300, 1e300)
        t = rng.uniform(-1020.0, 1020.0)
        pairs.append((x, t / math.log2(x)))
    # Cube roots, as the incomplete beta fallback takes them.
    for _ in range(60):
        pairs.append((log_uniform(rng, 1e-300, 1e300), 0.3333333333333333))
    # Integral exponents.
    for _ in range(100):
        x = log_uniform(rng, 1e-3, 1e3)
        limit = int(1020.0 / max(abs(math.log2(x)), 1e-3))
        pairs.append((x, float(rng.randint(-min(limit, 2000), min(limit, 2000)))))
    # y log2 x inside (-1, 1), at +-1 and next to it: the power routine scales
    # only from |y log2 x| >= 1.
    for _ in range(20):
        x = log_uniform(rng, 1e-300, 1e300)
        if abs(math.log2(x)) < 1e-6:
            continue
        for s in (1.0, -1.0, 0.5, -0.5, 0.999999, 1.000001):
            y = s / math.log2(x)
            pairs += [(x, y) for y in neighbours(y, 1)] if abs(s) == 1.0 else [(x, y)]
    for _ in range(30):
        x = log_uniform(rng, 0.5, 2.0)
        pairs.append((x, rng.uniform(-1.0, 1.0) / abs(math.log2(x))))
    # Negative bases with integral exponents, odd and even.
    for _ in range(70):
        u = log_uniform(rng, 1e-3, 1e3)
        limit = min(int(1020.0 / max(abs(math.log2(u)), 1e-3)), 2000)
        pairs.append((-u, float(rng.randint(-limit, limit))))
    pairs = sorted(set(pairs))

    def compute(x, y):
        x, y = mpf(x), mpf(y)
        if x > 0:
            return (mpmath.power(x, y),)
        k = int(y)
        assert k == y
        return ((-1) ** (k % 2) * mpmath.power(-x, y),)

    check = Agreement(DECIMAL_AGREEMENT)
    rows = []
    for x, y in pairs:
        value = check(compute, x, y)[0]
        with mp.workdps(30):
            assert abs(value) < mpf(2) ** 1024 and abs(value) > mpf(2) ** -1022, (x, y)
        rows.append([repr(x), repr(y), decimal(value)])
    return ("power.csv", ["x", "y", "pow"], rows, check)


# ---------------------------------------------------------------- ln Gamma

def log_gamma_table(rng):
    xs = [i * 0.05 for i in range(1, 401)]
    xs += [rng.uniform(0.0, 20.0) for _ in range(100)]
    xs += [1e-300, 1e-250, 1e-200, 1e-100, 1e-50, 1e-20, 1e-15, 1e-10, 1e-5, 1e-3]
    # The Stirling switch at 15.
    xs += [14.0, 14.5, 14.9, 14.999999, 15.000001, 15.5, 16.0] + neighbours(15.0, 2)
    # Half-integers (the shortcut below 15) and their neighbours.
    for k in range(30):
        xs += neighbours(k + 0.5, 1) if k < 15 else [k + 0.5]
    xs += [float(n) for n in range(1, 171)]
    # ln Gamma vanishes at 1 and 2.
    for centre in (1.0, 2.0):
        xs += neighbours(centre, 3)
        xs += [centre + s * 10.0 ** -k for k in range(1, 16) for s in (1.0, -1.0)]
    xs += [math.exp(rng.uniform(math.log(20.0), math.log(1e6))) for _ in range(60)]
    xs += [1e6, 999999.5, 170.5, 171.0, 1000.0, 1e4, 1e5]
    xs = sorted(set(x for x in xs if x > 0.0))
    check = Agreement(DECIMAL_AGREEMENT)
    rows = [[repr(x), decimal(check(lambda x: (mpmath.loggamma(mpf(x)),), x)[0])] for x in xs]
    return ("log_gamma.csv", ["x", "lgamma"], rows, check)


# ---------------------------------------------------------------- ln B

def log_beta_table(rng):
    pairs = [(3.0, 4.0), (4.0, 3.0), (1.0, 1.0), (0.5, 0.5), (20.0, 0.1), (0.1, 20.0),
             (14.9, 3.0), (3.0, 14.9), (15.0, 3.0), (15.0, 15.0), (14.999999, 14.999999),
             (1e-3, 1e-3), (1e-3, 1e7), (1e7, 1e-3), (1e7, 1e7), (1e7, 1.0), (1.0, 1e7),
             (1e6, 1e6), (100.0, 100.0), (2.5, 7.5)]
    # The larger parameter on both sides of 15, against small and large partners.
    for q in (1e-3, 0.1, 0.5, 1.0, 3.0, 7.5, 14.0):
        for p in neighbours(15.0, 1) + [14.9, 15.1, 16.0, 20.0]:
            pairs.append((p, q))
    for _ in range(200):
        a = log_uniform(rng, 1e-3, 1e7)
        b = log_uniform(rng, 1e-3, 1e7)
        pairs.append((a, b))
    for _ in range(40):
        pairs.append((rng.uniform(0.0, 30.0) + 1e-3, rng.uniform(0.0, 30.0) + 1e-3))
    # Shapes whose ln B needs the large-parameter form in extended precision
    # (a + b beyond DBL_MAX, or the smaller above about 2.5e305), with ln B
    # inside the double range; they sort after the others.
    pairs += [(1e308, 1e308), (3e305, 3e305), (2.6e305, 2.6e305), (1.7976931348623157e308, 1e293),
              (1.7976931348623157e308, 2.6e305), (1.7976931348623157e308, 2.0 ** 970),
              (1.2e308, 6e307), (1.5e308, 1e308), (1e308, 3e305)]
    pairs = sorted(set(pairs))
    check = Agreement(DECIMAL_AGREEMENT)
    rows = [[repr(a), repr(b), decimal(check(lambda a, b: (log_beta(mpf(a), mpf(b)),), a, b)[0])]
            for a, b in pairs]
    return ("log_beta.csv", ["a", "b", "lbeta"], rows, check)


# ---------------------------------------------------------------- ln(1 + x)

def log_one_plus_table(rng):
    xs = [0.0, 1.0, 2.0, 5.0, 10.0, 0.5, -0.5, 0.1, -0.1, 0.03, -0.03, 0.04, -0.04]
    # The series bound 0.03125 (inclusive) on either side of zero.
    for bound in (0.03125, -0.03125):
        xs += neighbours(bound, 3)
        xs += [bound * (1.0 + s * 10.0 ** -k) for k in range(1, 9) for s in (1.0, -1.0)]
    xs += both_signs([10.0 ** -k for k in range(2, 301, 6)] + [1e-300, 5e-324, 2.0 ** -53, 2.0 ** -26])
    # Close to -1.
    xs += [-1.0 + 2.0 ** -k for k in range(1, 54, 3)] + [-1.0 + 2.0 ** -53, -0.9999999999999999,
                                                         -1.0 + 1e-10, -1.0 + 1e-5, -0.99, -0.9]
    xs += [rng.uniform(-1.0, 10.0) for _ in range(120)]
    xs += [rng.uniform(-0.03125, 0.03125) for _ in range(60)]
    xs += both_signs([log_uniform(rng, 1e-16, 0.03125) for _ in range(25)])
    xs = sorted(set(x for x in xs if -1.0 < x <= 10.0))
    check = Agreement(DECIMAL_AGREEMENT)
    rows = [[repr(x), decimal(check(lambda x: (mpmath.log1p(mpf(x)),), x)[0])] for x in xs]
    return ("log_one_plus.csv", ["x", "log1p"], rows, check)


# ---------------------------------------------------------------- ln(1 - e^L)

def log_one_minus_exp_table(rng):
    # Towards 0 (the tail of a probability near 1, down to the least
    # subnormal), the switch at -2^-14 with its neighbours, and across the
    # range down to -746, where e^L underflows.
    ls = [-5e-324, -1e-300, -4.6e-298, -1e-100, -1e-20, -1e-16, -1e-10, -1e-5, -2.0 ** -14,
          -math.log(2.0), -1.0, -10.0, -100.0, -700.0, -745.0]
    ls += neighbours(-2.0 ** -14, 3)
    ls += [-log_uniform(rng, 5e-324, 2.0 ** -14) for _ in range(150)]
    ls += [-log_uniform(rng, 2.0 ** -14, math.log(2.0)) for _ in range(50)]
    ls += [rng.uniform(-746.0, -math.log(2.0)) for _ in range(100)]
    ls = sorted(set(ls))

    def compute(L):
        L = mpf(L)
        return (mpmath.log(-mpmath.expm1(L)) if L > -mpmath.log(2) else mpmath.log1p(-mpmath.exp(L)),)

    check = Agreement(DECIMAL_AGREEMENT)
    rows = [[repr(L), decimal(check(compute, L)[0])] for L in ls]
    return ("log_one_minus_exp.csv", ["L", "log1mexp"], rows, check)


# ---------------------------------------------------------------- erf, erfc

def erf_table(rng):
    xs = [i * 0.015 for i in range(-400, 401)]
    xs += [rng.uniform(-6.0, 6.0) for _ in range(200)]
    # The interval bounds 0.46875 and 4, each inclusive of the lower interval.
    for bound in (0.46875, 4.0):
        xs += both_signs(neighbours(bound, 2) + [bound * (1.0 + 1e-10), bound * (1.0 - 1e-10)])
    # Below 4.2e-16 the square is dropped.
    xs += both_signs(neighbours(4.2e-16, 2) + [4.3e-16, 5e-16, 1e-15, 4e-16, 1e-16, 1e-20,
                                              1e-100, 1e-300, 5e-324])
    xs += both_signs([6.0 + 0.25 * i for i in range(1, 97)])
    xs += both_signs([rng.uniform(6.0, 30.0) for _ in range(100)])
    # erfc subnormal near 26.6, down to the underflow bound x^2 = 708.3964185.
    bound = math.sqrt(708.3964185)
    xs += both_signs([26.5 + 0.005 * i for i in range(24)] + [26.6, 26.61, 26.615, 26.7]
                     + neighbours(bound, 3))
    xs = sorted(set(x for x in xs if -30.0 <= x <= 30.0))
    check = Agreement(DECIMAL_AGREEMENT)
    rows = []
    for x in xs:
        erf, erfc = check(lambda x: (mpmath.erf(mpf(x)), mpmath.erfc(mpf(x))), x)
        rows.append([repr(x), decimal(erf), decimal(erfc)])
    return ("erf.csv", ["x", "erf", "erfc"], rows, check)


# ---------------------------------------------------------------- Phi

def normal_cdf_table(rng):
    xs = [-38.0 + 0.2 * i for i in range(381)]
    xs += [rng.uniform(-38.0, 38.0) for _ in range(150)]
    xs += [rng.uniform(-3.0, 3.0) for _ in range(40)]
    xs += both_signs([0.0, 1.96, 1e-10, 1e-300, 37.5, 38.0, 8.29, 1.0, 2.0, 3.0])
    # The error function's interval bounds seen through x/sqrt(2).
    for bound in (0.46875, 4.0):
        xs += both_signs(neighbours(bound * math.sqrt(2.0), 1))
    xs = sorted(set(x for x in xs if -38.0 <= x <= 38.0))

    def compute(x):
        x = mpf(x)
        root = mpmath.sqrt(2)
        return (mpmath.erfc(-x / root) / 2, mpmath.erfc(x / root) / 2)

    check = Agreement(DECIMAL_AGREEMENT)
    rows = []
    for x in xs:
        lower, upper = check(compute, x)
        rows.append([repr(x), decimal(lower), decimal(upper)])
    return ("normal_cdf.csv", ["x", "lower", "upper"], rows, check)


# ---------------------------------------------------------------- I_x(a, b)

def affordable(y, one_minus_y, p, q):
    """Whether 2F1(p + q, 1; p + 1; y) is affordable for the digits of both
    precisions and ten more: its terms (beta_series_terms), with the bits
    that the largest adds to mpmath's fixed-point sum, within the budget."""
    terms, log_largest = beta_series_terms(y, p, q, max(PRECISIONS) + 10, SERIES_TERM_BUDGET,
                                           one_minus_y)
    return terms * (1.0 + max(0.0, log_largest) / math.log(2.0) / 1000.0) <= SERIES_TERM_BUDGET


class BetaTails:
    """I_x(a, b), I_(1-x)(b, a) and the density at the working precision."""

    def __init__(self):
        self.complemented = 0   # evaluations with one tail formed as 1 - other

    def __call__(self, x, a, b):
        lower_ok, upper_ok = affordable(x, 1.0 - x, a, b), affordable(1.0 - x, x, b, a)
        if not (lower_ok or upper_ok):
            raise AssertionError("no affordable series for I_x(a, b) at %r" % ((x, a, b),))
        dps = mp.dps
        xm, am, bm = mpf(x), mpf(a), mpf(b)
        density = mpmath.exp((am - 1) * mpmath.log(xm) + (bm - 1) * mpmath.log1p(-xm)
                             - log_beta(am, bm))

        def tail(upper):
            log_prefactor, total = beta_series(x, a, b, upper)
            return mpmath.exp(log_prefactor) * total

        def complement(upper):
            # The tail wanted is at least its series' prefactor; carry the
            # digits that 1 - the other loses to cancellation.
            log_prefactor = beta_series_log_prefactor(x, a, b, upper)
            extra = int(max(0.0, -float(log_prefactor) / math.log(10.0))) + 10
            with mp.workdps(dps + extra):
                value = 1 - tail(not upper)
            return +value

        if lower_ok and upper_ok:
            ibeta, comp = tail(False), tail(True)
            if not abs(ibeta + comp - 1) <= SUM_TO_ONE:
                raise AssertionError("beta tails do not sum to 1 at %r" % ((x, a, b),))
        elif lower_ok:
            self.complemented += 1
            ibeta, comp = tail(False), complement(True)
        else:
            self.complemented += 1
            ibeta, comp = complement(False), tail(True)
        return ibeta, comp, density


def log_beta_density(x, a, b):
    with mp.workdps(40):
        xm, am, bm = mpf(x), mpf(a), mpf(b)
        return float((am - 1) * mpmath.log(xm) + (bm - 1) * mpmath.log1p(-xm) - log_beta(am, bm))


# Two tiny shapes: the mass sits at both ends, I_x(a, b) is about b/(a + b)
# inside the interval, and the log density falls below -708.3964185 where
# x (1 - x) > a b / ((a + b) DBL_MIN).
TINY_SHAPES = [(1e-308, 1e-308), (2e-308, 2e-308), (5e-309, 5e-309), (1e-309, 1e-309),
               (1e-310, 1e-310), (1e-308, 3e-308), (3e-308, 1e-308), (2e-309, 1e-308),
               (1e-310, 4e-310), (2.5e-308, 1e-309)]
TINY_SHAPE_POINTS = [5e-324, 1e-300, 1e-10, 0.01, 0.1, 0.3, 0.4, 0.45, 0.5, 0.55, 0.6, 0.7, 0.9,
                     0.99, 1.0 - 1e-10, 1.0 - 2.0 ** -53]


# Points where the continued fraction on the tail that the routine's test
# chooses does not settle while the other tail's fraction does: three of the
# routine's own, then those of the beta tails too.
INCOMPLETE_BETA_OTHER_TAIL_POINTS = [
    (5.6e-17, 1e-40, 1.0), (6.421385833486507e-05, 0.001, 1000.0), (1e-05, 0.001, 10000.0),
] + OTHER_TAIL_POINTS


def incomplete_beta_table(rng):
    shapes = [(2.0, 3.0), (1.0, 1.0), (0.5, 0.5), (1e-3, 1e-3), (1e-3, 1.0), (1.0, 1e-3),
              (1e-3, 50.0), (50.0, 1e-3), (0.1, 0.9), (10.0, 10.0), (100.0, 5.0), (5.0, 100.0),
              (1e3, 1e3), (1e4, 50.0), (1e6, 1e6), (1e6, 10.0), (10.0, 1e6), (1e5, 1e5),
              (5001.0, 101.0), (101.0, 5001.0), (6000.0, 200.0), (1e6, 1e3), (1.0, 2000.0),
              (3.5, 1e6), (2e5, 0.5)]
    shapes += [(log_uniform(rng, 1e-3, 1e6), log_uniform(rng, 1e-3, 1e6)) for _ in range(12)]
    shapes += [(log_uniform(rng, 1e-3, 100.0), log_uniform(rng, 1e-3, 100.0)) for _ in range(6)]
    cases = [(0.3, 2.0, 3.0), (0.5, 1.0, 1.0), (0.25, 1.0, 1.0), (0.3, 0.5, 0.5),
             (0.5, 1e6, 1e6), (0.999, 1.0, 2000.0)]
    offsets = (-8.0, -3.0, -2.05, -1.95, -1.0, 0.0, 1.0, 1.95, 2.05, 3.0, 8.0)
    for a, b in shapes:
        mean = a / (a + b)
        sd = math.sqrt(a * b / ((a + b) ** 2 * (a + b + 1.0)))
        xs = [mean + k * sd for k in offsets]
        # Where the routine turns to the complement: two standard deviations
        # above the mean, and (a + b + 6) x = a + 3.
        two_sd = (a + 2.0 * math.sqrt(a * b / (a + b + 1.0))) / (a + b)
        xs += neighbours(two_sd, 1) + [two_sd * (1.0 + 1e-9), two_sd * (1.0 - 1e-9)]
        shifted = (a + 3.0) / (a + b + 6.0)
        xs += [shifted, shifted * (1.0 + 1e-9), shifted * (1.0 - 1e-9)]
        xs += [rng.uniform(0.0, 1.0), log_uniform(rng, 1e-12, 1e-1), 1.0 - log_uniform(rng, 1e-12, 1e-1)]
        cases += [(x, a, b) for x in xs if 0.0 < x < 1.0]
    cases = sorted(set(cases), key=lambda c: (c[1], c[2], c[0]))

    check = Agreement(DECIMAL_AGREEMENT)
    tails = BetaTails()
    rows = []
    skipped = 0
    for x, a, b in cases:
        log_density = log_beta_density(x, a, b)
        if log_density < UNDERFLOW_BOUND + 1e-6:
            skipped += 1
            continue
        ibeta, comp, density = check(tails, x, a, b)
        rows.append([repr(x), repr(a), repr(b), decimal(ibeta), decimal(comp), decimal(density)])
    tiny = [(x, a, b) for a, b in TINY_SHAPES for x in TINY_SHAPE_POINTS]
    for x, a, b in tiny:
        ibeta, comp, density = check(tails, x, a, b)
        assert min(ibeta, comp) > mpf("1e-300"), (x, a, b)
        rows.append([repr(x), repr(a), repr(b), decimal(ibeta), decimal(comp), decimal(density)])
    for x, a, b in INCOMPLETE_BETA_OTHER_TAIL_POINTS:
        assert log_beta_density(x, a, b) > UNDERFLOW_BOUND, (x, a, b)
        ibeta, comp, density = check(tails, x, a, b)
        rows.append([repr(x), repr(a), repr(b), decimal(ibeta), decimal(comp), decimal(density)])
    check.note = ("%d skipped below the underflow bound, %d with two tiny shapes kept, "
                  "%d evaluations with one tail as 1 - other" % (skipped, len(tiny),
                                                                  tails.complemented))
    return ("incomplete_beta.csv", ["x", "a", "b", "ibeta", "complement", "density"], rows, check)


# ---------------------------------------------------------------- I_x(a, b), normal fallback

def beta_tails_by_binomial_sums(x, a, b):
    """I_x(a, b), I_(1-x)(b, a) and the density for integers a, b >= 1.

    I_x(a, b) = P(D >= a) and I_(1-x)(b, a) = P(D <= a - 1) for
    D ~ Bin(a + b - 1, x); each tail is summed on its own, from the term at
    its boundary outward, by t(j + 1) = t(j) (n - j)/(j + 1) x/(1 - x).
    """
    n = a + b - 1
    xm = mpf(x)
    log_x, log_1mx = mpmath.log(xm), mpmath.log1p(-xm)
    ratio = xm / (1 - xm)
    mode = int(math.floor((n + 1) * x))
    cutoff = mpf(10) ** -(mp.dps + 10)

    def term(j):
        return mpmath.exp(mpmath.loggamma(n + 1) - mpmath.loggamma(j + 1)
                          - mpmath.loggamma(n - j + 1) + j * log_x + (n - j) * log_1mx)

    def upward(j):
        t = term(j)
        total = mpf(0)
        while j <= n:
            total += t
            if j > mode and t < cutoff * total:
                break
            t = t * (n - j) / (j + 1) * ratio
            j += 1
        return total

    def downward(j):
        t = term(j)
        total = mpf(0)
        while j >= 0:
            total += t
            if j < mode and t < cutoff * total:
                break
            t = t * j / ((n - j + 1) * ratio)
            j -= 1
        return total

    ibeta, comp = upward(a), downward(a - 1)
    if not abs(ibeta + comp - 1) <= SUM_TO_ONE:
        raise AssertionError("binomial tails do not sum to 1 at %r" % ((x, a, b),))
    am, bm = mpf(a), mpf(b)
    density = mpmath.exp((am - 1) * log_x + (bm - 1) * log_1mx - log_beta(am, bm))
    return ibeta, comp, density


def incomplete_beta_fallback_table(rng):
    # Points mean + k sd where the routine's continued fraction settles on
    # neither tail within its 399 passes (its test checks that), with one
    # shape above 5000 and the other above 100, unequal.
    points = [((2e9, 1e6), (-0.5, -0.25, 0.0, 0.25)),
              ((1e6, 2e9), (-0.5, -0.25, 0.0, 0.25, 0.5)),
              ((1e8, 1e6), (-0.5, -0.25, 0.0, 0.25)),
              ((1e6, 1e8), (-0.25, 0.0, 0.25, 0.5)),
              ((5e6, 2e6), (-0.5, -0.25, 0.0, 0.25)),
              ((2e6, 5e6), (-0.5, -0.25, 0.0, 0.25, 0.5)),
              ((3e6, 1e6), (-0.5, -0.25, 0.0, 0.25))]
    cases = []
    for (a, b), ks in points:
        mean = a / (a + b)
        sd = math.sqrt(a * b / ((a + b) ** 2 * (a + b + 1.0)))
        cases += [(mean + k * sd, a, b) for k in ks]
    check = Agreement(DECIMAL_AGREEMENT)
    rows = []
    for x, a, b in cases:
        ibeta, comp, density = check(lambda x, a, b: beta_tails_by_binomial_sums(x, int(a), int(b)),
                                     x, a, b)
        rows.append([repr(x), repr(a), repr(b), decimal(ibeta), decimal(comp), decimal(density)])
    return ("incomplete_beta_fallback.csv", ["x", "a", "b", "ibeta", "complement", "density"], rows,
            check)


# ---------------------------------------------------------------- binomial tails

def binomial_tails_table(rng):
    sizes = [1, 2, 3, 4, 5, 7, 10, 15, 20, 30, 50, 75, 100, 150, 200, 300, 500, 700, 1000]
    sizes += [rng.randint(1, 1000) for _ in range(20)]
    grid = [1e-6, 1e-4, 1e-3, 0.01, 0.02, 0.05, 0.1, 0.25, 0.3, 0.5, 0.7, 0.9, 0.99, 0.999]
    groups = []
    for n in sizes:
        ps = rng.sample(grid, 3) + [log_uniform(rng, 1e-6, 0.5), 1.0 - log_uniform(rng, 1e-3, 0.5)]
        groups += [(n, p) for p in ps]
    groups += [(2000, 0.01), (2000, 0.3), (5000, 0.002), (5000, 0.5), (5000, 0.999)]

    def compute(n, p, ks):
        terms = binomial_probabilities(n, p)
        values = []
        for k in ks:
            values.append(mpmath.fsum(terms[k:]))
            values.append(mpmath.fsum(terms[:k]))
        return values

    check = Agreement(DECIMAL_AGREEMENT)
    rows = []
    skipped = 0
    for n, p in groups:
        mean, sd = n * p, math.sqrt(n * p * (1.0 - p))
        ks = [1, n] + [round(mean + z * sd) for z in (-10, -5, -3, -2, -1, 0, 1, 2, 3, 5, 10)]
        ks += [rng.randint(1, n) for _ in range(2)]
        ks = sorted(set(k for k in ks if 1 <= k <= n))
        values = check(compute, n, p, ks)
        for i, k in enumerate(ks):
            upper, lower = values[2 * i], values[2 * i + 1]
            if upper < TINY or lower < TINY:
                skipped += 1
                continue
            rows.append([str(n), str(k), repr(p), decimal(upper), decimal(lower)])
    check.note = "%d skipped with a tail below %g" % (skipped, TINY)
    return ("binomial_tails.csv", ["n", "k", "p", "upper", "lower"], rows, check)


# ---------------------------------------------------------------- driver

TABLES = {
    "exponential": (exponential_table, 31),
    "power": (power_table, 32),
    "log_gamma": (log_gamma_table, 33),
    "log_beta": (log_beta_table, 34),
    "log_one_plus": (log_one_plus_table, 35),
    "log_one_minus_exp": (log_one_minus_exp_table, 41),
    "erf": (erf_table, 36),
    "normal_cdf": (normal_cdf_table, 37),
    "incomplete_beta": (incomplete_beta_table, 38),
    "incomplete_beta_fallback": (incomplete_beta_fallback_table, 40),
    "binomial_tails": (binomial_tails_table, 39),
}


def main(names):
    for name in names or list(TABLES):
        if name not in TABLES:
            sys.exit("unknown table %s; choose from %s" % (name, " ".join(TABLES)))
    for name in names or list(TABLES):
        make, seed = TABLES[name]
        start = time.time()
        file_name, columns, rows, check = make(random.Random(seed))
        write_table(file_name, command_line(__file__, name), columns, rows)
        print("%-20s %5d rows  %6.1f s  worst gap between precisions %s%s" % (
            file_name, len(rows), time.time() - start, mpmath.nstr(check.worst, 3),
            ("  (" + check.note + ")") if hasattr(check, "note") else ""))


if __name__ == "__main__":
    main(sys.argv[1:])
