#!/usr/bin/python3
"""census: where the library stands, routine by routine and region by region.

    tools/census.py [--points N] [--seed S] [--routines NAME,...] [--regions TEXT]
                    [--jobs J] [--worst K] [--no-cache] [--evaluator PATH]

Runs random designs (fixed seeds) over every routine of the library against
mpmath and prints, per routine and region, the points, the status counts
(with the method or search mode where the routine tells it), the median and
the worst errors of the status-0 answers with how many break the bound, and
the worst inputs with what the routine gave and the truth.

Errors and bounds, as the library's accuracy goal states them:
  rel       |got - truth| / |truth|, for a probability, density, quantile
            or value that is a normal double; bound 1e-12. A truth below
            the normal range (DBL_MIN) is counted apart ("below range") and
            not measured.
  ext       relative, at any magnitude: the extended results of exponential
            and power, which may lie beyond the double range; bound 1e-12.
  log       |got - truth| for a logarithm; bound max(1e-12, 4 ulps of the
            truth).
  root      for a quantile of a distribution function F:
            |got - x| / max(|x|, s), s = min(p, 1 - p) / f(x) the distance
            over which the smaller tail changes by its own size, so that a
            root near 0 (where p fixes x only to about 1e-16 s) is measured
            absolutely at that scale; bound 1e-12.
A status-0 answer whose value is NaN or infinite where the truth is finite
has an infinite error. Answers with another status are counted by status;
"refused, right" counts those whose value meets the bound all the same.

Every point has a seed of its own (the run's seed, the routine, the region
and the point's index), so that adding a region or points to one leaves the
others as they were. The references are computed in parallel (--jobs
processes, default 8), each at two working precisions that must agree, by
methods independent of the routines' (mpmath's functions, positive-term
series, direct sums, bisection on the tail that holds p), and cached in
build/census/ by routine, reference version and input, so that a rerun
computes only what is new. The library runs in build/native/census_eval
(tools/census_eval.cpp, built by scripts/build): the routines linked in,
ZELD through the loaded vorlanx.so; --evaluator names another build's, so
that two versions are measured on the same points.

A region is one line of REGIONS below: the routine, its name and its draw,
a function of a random.Random that returns the routine's arguments (add
one there to cover a new region); ROUTINES gives each routine its outputs
with their measures and its reference.

Run from the repository root after scripts/build.
"""

import argparse
import json
import math
import multiprocessing
import os
import random
import signal
import statistics
import subprocess
import sys
import time

import mpmath
from mpmath import mp, mpf

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(TOOLS, "..")
sys.path.insert(0, TOOLS)
from make_beta_references import AFFORDABLE_TERMS, Unaffordable, quantile_root  # noqa: E402
from make_beta_references import check as beta_check  # noqa: E402
from make_beta_references import log_tail as beta_log_tail  # noqa: E402
from make_beta_references import series_terms as beta_series_terms  # noqa: E402
from make_beta_references import small_from_large as beta_small_from_large  # noqa: E402
from make_normal_references import NARROWEST_DEVIATION, lower_tail, mills, mixture_log_tails  # noqa: E402
from make_normal_references import mixture_quantile, mixture_tails, parts, quantile  # noqa: E402
from make_normal_references import quantile_probability, random_mixture, upper_tail  # noqa: E402
from make_normal_references import zero_deviation_mixture  # noqa: E402
from make_normal_references import inverse_gaussian as inverse_gaussian_mp  # noqa: E402
from make_normal_references import log_density as normal_log_density  # noqa: E402
from make_normal_references import log_tails as normal_log_tails_mp  # noqa: E402
from make_zeld_references import random_plan  # noqa: E402
from reference_helpers import log_uniform, plan_acceptance, valid_plan  # noqa: E402

EVALUATOR = os.path.join(ROOT, "build", "native", "census_eval")
CACHE = os.path.join(ROOT, "build", "census")

PRECISIONS = (40, 60)
# The time one reference may take; a point over it has no reference.
REFERENCE_SECONDS = 60
AGREEMENT = mpf("1e-25")
BOUND = 1e-12
DBL_MIN = 2.0 ** -1022
LN2 = math.log(2.0)


# ---- the two precisions ----------------------------------------------------------

class Disagree(ArithmeticError):
    pass


def agreed(compute, *args, scale=0):
    """compute(*args) (a tuple of mpf, or None for no truth) at both
    precisions; the values at the higher once every pair agrees to 1e-25 of
    its magnitude or of `scale` (the size of terms that cancelled; 1 for a
    logarithm, which is measured absolutely)."""
    results = []
    for dps in PRECISIONS:
        with mp.workdps(dps):
            results.append(compute(*args))
    low, high = results
    with mp.workdps(PRECISIONS[-1]):
        for u, v in zip(low, high):
            if u is None or v is None or u == v:
                continue
            if not abs(u - v) <= AGREEMENT * max(abs(u), abs(v), scale):
                raise Disagree("%r: %s vs %s" % (args, mpmath.nstr(u, 30), mpmath.nstr(v, 30)))
    return high


def extra_digits(magnitude):
    """Digits that terms of this size cost where they cancel to O(1)."""
    return int(max(0.0, math.log10(max(float(magnitude), 1.0)))) + 5


# ---- references -----------------------------------------------------------------

def ref_exponential(x):
    return agreed(lambda: (mp.exp(mpf(x)),))


def ref_power(x, y):
    def compute():
        if x > 0:
            return (mp.power(mpf(x), mpf(y)),)
        k = int(y)
        return ((-1) ** (k % 2) * mp.power(-mpf(x), mpf(y)),)
    return agreed(compute)


