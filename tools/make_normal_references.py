#!/usr/bin/python3
"""Reference tables for the normal-based routines, by mpmath.

Writes tests/data/normal_*.csv:
  normal_log_tails.csv         ln Phi(x), ln(1 - Phi(x)), ln phi(x)
  normal_mills.csv             (1 - Phi(x)) / phi(x)
  normal_quantile.csv          Phi^-1(p)
  normal_inverse_gaussian.csv  the inverse Gaussian distribution function
  normal_mixtures.csv          components of the test mixtures
  normal_mixture_tails.csv     ln F, ln(1 - F), ln f of those mixtures
  normal_mixture_quantile.csv  roots of F(x) = p of those mixtures
and, at random points (a fixed seed per table) of the regions where the
routines change method or lost digits:
  normal_mills_far_left.csv             the Mills ratio below x = -10
  normal_quantile_near_half.csv         Phi^-1(p), |p - 1/2| from 1e-17 to 1e-3
  normal_inverse_gaussian_large_shapes.csv  lambda from 1e3 to 1e300, x near 1
  normal_mixture_quantile_random.csv    roots of F(x) = p of random mixtures,
                                        narrow components and zero deviations
                                        included, with min(p, 1 - p)/f(x)

Every value is computed at two working precisions (50 and 70 digits) and the
two must agree to 35 significant digits; the 70-digit value is written with
30. Both tails are formed directly, never one as 1 minus the other: the small
tail Q from mpmath's erfc, or far out from Kummer's U function, the large one
as log1p(-Q), which mpmath evaluates at full relative precision. Quantiles are
roots found by bisection and Newton's method on the log of the tail that
holds p (the upper one for p > 1/2), not by any approximation formula; the
inverse Gaussian distribution function comes from its closed form at high
precision, cross-checked on part of the grid against quadrature of the
density. Inputs are written with repr(), so they parse back to the doubles
the routines receive; references are at those exact doubles.

Run from the repository root: tools/make_normal_references.py
"""

import math
import random
import sys

import mpmath as mp

from reference_helpers import (PRECISIONS, SCIENTIFIC_AGREEMENT, Agreement, bisect, command_line,
                               log_uniform, neighbours, scientific, write_table)

COMMAND = command_line(__file__)
at_two_precisions = Agreement(SCIENTIFIC_AGREEMENT)

# A standard deviation below this is raised to it by the mixture routines,
# which makes a zero deviation a step smoothed over ~1e-8; the references
# describe that function.
NARROWEST_DEVIATION = 1.053671212772351e-08


def write(name, columns, rows):
    write_table(name, COMMAND, columns, rows)
    print("wrote %s (%d rows)" % (name, len(rows)))


# ---- standard normal ---------------------------------------------------------

def mills(x):
    """(1 - Phi(x))/phi(x). For x > 3 from Kummer's U:
    erfc(z) = e^(-z^2) U(1/2, 1/2, z^2)/sqrt(pi) (DLMF 7.11.4 with 13.6.8), so
    R(x) = U(1/2, 1/2, x^2/2)/sqrt 2 (mpmath's erfc loses digits far out)."""
    x = mp.mpf(x)
    if x > 3:
        return mp.hyperu(0.5, 0.5, x * x / 2) / mp.sqrt(2)
    return mp.sqrt(mp.pi / 2) * mp.exp(x * x / 2) * mp.erfc(x / mp.sqrt(2))


def upper_tail(z):
    """1 - Phi(z), directly."""
    z = mp.mpf(z)
    if z > 3:
        return mills(z) * mp.exp(log_density(z))
    return mp.erfc(z / mp.sqrt(2)) / 2


def lower_tail(z):
    """Phi(z), directly."""
    return upper_tail(-mp.mpf(z))


def log_tails(x):
    """(ln Phi(x), ln(1 - Phi(x))): the small tail's log, and the large one
    as log1p of minus the small tail."""
    x = mp.mpf(x)
    a = abs(x)
    small = mp.log(mills(a)) + log_density(a) if a > 3 else mp.log(upper_tail(a))
    large = mp.log1p(-mp.exp(small))
    return (large, small) if x > 0 else (small, large)


def log_density(x):
    x = mp.mpf(x)
    return -x * x / 2 - mp.log(2 * mp.pi) / 2


def normal_log_tails_table():
    xs = [0.0, 1e-300, 1e-10, 0.1, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5,
          4.999999999999999, 5.0, 5.000000000000001, 5.5, 6.0, 7.0, 8.0, 9.0, 10.0,
          12.0, 15.0, 20.0, 26.0, 30.0, 37.5, 38.5, 40.0, 50.0, 75.0, 100.0, 200.0,
          500.0, 1000.0, 1e4, 1e6, 1e10, 1e100]
    xs += [0.3 * k + 0.05 for k in range(0, 17)]
    rows = []
    for x in sorted(set(xs) | set(-v for v in xs)):
        # A large tail's log below 1e-330 is 0 in double, and is known only
        # to the absolute precision of the small tail's log.
        lo, up = at_two_precisions(lambda: log_tails(x), absolute=mp.mpf(10) ** -330)
        ld = at_two_precisions(lambda: log_density(x))
        rows.append([repr(x), scientific(lo), scientific(up), scientific(ld)])
    write("normal_log_tails.csv", ["x", "log_lower", "log_upper", "log_density"], rows)


def normal_mills_table():
    xs = [-37.0, -30.0, -20.0, -10.5, -10.0, -9.5, -5.0, -2.0, -1.0, -0.5, 0.0, 0.5,
          1.0, 2.0, 3.0, 4.0, 4.999999999999999, 5.0, 5.25, 5.5, 6.0, 7.0, 8.0, 10.0,
          12.0, 15.0, 20.0, 30.0, 50.0, 100.0, 1e3, 1e5, 1e8, 1e15, 1e100]
    rows = [[repr(x), scientific(at_two_precisions(lambda: mills(x)))] for x in xs]
    write("normal_mills.csv", ["x", "ratio"], rows)


def lower_quantile(p):
    """Phi^-1(p) for p <= 1/2: Newton's method on ln Phi(z) = ln p from a
    bisection to 1e-18 (relative, absolute below 1)."""
    p = mp.mpf(p)
    target = mp.log(p)

    def g(z):
        return mp.log(lower_tail(z)) - target

    z = bisect(g, -mp.sqrt(-2 * target) - 2, mp.mpf(0), mp.mpf("1e-18"), floor=1)
    tolerance = mp.mpf(10) ** (-mp.mp.dps + 5)
    for _ in range(100):
        phi_over_cdf = mp.exp(log_density(z)) / lower_tail(z)
        step = g(z) / phi_over_cdf
        z -= step
        if abs(step) <= tolerance * max(abs(z), mp.mpf(10) ** -300):
            return z
    raise ArithmeticError("no convergence for p = %r" % p)


def quantile(p):
    p = mp.mpf(p)
    if p == mp.mpf(0.5):
        return mp.mpf(0)
    return lower_quantile(p) if p < 0.5 else -lower_quantile(1 - p)


def normal_quantile_table():
    cases = []  # (set, p)
    for e in range(-16, 0):
        for m in (1.0, 2.5, 5.0):
            p = m * 10.0 ** e
            if 1e-16 <= p < 0.5:
                cases.append(("tail" if p <= 0.01 else "central", p))
                q = 1.0 - p
                cases.append(("tail" if 1 - q <= 0.01 else "central", q))
    cases += [("tail", 1e-16), ("tail", 0.01), ("central", 0.010000000000000002),
              ("central", 0.025), ("central", 0.975), ("central", 0.3), ("central", 0.7),
              ("central", 0.499), ("central", 0.501), ("central", 0.4), ("central", 0.6),
              ("tail", 0.9999999999999999), ("tail", 0.999999999999999)]
    for d in (1e-3 * 0.999, 5e-4, 1e-4, 1e-6, 1e-10, 1e-15, 1e-16, 5.551115123125783e-17):
        cases.append(("near half", 0.5 - d))
        cases.append(("near half", 0.5 + d))
    cases.append(("near half", 0.5))
    for p in (9.999999999999998e-17, 5e-17, 1e-20, 1e-50, 1e-100, 1e-200, 1e-300, 1e-307,
              2.2250738585072014e-308, 1e-310, 1e-320, 5e-324):
        cases.append(("search", p))
    # The tail approximation's range next to the switch at q = 0.01, on both
    # sides: a switch moved below 0.01 gives these to the central one.
    for k in range(1, 20):
        q = 1e-3 * 10 ** (k / 20)
        cases.append(("tail", q))
        cases.append(("tail", 1.0 - q))
    # The tail approximation's range just above the switch to the Newton
    # search at 1e-16, where the fit is within 0.67 ulps and the search up to
    # 1.3 off: a switch moved above 1e-16 gives these to the search.
    for k in range(1, 40):
        cases.append(("tail above the search", 1e-16 * 10 ** (k / 40)))
    rows = []
    seen = set()
    for label, p in cases:
        if p in seen:
            continue
        seen.add(p)
        rows.append([label, repr(p), scientific(at_two_precisions(lambda: quantile(p)))])
    write("normal_quantile.csv", ["set", "p", "z"], rows)