def ref_log_gamma(x):
    return agreed(lambda: (mp.loggamma(mpf(x)),), scale=1)


def ref_log_gamma_correction(x):
    # ln Gamma(x) ~ x ln x cancels down to ~1/(12 x): 2 log10(x) + 5 digits.
    def compute():
        with mp.workdps(mp.dps + 2 * extra_digits(x)):
            X = mpf(x)
            value = mp.loggamma(X) - ((X - 0.5) * mp.log(X) - X + mp.log(2 * mp.pi) / 2)
        return (+value,)
    return agreed(compute)


def ref_log_one_plus(x):
    return agreed(lambda: (mp.log1p(mpf(x)),))


def log_gamma_size(x):
    """About |ln Gamma(x)| + |ln Gamma(x + ...)|: the size of the terms."""
    return x * (abs(math.log(x)) + 1) + abs(math.log(x))


def log_beta_terms(a, b):
    A, B = mpf(a), mpf(b)
    return [mp.loggamma(A), mp.loggamma(B), -mp.loggamma(A + B)]


def ref_log_beta(a, b):
    def compute():
        with mp.workdps(mp.dps + extra_digits(log_gamma_size(a) + log_gamma_size(b))):
            value = mp.fsum(log_beta_terms(a, b))
        return (+value,)
    return agreed(compute, scale=1)


def ref_erf(x):
    return agreed(lambda: (mp.erf(mpf(x)),))


def ref_erfc(x):
    # For x > 3 from the Mills ratio (Kummer's U), where mpmath's erfc
    # loses digits.
    def compute():
        X = mpf(x)
        if X > 3:
            return (2 * upper_tail(X * mp.sqrt(2)),)
        return (mp.erfc(X),)
    return agreed(compute)


def ref_normal_cdf(x):
    return agreed(lambda: (lower_tail(mpf(x)),))


def log_density_beta(x, a, b):
    """ln f(x) of the beta distribution, with the digits its terms cost."""
    size = (log_gamma_size(a) + log_gamma_size(b) + abs(a - 1) * abs(math.log(x))
            + abs(b - 1) * abs(math.log1p(-x)))

    def compute():
        with mp.workdps(mp.dps + extra_digits(size)):
            X, A, B = mpf(x), mpf(a), mpf(b)
            value = mp.fsum([(A - 1) * mp.log(X), (B - 1) * mp.log1p(-X)]
                            + [-t for t in log_beta_terms(a, b)])
        return (+value,)
    return agreed(compute)[0]


def beta_tails_or_none(x, a, b):
    """(ln lower, ln upper): the smaller tail by its own series at both
    precisions, the larger as log1p(-e^small), which holds all its digits;
    where the smaller tail's series is too long, both from the larger one's
    with the digits the cancellation costs. None where neither series is
    affordable."""
    costs = {upper: beta_series_terms(x, a, b, upper) for upper in (False, True)}
    cheap = min(costs, key=costs.get)
    if costs[cheap] > AFFORDABLE_TERMS:
        return None
    small_upper = cheap if beta_log_tail(x, a, b, cheap, 30) < -LN2 else not cheap
    try:
        if costs[small_upper] <= AFFORDABLE_TERMS:
            small = beta_check.compare(*[beta_log_tail(x, a, b, small_upper, dps)
                                         for dps in (50, 70)])
            with mp.workdps(PRECISIONS[-1]):
                large = mp.log1p(-mp.exp(small))
        else:
            large, small = beta_small_from_large(x, a, b, not small_upper)
    except Unaffordable:
        return None
    return (large, small) if small_upper else (small, large)


def ref_incomplete_beta(x, a, b):
    tails = beta_tails_or_none(x, a, b)
    density = log_density_beta(x, a, b)
    with mp.workdps(PRECISIONS[-1]):
        return (mp.exp(tails[0]) if tails else None, mp.exp(density))


def ref_beta_log_density(x, a, b):
    return (log_density_beta(x, a, b),)


def ref_beta_log_tails(x, a, b):
    tails = beta_tails_or_none(x, a, b)
    density = log_density_beta(x, a, b)
    return (tails[0], tails[1], density) if tails else (None, None, density)


def ref_beta_quantile(a, b, p):
    # quantile_root works at 10 digits more than asked, which 1 - x near 1
    # needs; x itself must agree.
    low, high = [quantile_root(a, b, p, dps) for dps in (50, 70)]
    x, one_minus_x = high
    if not abs(low[0] - x) <= AGREEMENT * abs(x):
        raise Disagree("quantile %r: %s vs %s" % ((a, b, p), low[0], x))
    with mp.workdps(PRECISIONS[-1]):
        A, B = mpf(a), mpf(b)
        log_f = ((A - 1) * mp.log(x) + (B - 1) * mp.log(one_minus_x)
                 - mp.fsum(log_beta_terms(a, b)))
        scale = min(mpf(p), 1 - mpf(p)) / mp.exp(log_f)
    return ((x, scale),)


def ref_trapezoid_gauss(m, s):
    return agreed(lambda: (mpf(s) * mp.sqrt(2 * mp.pi),))


def ref_trapezoid_gamma(k, c):
    return agreed(lambda: (mp.gammainc(mpf(k), mpf(c)),))


def ref_trapezoid_rational(a, b):
    return agreed(lambda: (mp.atan(mpf(b)) - mp.atan(mpf(a)),))


def ref_log_normal_tails(x):
    def compute():
        lower, upper = normal_log_tails_mp(x)
        return (lower, upper, normal_log_density(x))
    return agreed(compute, scale=1)


def ref_mills_ratio(x):
    return agreed(lambda: (mills(x),))