def normal_mills_far_left_table():
    """Below x = -10, where the ratio is 1/phi(x), down to the last x whose
    ratio is a double."""
    rng = random.Random(51)
    xs = [-37.6527229921072, -10.000000000000002, -10.5, -20.0, -30.0, -37.0]
    xs += [rng.uniform(-37.6527229921072, -10.0) for _ in range(120)]
    rows = [[repr(x), scientific(at_two_precisions(lambda: mills(x)))] for x in sorted(set(xs))]
    write("normal_mills_far_left.csv", ["x", "ratio"], rows)


# Where the quantile's series about 1/2 gives way to the rational forms.
SERIES_BELOW = 1.62e-5


def normal_quantile_near_half_table():
    """|p - 1/2| log-uniform from 1e-17 to 1e-3 on both sides, and the
    switch at 1.62e-5 with its neighbours."""
    rng = random.Random(52)
    ps = [0.5 + s * log_uniform(rng, 1e-17, 1e-3) for _ in range(100) for s in (1.0, -1.0)]
    for s in (1.0, -1.0):
        ps += neighbours(0.5 + s * SERIES_BELOW, 2)
    ps = sorted(set(p for p in ps if p != 0.5))
    rows = [[repr(p), scientific(at_two_precisions(lambda: quantile(p)))] for p in ps]
    write("normal_quantile_near_half.csv", ["p", "z"], rows)


# ---- inverse Gaussian ----------------------------------------------------------

def inverse_gaussian(x, lam):
    """Phi(w-) + e^(2 lambda) (1 - Phi(w+)), w-+ = sqrt(lambda/x) (x -+ 1). As
    w+^2/2 - w-^2/2 = 2 lambda, the second term is phi(w-) R(w+) with R the
    Mills ratio: no exponent of 2 lambda to cancel, whatever the shape."""
    x, lam = mp.mpf(x), mp.mpf(lam)
    w = mp.sqrt(lam / x)
    return lower_tail(w * (x - 1)) + mp.exp(log_density(w * (x - 1))) * mills(w * (x + 1))


def inverse_gaussian_by_quadrature(x, lam):
    x, lam = mp.mpf(x), mp.mpf(lam)

    def density(t):
        return mp.sqrt(lam / (2 * mp.pi * t ** 3)) * mp.exp(-lam * (t - 1) ** 2 / (2 * t))

    mode = mp.sqrt(1 + (3 / (2 * lam)) ** 2) - 3 / (2 * lam)
    width = mp.sqrt(mode ** 3 / lam)
    points = [mp.mpf(0)] + [mode + k * width for k in range(-30, 31) if 0 < mode + k * width < x] + [x]
    return mp.quad(density, sorted(set(points)))


def normal_inverse_gaussian_table():
    xs = [0.001, 0.01, 0.05, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0, 1.1, 1.5, 2.0, 3.0, 5.0, 10.0,
          30.0, 100.0]
    lams = [0.001, 0.01, 0.1, 0.5, 1.0, 2.0, 5.0, 10.0, 50.0, 100.0, 300.0, 1000.0]
    rows = []
    for lam in lams:
        for x in xs:
            f = at_two_precisions(lambda: inverse_gaussian(x, lam))
            if f < mp.mpf(1e-290):
                continue  # below the range where a relative error means anything
            if lam <= 10 and x in (0.1, 1.0, 3.0):
                with mp.workdps(40):
                    check = inverse_gaussian_by_quadrature(x, lam)
                    if abs(check - f) > mp.mpf(10) ** -30 * f:
                        sys.exit("quadrature disagrees at x=%r lambda=%r" % (x, lam))
            rows.append([repr(x), repr(lam), scientific(f)])
    # Shapes up to the largest double, 2 lambda beyond it from DBL_MAX/2 on:
    # a step at 1, F(1) = 1/2 + phi(0) R(2 sqrt(lambda)), F below 1 far below
    # the double range.
    huge = [1e100, 1e300, 8.988465674311579e307, 8.98846567431158e307, 1e308,
            1.7976931348623157e308]
    for lam in huge:
        for x in (1.0, 1.0000000000000002, 2.0, 1e300):
            rows.append([repr(x), repr(lam), scientific(at_two_precisions(lambda: inverse_gaussian(x, lam)))])
    write("normal_inverse_gaussian.csv", ["x", "lambda", "cdf"], rows)


def normal_inverse_gaussian_large_shapes_table():
    """lambda log-uniform from 1e3 to 1e300, x = 1 + z / sqrt(lambda) with z
    uniform in [-8, 8] (within 8 standard deviations of the mean), after
    x = 0.999999 at lambda = 1e15; F below 1e-290 is left out."""
    rng = random.Random(53)
    cases = [(0.999999, 1e15)]
    for _ in range(250):
        lam = log_uniform(rng, 1e3, 1e300)
        cases.append((1.0 + rng.uniform(-8.0, 8.0) / math.sqrt(lam), lam))
    rows = []
    for x, lam in cases:
        f = at_two_precisions(lambda: inverse_gaussian(x, lam))
        if f >= mp.mpf(1e-290):
            rows.append([repr(x), repr(lam), scientific(f)])
    write("normal_inverse_gaussian_large_shapes.csv", ["x", "lambda", "cdf"], rows)


# ---- normal mixtures -----------------------------------------------------------

# name: (weights, means, standard deviations), in the order given to the
# routines (the quantile mode sorts them).
MIXTURES = {
    "separated": ([0.5, 0.5], [-10.0, 10.0], [1.0, 1.0]),
    "overlapping": ([0.2, 0.5, 0.3], [-1.0, 0.5, 1.5], [1.0, 0.7, 2.0]),
    "zero_sd": ([0.4, 0.6], [0.0, 2.0], [0.0, 1.0]),
    "four": ([0.1, 0.2, 0.3, 0.4], [5.0, -3.0, 0.0, 8.0], [0.5, 2.0, 1.0, 3.0]),
    "single": ([1.0], [0.0], [1.0]),
}


# Mixtures with a narrow component (a zero deviation, or one near the
# narrowest), where ln F is steep, with the probabilities of their roots:
# the roots the quantile search's guards reach (a model step stalling at a
# bracket end, Newton's method cycling between a step and its far tail).
NARROW_MIXTURES = {
    "narrow_step": (([0.4, 0.6], [0.0, 1.0], [1.0, 1.053671212772351e-08]), [0.4, 0.5, 0.6, 0.9]),
    "two_steps": (([0.5, 0.5], [0.0, 1.0], [0.0, 0.0]), [0.3, 0.7, 0.9]),
    "step_far_below": (([0.5, 0.5], [-9.0, 1.5], [0.0, 0.125]), [1e-200, 1e-100, 1e-55, 1e-20]),
    "narrow_three": (([0.25, 0.35, 0.4], [-1.0, 0.3, 1.2], [0.5, 1e-09, 0.0]), [0.3, 0.4, 0.5, 0.999]),
    "narrow_top": (([0.7, 0.3], [1.5, -0.5], [2e-09, 0.8]), [0.3, 0.5, 0.6]),
}


def parts(weights, means, sds):
    """The components (w, mu, s) as the routines take them: a deviation
    below the narrowest raised to it."""
    return [(mp.mpf(a), mp.mpf(b), mp.mpf(max(c, NARROWEST_DEVIATION)))
            for a, b, c in zip(weights, means, sds)]


def components(name):
    return parts(*(MIXTURES[name] if name in MIXTURES else NARROW_MIXTURES[name][0]))