def ref_normal_quantile(p):
    """The root of Phi(z) = p by the normal generator's Newton's method on
    the log of the tail that holds p, from a bisection. Measured relative to
    z: p - 1/2 is exact near 1/2, so that z has all its digits there too."""
    return agreed(lambda: (quantile(p),))


def ref_inverse_gaussian_cdf(x, lam):
    def compute():
        with mp.workdps(mp.dps + extra_digits(lam)):
            value = inverse_gaussian_mp(x, lam)
        return (+value,)
    return agreed(compute)


def ref_log_one_minus_exp(L):
    """ln(-expm1 L) near 0, log1p(-e^L) below -ln 2: each without
    cancellation at the working precision."""
    def compute():
        L_ = mpf(L)
        return (mp.log(-mp.expm1(L_)) if L_ > -LN2 else mp.log1p(-mp.exp(L_)),)
    return agreed(compute, scale=1)


def ref_mixture_tails(x, mixture):
    """The normal generator's: the log of each tail from its own sum while
    that is the smaller one, else log1p of minus the other; a log near 0 is
    measured absolutely, and the precisions must agree so."""
    return agreed(lambda: mixture_log_tails(parts(*zip(*mixture)), x), scale=1)


def ref_mixture_quantile(p, mixture):
    """The root of F(x) = p by the normal generator's bisection on the log
    of the tail that holds p (the weights sum to 1 exactly, so that
    F = 1 - (1 - F)), with its scale min(p, 1 - p)/f(x)."""
    components = parts(*zip(*mixture))
    x = agreed(lambda: (mixture_quantile(components, p),), scale=mpf(10) ** -20)[0]
    with mp.workdps(PRECISIONS[-1]):
        scale = min(mpf(p), 1 - mpf(p)) / mixture_tails(components, x)[2]
    return ((x, scale),)


def ref_zeld(option, N, c1, r1, c2, n1, n2, p):
    def compute():
        values = plan_acceptance(int(N), int(c1), int(r1), int(c2), int(n1), int(n2), p)
        return (values[2] if option == "REP" else values[3],)
    return agreed(compute)


class Routine:
    """outputs: (name, measure) per value the evaluator prints; reference:
    a function of the arguments giving one truth per output (an mpf, a pair
    (x, s) for the root measure, or None where there is none)."""

    def __init__(self, outputs, reference, version=1, evaluator=None):
        self.outputs = outputs
        self.reference = reference
        self.version = version
        self.evaluator = evaluator


ROUTINES = {
    "exponential": Routine([("e^x", "ext")], ref_exponential),
    "power": Routine([("x^y", "ext")], ref_power),
    "log_gamma": Routine([("ln Gamma", "log")], ref_log_gamma),
    "log_gamma_correction": Routine([("Stirling remainder", "rel")], ref_log_gamma_correction),
    "log_one_plus": Routine([("ln(1 + x)", "rel")], ref_log_one_plus),
    "log_beta": Routine([("ln B", "log")], ref_log_beta),
    "erf": Routine([("erf", "rel")], ref_erf),
    "erfc": Routine([("erfc", "rel")], ref_erfc),
    "normal_cdf": Routine([("Phi", "rel")], ref_normal_cdf),
    "incomplete_beta": Routine([("I_x(a, b)", "rel"), ("density", "rel")], ref_incomplete_beta),
    "beta_log_density": Routine([("ln f", "log")], ref_beta_log_density),
    "beta_log_tails": Routine([("ln lower", "log"), ("ln upper", "log"), ("ln f", "log")],
                              ref_beta_log_tails),
    "beta_quantile": Routine([("x", "root")], ref_beta_quantile),
    "trapezoid_integrate": Routine([("integral", "rel")], None),
    "log_normal_tails": Routine([("ln Phi", "log"), ("ln(1 - Phi)", "log"), ("ln phi", "log")],
                                ref_log_normal_tails),
    "mills_ratio": Routine([("R", "rel")], ref_mills_ratio),
    "normal_quantile": Routine([("z", "rel")], ref_normal_quantile, version=2),
    "inverse_gaussian_cdf": Routine([("F", "rel")], ref_inverse_gaussian_cdf),
    "log_one_minus_exp": Routine([("ln(1 - e^L)", "log")], ref_log_one_minus_exp),
    "normal_mixture tails": Routine([("ln F", "log"), ("ln(1 - F)", "log"), ("ln f", "log")],
                                    ref_mixture_tails, version=2, evaluator="mixture_tails"),
    "normal_mixture quantile": Routine([("x", "root")], ref_mixture_quantile, version=2,
                                       evaluator="mixture_quantile"),
    "ZELD": Routine([("AOQ", "rel")], ref_zeld, evaluator="zeld"),
}

# The integrator's three cases: (evaluator, reference).
TRAPEZOID_CASES = {
    "gauss": ("trapezoid_gauss", ref_trapezoid_gauss),
    "gamma": ("trapezoid_gamma", ref_trapezoid_gamma),
    "rational": ("trapezoid_rational", ref_trapezoid_rational),
}


# ---- designs --------------------------------------------------------------------

def lu(rng, low, high):
    return log_uniform(rng, low, high)


def signed(rng, value):
    return value if rng.random() < 0.5 else -value


def shape(rng, low=1e-300, high=2e9):
    return lu(rng, low, high)


def toward_ends(rng):
    """x log-uniform towards 0 (down to 1e-300) or towards 1 (to 2^-53)."""
    if rng.random() < 0.5:
        return lu(rng, 1e-300, 0.5)
    return 1.0 - lu(rng, 2.0 ** -53, 0.5)


def beta_sd(a, b):
    s = a + b  # formed so that neither tiny nor huge shapes leave the range
    return math.sqrt(a / s) * math.sqrt(b / s) / math.sqrt(s + 1.0)


def around_mean(rng, a, b, spread):
    """mean + z sd, z uniform in [-spread, spread], inside (0, 1)."""
    mean = a / (a + b)
    for _ in range(100):
        x = mean + rng.uniform(-spread, spread) * beta_sd(a, b)
        if 0.0 < x < 1.0:
            return x
    return toward_ends(rng)  # the mean rounds to 0 or 1: its neighbourhood is an end


def beta_point(rng, draw_shapes, where):
    a, b = draw_shapes(rng)
    x = toward_ends(rng) if where == "ends" else around_mean(rng, a, b, where)
    return (x, a, b)


def any_shapes(rng):
    return shape(rng), shape(rng)


def tiny_shapes(rng):
    """One shape (or both) below 1e-10, the other anywhere."""
    tiny = lu(rng, 1e-300, 1e-10)
    other = shape(rng) if rng.random() < 0.75 else lu(rng, 1e-300, 1e-10)
    return (tiny, other) if rng.random() < 0.5 else (other, tiny)


def huge_shapes(rng):
    return lu(rng, 1e6, 2e9), lu(rng, 1e6, 2e9)


def moderate_shapes(rng):
    return lu(rng, 1e-3, 1e3), lu(rng, 1e-3, 1e3)


def beyond_int_shapes(rng):
    """Shapes from 2^31 to 1e300, which only the log density takes."""
    return lu(rng, 2.2e9, 1e300), lu(rng, 1e-3, 1e300)


def beta_quantile_outside(rng):
    """A quantile below the search's x_low (2.2e-293) or above its x_high
    (1 - 1.1e-14): p from the leading term of the tail at a chosen root."""
    if rng.random() < 0.5:
        a, b = lu(rng, 1e-3, 1.0), lu(rng, 1e-3, 1e3)
        x = lu(rng, 1e-305, 2e-293)
        log_p = a * math.log(x) - math.log(a) - (math.lgamma(a) + math.lgamma(b) - math.lgamma(a + b))
        return (a, b, math.exp(log_p))
    a, b = lu(rng, 1e-3, 1e8), lu(rng, 1e-3, 0.1)
    y = lu(rng, 1e-16, 1.1e-14)
    log_q = b * math.log(y) - math.log(b) - (math.lgamma(a) + math.lgamma(b) - math.lgamma(a + b))
    return (a, b, 1.0 - math.exp(log_q))


def exp_beyond(rng):
    return rng.uniform(-11355.0, -745.2) if rng.random() < 0.5 else rng.uniform(709.8, 11356.0)


def power_spread(rng):
    x = lu(rng, 1e-300, 1e300)
    return (x, rng.uniform(-1020.0, 1020.0) / math.log2(x))


def power_near_one(rng):
    d = lu(rng, 2.3e-16, 1e-2)  # from 1 +- 2^-52 on: x is not 1
    x = 1.0 + signed(rng, d)
    return (x, rng.uniform(-700.0, 700.0) / math.log(x))


def power_negative(rng):
    u = lu(rng, 1e-3, 1e3)
    limit = min(int(1020.0 / max(abs(math.log2(u)), 1e-3)), 1 << 30)
    return (-u, float(rng.randint(-limit, limit)))


def near_one_or_two(rng):
    return ((1.0 if rng.random() < 0.5 else 2.0) + signed(rng, lu(rng, 1e-16, 1e-2)),)


def mixture_point(rng, mixture, far):
    """x = mu + z sigma of a random component, |z| up to 10 (or far out,
    log-uniform from 10 to 1e4)."""
    w, m, s = mixture[rng.randrange(len(mixture))]
    s = max(s, NARROWEST_DEVIATION)
    z = signed(rng, lu(rng, 10.0, 1e4)) if far else rng.uniform(-10.0, 10.0)
    return m + z * s


def mixture_tails_case(narrow, far):
    def draw(rng):
        mixture = random_mixture(rng, narrow)
        return (mixture_point(rng, mixture, far), mixture)
    return draw


def mixture_quantile_case(narrow, probability):
    def draw(rng):
        return (probability(rng), random_mixture(rng, narrow))
    return draw


def large_plan(rng):
    """A plan with samples from 1e4 to 1e6 items, p log-uniform in
    [1e-4, 0.3], the acceptance numbers near the samples' means."""
    while True:
        n1 = int(lu(rng, 1e4, 1e6))
        n2 = int(lu(rng, 1e4, 1e6))
        p = lu(rng, 1e-4, 0.3)
        sd1 = math.sqrt(n1 * p * (1 - p))
        c1 = min(n1 - 1, max(0, round(n1 * p + rng.uniform(-2.0, 2.0) * sd1)))
        r1 = c1 + 2 + int(lu(rng, 1.0, 4.0 * sd1 + 2.0))
        mean2 = (n1 + n2) * p
        sd2 = math.sqrt((n1 + n2) * p * (1 - p))
        c2 = max(r1 - 1, round(mean2 + rng.uniform(-2.0, 2.0) * sd2))
        if c2 - c1 - 1 >= n2:
            continue
        N = int((n1 + n2) * lu(rng, 1.0, 10.0))
        plan = (N, c1, r1, c2, n1, n2, p)
        if valid_plan(*plan):
            return plan


def zeld_case(plan_of):
    def draw(rng):
        plan = plan_of(rng)
        return ("REP" if rng.random() < 0.5 else "NOREP",) + tuple(float(v) for v in plan)
    return draw