def mixture_tails(components, x):
    """(F, 1 - F, f) at x, each summed directly."""
    x = mp.mpf(x)
    lower = upper = density = mp.mpf(0)
    for w, mu, s in components:
        z = (x - mu) / s
        lower += w * lower_tail(z)
        upper += w * upper_tail(z)
        density += w / s * mp.exp(-z * z / 2) / mp.sqrt(2 * mp.pi)
    return lower, upper, density


def mixture_log_tails(components, x):
    """The log of each tail from its own sum while that is the smaller one,
    else log1p of minus the other (which holds all the digits then)."""
    lower, upper, density = mixture_tails(components, x)
    log_lower = mp.log(lower) if lower <= upper else mp.log1p(-upper)
    log_upper = mp.log(upper) if upper <= lower else mp.log1p(-lower)
    return log_lower, log_upper, mp.log(density)


def mixture_quantile(components, p):
    """The root of F(x) = p: bisection on ln F - ln p (p <= 1/2) or on
    ln(1 - F) - ln(1 - p), to the working precision."""
    p = mp.mpf(p)
    if p <= 0.5:
        def g(x):
            return mp.log(mixture_tails(components, x)[0]) - mp.log(p)
    else:
        def g(x):
            return mp.log(1 - p) - mp.log(mixture_tails(components, x)[1])
    spread = mp.sqrt(-2 * mp.log(min(p, 1 - p))) + 2
    lo = min(mu - spread * s for _, mu, s in components)
    hi = max(mu + spread * s for _, mu, s in components)
    if not (g(lo) < 0 < g(hi)):
        raise ArithmeticError("no bracket for %r p=%r" % (components, p))
    return bisect(g, lo, hi, mp.mpf(10) ** (-mp.mp.dps + 3), floor=1)


def random_mixture(rng, narrow):
    """1 to 4 components: weights dyadic (multiples of 2^-20, summing to 1
    exactly, so that F and 1 - F are the sums of the same weights), means
    uniform in [-5, 5], deviations log-uniform in [1e-3, 1e2]; each
    component narrow with probability `narrow` (a zero deviation, or one
    log-uniform in [1e-12, 1e-7]), at least one when narrow > 0. A list of
    (w, mu, sigma) doubles."""
    n = rng.randint(1, 4)
    cuts = sorted(rng.randint(1, (1 << 20) - 1) for _ in range(n - 1))
    weights = [(hi - lo) / float(1 << 20) for lo, hi in zip([0] + cuts, cuts + [1 << 20])]
    forced = rng.randrange(n) if narrow > 0 else -1
    out = []
    for k in range(n):
        if k == forced or rng.random() < narrow:
            sd = 0.0 if rng.random() < 0.5 else log_uniform(rng, 1e-12, 1e-7)
        else:
            sd = log_uniform(rng, 1e-3, 1e2)
        out.append((weights[k], rng.uniform(-5.0, 5.0), sd))
    return out


def zero_deviation_mixture(rng):
    """(p, mixture): a zero deviation at the smallest (or largest) mean,
    |mean| up to 1e3, the other components 40 to 50 beyond it (their
    deviations at most 1), and p in its far tail, 3 to 35 (above: 3 to 8,
    which 1 - p resolves) of the narrowest deviation from the mean: there
    ln F changes by more than the search's 1e-5 between adjacent doubles."""
    drawn = random_mixture(rng, 0.0)
    mean = (1.0 if rng.random() < 0.5 else -1.0) * log_uniform(rng, 1.0, 1e3)
    below = rng.random() < 0.5
    others = [(w, mean + rng.uniform(40.0, 50.0) * (1 if below else -1), rng.uniform(1e-3, 1.0))
              for w, _, _ in drawn[1:]]
    z = rng.uniform(3.0, 35.0 if below else 8.0)
    tail = drawn[0][0] * 0.5 * math.erfc(z / math.sqrt(2.0))
    if not below and 1.0 - tail == 1.0:  # a small weight: 3 deviations out, which 1 - p holds
        tail = drawn[0][0] * 0.5 * math.erfc(3.0 / math.sqrt(2.0))
    return (tail if below else 1.0 - tail, [(drawn[0][0], mean, 0.0)] + others)