def first(draw):
    """A draw of one argument as the tuple of arguments."""
    return lambda rng: (draw(rng),)


# (routine, region, default points, draw)
REGIONS = [
    ("exponential", "x uniform in [-745, 709.7]", 300, first(lambda r: r.uniform(-745.0, 709.7))),
    ("exponential", "|x| log-uniform in [1e-300, 1]", 200, first(lambda r: signed(r, lu(r, 1e-300, 1.0)))),
    ("exponential", "beyond the double range (extended results)", 100, first(exp_beyond)),
    ("power", "x log-uniform in [1e-300, 1e300], |y log2 x| <= 1020", 300, power_spread),
    ("power", "x within 1e-2 of 1, |y ln x| <= 700", 200, power_near_one),
    ("power", "negative x, integral y", 100, power_negative),
    ("log_gamma", "tiny x, log-uniform in [1e-300, 1e-3]", 100, first(lambda r: lu(r, 1e-300, 1e-3))),
    ("log_gamma", "x uniform in (0, 15)", 300, first(lambda r: r.uniform(0.0, 15.0) or 1.0)),
    ("log_gamma", "x near 1 and 2 (within 1e-16 to 1e-2)", 200, near_one_or_two),
    ("log_gamma", "x log-uniform in [15, 2e9]", 200, first(lambda r: lu(r, 15.0, 2e9))),
    ("log_gamma", "x log-uniform in [2e9, 1e305]", 100, first(lambda r: lu(r, 2e9, 1e305))),
    ("log_gamma_correction", "x log-uniform in [15, 1e100]", 200, first(lambda r: lu(r, 15.0, 1e100))),
    ("log_one_plus", "|x| log-uniform in [1e-300, 1/32]", 300, first(lambda r: signed(r, lu(r, 1e-300, 0.03125)))),
    ("log_one_plus", "x in (-1, -1/32), 1 + x log-uniform", 200, first(lambda r: -1.0 + lu(r, 2.0 ** -53, 0.96875))),
    ("log_one_plus", "x log-uniform in [1/32, 1e300]", 200, first(lambda r: lu(r, 0.03125, 1e300))),
    ("log_beta", "shapes log-uniform in [1e-300, 2e9]", 300, any_shapes),
    ("log_beta", "shapes log-uniform in [1e6, 2e9]", 200, huge_shapes),
    ("log_beta", "a shape below 1e-10", 200, tiny_shapes),
    ("log_beta", "shapes from 2^31 to 1e300", 200, beyond_int_shapes),
    ("erf", "|x| log-uniform in [1e-300, 0.47]", 200, first(lambda r: signed(r, lu(r, 1e-300, 0.47)))),
    ("erf", "|x| uniform in [0.47, 6]", 200, first(lambda r: signed(r, r.uniform(0.47, 6.0)))),
    ("erfc", "x uniform in [-6, 4]", 300, first(lambda r: r.uniform(-6.0, 4.0))),
    ("erfc", "x uniform in [4, 26.5]", 300, first(lambda r: r.uniform(4.0, 26.5))),
    ("normal_cdf", "x uniform in [-37.5, 8.3]", 300, first(lambda r: r.uniform(-37.5, 8.3))),
    ("normal_cdf", "|x| log-uniform in [1e-300, 1]", 200, first(lambda r: signed(r, lu(r, 1e-300, 1.0)))),
    ("incomplete_beta", "shapes log-uniform in [1e-300, 2e9], x towards 0 and 1", 300,
     lambda r: beta_point(r, any_shapes, "ends")),
    ("incomplete_beta", "shapes log-uniform in [1e-300, 2e9], x within 10 sd of the mean", 300,
     lambda r: beta_point(r, any_shapes, 10.0)),
    ("incomplete_beta", "tiny shapes (one or both below 1e-10)", 300,
     lambda r: beta_point(r, tiny_shapes, "ends")),
    ("incomplete_beta", "huge shapes (1e6 to 2e9), x within 5 sd of the mean", 200,
     lambda r: beta_point(r, huge_shapes, 5.0)),
    ("incomplete_beta", "moderate shapes (1e-3 to 1e3), x within 10 sd of the mean", 300,
     lambda r: beta_point(r, moderate_shapes, 10.0)),
    ("beta_log_density", "shapes log-uniform in [1e-300, 2e9], x towards 0 and 1", 300,
     lambda r: beta_point(r, any_shapes, "ends")),
    ("beta_log_density", "huge shapes (1e6 to 2e9), x within 5 sd of the mean", 300,
     lambda r: beta_point(r, huge_shapes, 5.0)),
    ("beta_log_density", "shapes from 2^31 to 1e300, x within 5 sd of the mean", 200,
     lambda r: beta_point(r, beyond_int_shapes, 5.0)),
    ("beta_log_tails", "shapes log-uniform in [1e-300, 2e9], x towards 0 and 1", 300,
     lambda r: beta_point(r, any_shapes, "ends")),
    ("beta_log_tails", "shapes log-uniform in [1e-300, 2e9], x within 10 sd of the mean", 300,
     lambda r: beta_point(r, any_shapes, 10.0)),
    ("beta_log_tails", "tiny shapes (one or both below 1e-10)", 300,
     lambda r: beta_point(r, tiny_shapes, "ends")),
    ("beta_log_tails", "huge shapes (1e6 to 2e9), x within 5 sd of the mean", 200,
     lambda r: beta_point(r, huge_shapes, 5.0)),
    ("beta_log_tails", "moderate shapes (1e-3 to 1e3), x within 10 sd of the mean", 300,
     lambda r: beta_point(r, moderate_shapes, 10.0)),
    ("beta_quantile", "shapes log-uniform in [1e-3, 1e5], p towards 0 and 1", 150,
     lambda r: (lu(r, 1e-3, 1e5), lu(r, 1e-3, 1e5), quantile_probability(r))),
    ("beta_quantile", "quantile below x_low or above x_high", 80, beta_quantile_outside),
    ("trapezoid_integrate", "gauss: e^(-(x-m)^2/(2 s^2)) on the line, |m| <= 10 s", 100,
     lambda r: (lambda s: ("gauss", s * r.uniform(-10.0, 10.0), s))(lu(r, 1e-3, 1e3))),
    ("trapezoid_integrate", "gamma: x^(k-1) e^-x on [c, inf)", 100,
     lambda r: ("gamma", lu(r, 0.5, 100.0), lu(r, 1e-3, 100.0))),
    ("trapezoid_integrate", "rational: 1/(1 + x^2) on [a, b]", 100,
     lambda r: (lambda a: ("rational", a, a + lu(r, 1e-3, 1e3)))(r.uniform(-100.0, 100.0))),
    ("log_normal_tails", "|x| below 1e-3 (log-uniform to 1e-300)", 100,
     first(lambda r: signed(r, lu(r, 1e-300, 1e-3)))),
    ("log_normal_tails", "|x| uniform in [0, 5)", 300, first(lambda r: signed(r, r.uniform(0.0, 5.0)))),
    ("log_normal_tails", "|x| uniform in [5, 40)", 200, first(lambda r: signed(r, r.uniform(5.0, 40.0)))),
    ("log_normal_tails", "|x| log-uniform in [40, 1e150]", 200, first(lambda r: signed(r, lu(r, 40.0, 1e150)))),
    ("mills_ratio", "x uniform in [-37.6, -10)", 200, first(lambda r: r.uniform(-37.6, -10.0))),
    ("mills_ratio", "x uniform in [-10, 5)", 200, first(lambda r: r.uniform(-10.0, 5.0))),
    ("mills_ratio", "x log-uniform in [5, 1e10]", 200, first(lambda r: lu(r, 5.0, 1e10))),
    ("normal_quantile", "p uniform in (0, 1)", 200, first(lambda r: r.uniform(0.0, 1.0) or 0.5)),
    ("normal_quantile", "p towards 0 and 1 (log-uniform to 1e-16 and 1 - 1e-16)", 200,
     first(lambda r: lu(r, 1e-16, 0.5) if r.random() < 0.5 else 1.0 - lu(r, 1e-16, 0.5))),
    ("normal_quantile", "p near 1/2 (|p - 1/2| log-uniform in [1e-17, 1e-3])", 200,
     first(lambda r: 0.5 + signed(r, lu(r, 1e-17, 1e-3)))),
    ("normal_quantile", "p below 1e-16 (log-uniform to 1e-320)", 200, first(lambda r: lu(r, 1e-320, 1e-16))),
    ("inverse_gaussian_cdf", "x and lambda log-uniform in [1e-3, 1e3]", 300,
     lambda r: (lu(r, 1e-3, 1e3), lu(r, 1e-3, 1e3))),
    ("inverse_gaussian_cdf", "lambda from 1e3 to 1e6, x within 8 sd of 1", 200,
     lambda r: (lambda lam: (1.0 + r.uniform(-8.0, 8.0) / math.sqrt(lam), lam))(lu(r, 1e3, 1e6))),
    ("inverse_gaussian_cdf", "lambda from 1e6 to 1e15, x within 8 sd of 1", 300,
     lambda r: (lambda lam: (1.0 + r.uniform(-8.0, 8.0) / math.sqrt(lam), lam))(lu(r, 1e6, 1e15))),
    ("inverse_gaussian_cdf", "lambda from 1e15 to 1e300, x within 8 sd of 1", 100,
     lambda r: (lambda lam: (1.0 + r.uniform(-8.0, 8.0) / math.sqrt(lam), lam))(lu(r, 1e15, 1e300))),
    ("log_one_minus_exp", "L towards 0 (-L log-uniform in [1e-300, ln 2])", 300,
     first(lambda r: -lu(r, 1e-300, LN2))),
    ("log_one_minus_exp", "L uniform in [-746, -ln 2]", 300, first(lambda r: r.uniform(-746.0, -LN2))),
    ("normal_mixture tails", "mixtures, x within 10 sd of a component", 300, mixture_tails_case(0.0, False)),
    ("normal_mixture tails", "mixtures, x far out (10 to 1e4 sd)", 200, mixture_tails_case(0.0, True)),
    ("normal_mixture tails", "with a zero or narrow component", 200, mixture_tails_case(0.3, False)),
    ("normal_mixture quantile", "mixtures, p towards 0 and 1", 200,
     mixture_quantile_case(0.0, quantile_probability)),
    ("normal_mixture quantile", "with a zero or narrow component", 200,
     mixture_quantile_case(0.3, lambda r: r.uniform(0.0, 1.0) or 0.5)),
    ("normal_mixture quantile", "a zero deviation at an end, p in its far tail", 100,
     zero_deviation_mixture),
    ("ZELD", "plans with samples up to 5000", 200, zeld_case(random_plan)),
    ("ZELD", "large plans (samples 1e4 to 1e6)", 30, zeld_case(large_plan)),
]


# ---- evaluation -----------------------------------------------------------------

def hex_argument(value):
    return value if isinstance(value, str) else float(value).hex()


def flatten(args):
    """The evaluator's arguments: mixtures as n, w1, m1, s1, ..."""
    out = []
    for a in args:
        if isinstance(a, list):
            out.append(float(len(a)))
            for component in a:
                out.extend(component)
        else:
            out.append(a)
    return out


def evaluator_line(routine, args):
    name = ROUTINES[routine].evaluator or routine
    if routine == "trapezoid_integrate":
        name, args = TRAPEZOID_CASES[args[0]][0], args[1:]
    return " ".join([name] + [hex_argument(a) for a in flatten(args)])


def parse_value(text):
    """A %La value, exactly."""
    if text.lstrip("-") in ("inf", "nan"):
        return float(text)
    sign = -1 if text.startswith("-") else 1
    digits, exponent = text.lstrip("-")[2:].split("p")
    whole, _, fraction = digits.partition(".")
    mantissa = int(whole + fraction, 16)
    return sign * mpf(mantissa) * mpf(2) ** (int(exponent) - 4 * len(fraction))


def run_evaluator(evaluator, calls):
    lines = "".join(evaluator_line(routine, args) + "\n" for routine, args in calls)
    out = subprocess.run([evaluator], input=lines, capture_output=True, text=True, check=True)
    results = []
    for line in out.stdout.splitlines():
        words = line.split()
        results.append((int(words[0]), words[1].replace("_", " "),
                        [parse_value(w) for w in words[2:]]))
    if len(results) != len(calls):
        sys.exit("census: the evaluator answered %d of %d calls" % (len(results), len(calls)))
    return results