def quantile_probability(rng):
    """p log-uniform towards 0 (1e-300) and 1 (1 - 1e-15), or uniform."""
    draw = rng.random()
    if draw < 0.35:
        return log_uniform(rng, 1e-300, 0.5)
    if draw < 0.7:
        return 1.0 - log_uniform(rng, 1e-15, 0.5)
    return rng.uniform(0.0, 1.0)


def mixture_text(mixture):
    """The components as one field, "w mu sigma;w mu sigma;...", each by repr()."""
    return ";".join(" ".join(repr(v) for v in c) for c in mixture)


def mixture_quantile_random_table():
    """Random mixtures (random_mixture) with p towards 0 and 1, with a narrow
    component and p uniform, and with a zero deviation at an end and p in
    its far tail; with each root x its scale min(p, 1 - p) / f(x), the
    distance over which the smaller tail changes by its own size."""
    rng = random.Random(54)
    cases = [(quantile_probability(rng), random_mixture(rng, 0.0)) for _ in range(60)]
    cases += [(rng.uniform(1e-3, 1.0 - 1e-3), random_mixture(rng, 0.3)) for _ in range(60)]
    cases += [zero_deviation_mixture(rng) for _ in range(40)]
    rows = []
    for p, mixture in cases:
        c = parts(*zip(*mixture))
        x = at_two_precisions(lambda: mixture_quantile(c, p), absolute=mp.mpf(10) ** -25)
        with mp.workdps(PRECISIONS[-1]):
            scale = min(mp.mpf(p), 1 - mp.mpf(p)) / mixture_tails(c, x)[2]
        rows.append([mixture_text(mixture), repr(p), scientific(x), scientific(scale)])
    write("normal_mixture_quantile_random.csv", ["mixture", "p", "x", "scale"], rows)


def mixture_tables():
    rows = []
    for name, (w, mu, sd) in list(MIXTURES.items()) + [(n, m[0]) for n, m in NARROW_MIXTURES.items()]:
        for k in range(len(w)):
            rows.append([name, str(k), repr(w[k]), repr(mu[k]), repr(sd[k])])
    write("normal_mixtures.csv", ["mixture", "k", "weight", "mean", "sd"], rows)

    points = [-200.0, -60.0, -40.0, -20.0, -12.0, -10.0, -7.5, -5.0, -3.0, -1.0, -0.25,
              -1e-8, 0.0, 1e-9, 1e-8, 0.25, 0.5, 1.0, 2.0, 3.0, 5.0, 7.5, 10.0, 12.0, 20.0,
              40.0, 60.0, 200.0]
    rows = []
    for name in MIXTURES:
        for x in points:
            lo, up, ld = at_two_precisions(lambda: mixture_log_tails(components(name), x),
                                           absolute=mp.mpf(10) ** -330)
            rows.append([name, repr(x), scientific(lo), scientific(up), scientific(ld)])
    write("normal_mixture_tails.csv", ["mixture", "x", "log_lower", "log_upper", "log_density"], rows)

    probabilities = [1e-200, 1e-50, 1e-10, 0.001, 0.1, 0.2, 0.3, 0.5, 0.7, 0.9, 0.999,
                     0.9999999999, 0.999999999999999]
    rows = []
    cases = [(name, p) for name in MIXTURES for p in probabilities]
    cases += [(name, p) for name, (_, ps) in NARROW_MIXTURES.items() for p in ps]
    for name, p in cases:
        # A root where F is flat (the separated mixture's 0, where f ~ 1e-22)
        # is fixed only to ~1e-28 at 50 digits.
        x = at_two_precisions(lambda: mixture_quantile(components(name), p),
                              absolute=mp.mpf(10) ** -25)
        with mp.workdps(PRECISIONS[-1]):
            density = mixture_tails(components(name), x)[2]
        rows.append([name, repr(p), scientific(x), scientific(density)])
    # density: f at the root, which tells how well p fixes it.
    write("normal_mixture_quantile.csv", ["mixture", "p", "x", "density"], rows)


if __name__ == "__main__":
    normal_log_tails_table()
    normal_mills_table()
    normal_quantile_table()
    normal_inverse_gaussian_table()
    mixture_tables()
    normal_mills_far_left_table()
    normal_quantile_near_half_table()
    normal_inverse_gaussian_large_shapes_table()
    mixture_quantile_random_table()