# ---- references in parallel, cached ---------------------------------------------

def reference_of(routine, args):
    if routine == "trapezoid_integrate":
        return TRAPEZOID_CASES[args[0]][1](*args[1:])
    return ROUTINES[routine].reference(*args)


def key_of(routine, args):
    return "%d|%s" % (ROUTINES[routine].version,
                      " ".join(hex_argument(a) for a in flatten(args)))


def encode(truths):
    def one(t):
        if t is None:
            return None
        if isinstance(t, tuple):
            return [mpmath.nstr(v, 30) for v in t]
        return mpmath.nstr(t, 30)
    return [one(t) for t in truths]


def decode(stored):
    def one(t):
        if t is None:
            return None
        if isinstance(t, list):
            return tuple(mpf(v) for v in t)
        return mpf(t)
    if isinstance(stored, str):  # the reference failed
        return None
    return [one(t) for t in stored]


class OverBudget(Exception):
    pass


def over_budget(signum, frame):
    raise OverBudget("more than %d s" % REFERENCE_SECONDS)


def compute_reference(task):
    """The truths of one point, or the reason there are none (an error, or
    more than REFERENCE_SECONDS spent)."""
    routine, args = task
    mp.dps = PRECISIONS[-1]
    signal.signal(signal.SIGALRM, over_budget)
    signal.alarm(REFERENCE_SECONDS)
    try:
        return task, encode(reference_of(routine, args))
    except Exception as error:  # noqa: BLE001 - a failed reference is reported, not fatal
        return task, "%s: %s" % (type(error).__name__, error)
    finally:
        signal.alarm(0)


def cache_path(routine):
    return os.path.join(CACHE, routine.replace(" ", "_") + ".json")


def load_cache(routine):
    try:
        with open(cache_path(routine)) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def save_cache(routine, entries):
    os.makedirs(CACHE, exist_ok=True)
    path = cache_path(routine)
    with open(path + ".tmp", "w") as f:
        json.dump(entries, f)
    os.replace(path + ".tmp", path)


def references(points, jobs, use_cache):
    """{(routine, key): truths or None} for every point, computing what the
    cache lacks."""
    caches = {}
    missing = []
    for routine, args in points:
        cache = caches.setdefault(routine, load_cache(routine) if use_cache else {})
        if key_of(routine, args) not in cache:
            missing.append((routine, args))
    missing = list({key_of(r, a) + r: (r, a) for r, a in missing}.values())
    if missing:
        start = last = time.time()
        sys.stderr.write("census: computing %d references with %d processes\n" % (len(missing), jobs))
        with multiprocessing.Pool(jobs) as pool:
            for done, ((routine, args), truths) in enumerate(
                    pool.imap_unordered(compute_reference, missing, chunksize=1), 1):
                caches[routine][key_of(routine, args)] = truths
                if time.time() - last > 30:
                    last = time.time()
                    sys.stderr.write("census: %d of %d references (%.0f s)\n"
                                     % (done, len(missing), last - start))
                    for r, c in caches.items():
                        save_cache(r, c)
        for r, c in caches.items():
            save_cache(r, c)
    return {(r, key_of(r, a)): caches[r][key_of(r, a)] for r, a in points}


# ---- measures -------------------------------------------------------------------

def measure(kind, got, truth):
    """(error, bound), or None where the truth is not measured."""
    if truth is None:
        return None
    if kind == "root":
        x, scale = truth
        if abs(x) < DBL_MIN and scale < DBL_MIN:
            return None
        denominator = max(abs(x), scale)
        truth = x
    elif kind == "rel":
        if abs(truth) < DBL_MIN:
            return None
        denominator = abs(truth)
    elif kind == "ext":
        denominator = abs(truth)
    if not (isinstance(got, mpf) or math.isfinite(got)):
        return (math.inf, BOUND)
    error = float(abs(mpf(got) - truth) / (denominator if kind != "log" else 1))
    if kind == "log":
        t = float(truth)
        return (error, max(BOUND, 4 * math.ulp(t) if math.isfinite(t) else BOUND))
    return (error, BOUND)


def describe(args):
    parts = []
    for a in args:
        if isinstance(a, list):
            parts.append("[" + "; ".join("w=%r m=%r s=%r" % c for c in a) + "]")
        else:
            parts.append(a if isinstance(a, str) else repr(float(a)))
    return " ".join(parts)


def figure(v):
    return "inf" if v == math.inf else "%.2g" % v


def report_region(routine, region, points, outcomes, truths, worst_count):
    entry = ROUTINES[routine]
    statuses = {}
    refused_right = 0
    no_reference = 0
    per_output = [[] for _ in entry.outputs]  # (error, bound, args, got, truth)
    below = [0] * len(entry.outputs)
    for args, (status, tag, values), truth in zip(points, outcomes, truths):
        label = str(status) if tag == "-" else "%d %s" % (status, tag)
        statuses[label] = statuses.get(label, 0) + 1
        if truth is None:
            no_reference += 1
            continue
        for k, (name, kind) in enumerate(entry.outputs):
            m = measure(kind, values[k], truth[k])
            if m is None:
                if truth[k] is not None:
                    below[k] += 1
                continue
            if status != 0:
                if k == 0 and m[0] <= m[1]:
                    refused_right += 1
                continue
            per_output[k].append((m[0], m[1], args, values[k], truth[k]))
    refused = sum(count for label, count in statuses.items() if not label.startswith("0"))
    lines = ["%s | %s" % (routine, region)]
    status_text = ", ".join("%s: %d" % item for item in sorted(statuses.items()))
    extra = []
    if no_reference:
        extra.append("no reference: %d" % no_reference)
    if refused_right:
        extra.append("refused, right: %d" % refused_right)
    lines.append("  %d points; status %s%s" % (len(points), status_text,
                                                "; " + ", ".join(extra) if extra else ""))
    summary = []
    for k, (name, kind) in enumerate(entry.outputs):
        rows = per_output[k]
        if not rows:
            lines.append("  %-18s %-4s no status-0 point measured" % (name, kind))
            summary.append((name, refused, 0, "-", "-", 0))
            continue
        errors = [r[0] for r in rows]
        over = sum(1 for r in rows if r[0] > r[1])
        median, worst = statistics.median(errors), max(errors)
        note = "; below range: %d" % below[k] if below[k] else ""
        ratio = max(r[0] / r[1] for r in rows)
        lines.append("  %-18s %-4s median %-8s worst %-8s (%s of its bound)  over bound: %d%s"
                     % (name, kind, figure(median), figure(worst), figure(ratio), over, note))
        for e, bound, args, got, truth in sorted(rows, key=lambda r: -r[0])[:worst_count]:
            if e == 0:
                break
            shown = truth[0] if isinstance(truth, tuple) else truth
            lines.append("      %s  %s: got %s, truth %s" % (
                figure(e), describe(args), mpmath.nstr(mpf(got), 17) if not isinstance(got, float)
                else repr(got), mpmath.nstr(shown, 17)))
        summary.append((name, refused, len(rows), figure(median), figure(worst), over))
    return lines, summary


# ---- main -----------------------------------------------------------------------

def draw_points(routine, region, count, seed):
    points = []
    for i in range(count):
        rng = random.Random("%s|%s|%s|%d" % (seed, routine, region, i))
        points.append(tuple(REGIONS_BY_NAME[(routine, region)](rng)))
    return points


REGIONS_BY_NAME = {(r, name): draw for r, name, _, draw in REGIONS}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--points", type=int, help="points per region (default: each region's own)")
    parser.add_argument("--seed", default="1", help="the designs' seed (default 1)")
    parser.add_argument("--routines", help="comma-separated routines (default: all)")
    parser.add_argument("--regions", help="only regions whose name contains this text")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1),
                        help="reference processes (default 8)")
    parser.add_argument("--worst", type=int, default=3, help="worst inputs shown per output")
    parser.add_argument("--no-cache", action="store_true", help="recompute every reference")
    parser.add_argument("--evaluator", default=EVALUATOR,
                        help="the evaluator of another build (default build/native/census_eval)")
    options = parser.parse_args()
    if not os.path.exists(options.evaluator):
        sys.exit("census: %s is missing: run scripts/build" % options.evaluator)
    chosen = set(options.routines.split(",")) if options.routines else set(ROUTINES)
    unknown = chosen - set(ROUTINES)
    if unknown:
        sys.exit("census: no routine %s (routines: %s)" % (", ".join(sorted(unknown)), ", ".join(ROUTINES)))
    regions = [(r, name, options.points or count) for r, name, count, _ in REGIONS
               if r in chosen and (not options.regions or options.regions in name)]

    designs = [(r, name, draw_points(r, name, count, options.seed)) for r, name, count in regions]
    everything = [(r, args) for r, _, points in designs for args in points]
    outcomes = run_evaluator(options.evaluator, everything)
    truths = references(everything, options.jobs, not options.no_cache)

    print("census of the library against mpmath: seed %s, %d points in %d regions"
          % (options.seed, len(everything), len(designs)))
    print("errors: rel and root relative (bound 1e-12), log absolute (bound max(1e-12, 4 ulps))")
    table = []
    position = 0
    for routine, region, points in designs:
        got = outcomes[position:position + len(points)]
        truth = [decode(truths[(routine, key_of(routine, a))]) for a in points]
        position += len(points)
        lines, summary = report_region(routine, region, points, got, truth, options.worst)
        print()
        print("\n".join(lines))
        for name, refused, measured, median, worst, over in summary:
            table.append((routine, region.replace("|", "\\|"), name, len(points), refused,
                          measured, median, worst, over))
    print()
    print("| routine | region | output | points | status not 0 | measured | median | worst "
          "| over bound |")
    print("|---|---|---|---|---|---|---|---|---|")
    for row in table:
        print("| %s | %s | %s | %d | %d | %d | %s | %s | %d |" % row)


if __name__ == "__main__":
    main()
