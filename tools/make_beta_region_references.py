#!/usr/bin/python3
"""Reference tables of the beta routines over random designs and at the
cases that pin their methods' regions, and of ZELD on large plans,
computed with mpmath.

  tools/make_beta_region_references.py [TABLE ...]   (default: every table)

writes into tests/data
  beta_designs.csv          x, a, b, region, log_lower, log_upper, log_density
                            random points of each region of the shapes
  beta_cases.csv            x, a, b, case, log_lower, log_upper, log_density
                            the cases that pin each method's region
  beta_density_designs.csv  x, a, b, region, log_density
                            the log density for shapes beyond the tails'
                            limit 2147483647, up to 1e308
  beta_design_quantiles.csv a, b, p, region, x, one_minus_x, scale
                            random quantiles of each region, and the cases
                            that stage 2 leaves or that lie beyond its
                            interval; scale = min(p, 1 - p) / f(x)
  zeld_large_plans.csv      option, N, c1, r1, c2, n1, n2, p, pa1, pa2, aoq
                            plans with samples from 1e4 to 2e6

Designs. A fixed seed per table. Regions of the shapes (a, b):
  tiny      the smaller shape from 1e-300 to 1e-3 (log-uniform), the other
            from 1e-300 to 2147483647;
  moderate  both from 1e-3 to 1e3;
  large     both from 1e-3, the larger from 1e3 to 2^24;
  huge      both from 1e-3, the larger from 2^24 to 2147483647;
each of a and b being the larger with equal chance. The points x: a third
log-uniform towards 0 (1e-300 to 1), a third towards 1 (1 - 1e-16 to 0),
a third within 12 standard deviations of the mean. Quantiles: p a third
log-uniform from 1e-300 to 1/2, a third uniform, a third 1 - 1e-16 to
1/2. ZELD: n1 and n2 from 1e4 to 2e6 (log-uniform), p from 1e-3 to 0.5,
c1, r1 and c2 within a few standard deviations of the counts' means.

Method (independent of the routines, which use the continued fraction of
Abramowitz and Stegun 26.5.9, the series of a small shape and the
saddle-point density):
  - both tails by the positive-term series of 2F1(a + b, 1; a + 1; x)
    (tails() of tools/make_beta_references.py: each tail by its own series
    where affordable, the other with the digits its cancellation costs);
  - where neither series is affordable (large shapes near the mean on both
    sides of a point far above one of them, a tiny shape next to 1), the
    smaller side by tanh-sinh quadrature of t^(p-1) (1 - t)^(q-1) / B(p, q)
    over [0, y] (mpmath.quad, p >= 1 so that the integrand is bounded),
    split where its logarithm falls by about 2 from the largest value, down
    to e^-(digits + 40) of it, and the other tail as ln(1 - e^L);
  - the log density from ln Gamma at the digits that its terms need;
  - quantiles: Newton's method kept inside a bracket by bisection in
    v = ln x (v = ln(1 - x) where the root lies above 1/2) on the log of
    the tail on that side, which increases with v, from either series or
    the quadrature, from the normal approximation of the root for two
    shapes of 100 and more; the root at 30 digits, then at 50 and 70
    inside 1e-20 of it;
  - ZELD: the binomial probabilities summed directly (Pa1 and every
    P(D2 <= m)), over the counts within 40 standard deviations of the mean
    that hold the sums to 1e-60 relative.
A quantile whose references take more than 600 s would be left out (the
script says how many; none is). Every value is computed at two working precisions (50 and
70 digits) and
must agree to 1e-30 relative (the log density to 1e-30 of its terms);
values are written with 25 significant digits.
"""

import math
import multiprocessing
import random
import signal
import sys

import mpmath
from mpmath import mp, mpf

import make_beta_references as series_tails
from reference_helpers import (DECIMAL_AGREEMENT, PRECISIONS, Agreement, PrecisionsDisagree,
                               command_line, decimal, log_beta, log_uniform, write_table)

check = Agreement(DECIMAL_AGREEMENT)

TAILS_LIMIT = 2147483647.0
EXTENDED_SHAPE = 2.0 ** 24
DENSITY_DESIGN_POINTS = 200
DESIGN_POINTS = 150  # per region
QUANTILE_POINTS = 60  # per region
ZELD_PLANS = 40


class NoReference(Exception):
    pass


# ---- tails by quadrature -----------------------------------------------------

def quadrature_log_lower(y, p, q, dps):
    """ln of integral_0^y t^(p-1) (1 - t)^(q-1) dt / B(p, q) for p >= 1, at
    dps digits: tanh-sinh quadrature over pieces on which the log integrand
    falls by about 2 (by its local slope, or its curvature at an interior
    peak), down to e^-(2.31 dps + 40) of its largest value."""
    with mp.workdps(dps + 20):
        y, p, q = mpf(y), mpf(p), mpf(q)

        def phi(t):
            return (p - 1) * mp.log(t) + (q - 1) * mp.log1p(-t)

        def slope(t):
            return (p - 1) / t - (q - 1) / (1 - t)

        peak = y
        if p + q > 2 and q >= 1 and (p - 1) / (p + q - 2) < y:
            peak = (p - 1) / (p + q - 2)
        top = phi(peak)
        depth = -(dps * 2.31 + 40)
        curvature = (p - 1) / peak ** 2 + (q - 1) / (1 - peak) ** 2
        width = 1 / mp.sqrt(curvature) if curvature > 0 else peak / 4
        cuts = [peak]
        t = peak
        while True:  # down from the peak
            s = slope(t)
            step = min(2 / s, width) if s > 0 else width
            t -= step
            if t <= 0:
                cuts.append(mpf(0))
                break
            cuts.append(t)
            if phi(t) - top < depth:
                break
        cuts.reverse()
        t = peak
        while peak < y:  # up to y from an interior peak
            s = -slope(t)
            t += min(2 / s, width) if s > 0 else width
            if t >= y:
                cuts.append(y)
                break
            cuts.append(t)
            if phi(t) - top < depth:
                break
        total = mp.fsum(mp.quad(lambda u: mp.exp(phi(u) - top), [cuts[i], cuts[i + 1]])
                        for i in range(len(cuts) - 1))
        return top + mp.log(total) - log_beta(p, q)


def quadrature_tails(x, a, b):
    """(ln lower, ln upper) with the smaller side integrated (its first shape
    at least 1), the other as ln(1 - e^L)."""
    def at(dps):
        with mp.workdps(dps):
            lower = None
            if a >= 1:
                lower = quadrature_log_lower(x, a, b, dps)
                if lower < -0.7 or b < 1:
                    with mp.workdps(dps + 20):
                        return lower, mp.log(-mp.expm1(lower))
            if b < 1:
                raise NoReference()
            upper = quadrature_log_lower(1 - mpf(x), b, a, dps)
            with mp.workdps(dps + 20):
                return mp.log(-mp.expm1(upper)), upper
    low, high = (at(dps) for dps in PRECISIONS)
    return check.compare(low, high)


def tails(x, a, b):
    """(ln lower, ln upper) by the series, else by quadrature."""
    try:
        return series_tails.tails(x, a, b, -mp.inf)
    except series_tails.Unaffordable:
        if a < 1 and b < 1:
            raise NoReference()
        return quadrature_tails(x, a, b)


def log_density(x, a, b):
    """ln f(x) from ln Gamma, with the digits that the terms' size needs."""
    extra = int(max(0.0, math.log10(max(a, b, 1.0)))) + 10

    def at(dps):
        with mp.workdps(dps + extra):
            X, A, B = mpf(x), mpf(a), mpf(b)
            terms = [(A - 1) * mp.log(X), (B - 1) * mp.log1p(-X), -mp.loggamma(A),
                     -mp.loggamma(B), mp.loggamma(A + B)]
            return mp.fsum(terms), max(abs(t) for t in terms)
    (low, size), (high, _) = (at(dps) for dps in PRECISIONS)
    return check.compare(low, high, scale=size * mpf(10) ** -extra)


# ---- beta_designs.csv and beta_cases.csv -------------------------------------

def shapes_of(rng, region):
    if region == "tiny":
        small = log_uniform(rng, 1e-300, 1e-3)
        other = log_uniform(rng, 1e-300, TAILS_LIMIT)
    elif region == "moderate":
        small, other = log_uniform(rng, 1e-3, 1e3), log_uniform(rng, 1e-3, 1e3)
    elif region == "large":
        small, other = log_uniform(rng, 1e-3, EXTENDED_SHAPE), log_uniform(rng, 1e3, EXTENDED_SHAPE)
    else:
        small, other = log_uniform(rng, 1e-3, TAILS_LIMIT), log_uniform(rng, EXTENDED_SHAPE,
                                                                        TAILS_LIMIT)
    return (small, other) if rng.random() < 0.5 else (other, small)


def point_of(rng, a, b):
    kind = rng.randrange(3)
    if kind == 0:
        x = 10.0 ** rng.uniform(-300.0, 0.0)
    elif kind == 1:
        x = 1.0 - 10.0 ** rng.uniform(-16.0, 0.0)
    else:
        mean = a / (a + b)
        sd = math.sqrt(a * b / (a + b) / (a + b) / (a + b + 1))
        x = mean + rng.uniform(-12.0, 12.0) * sd
    return min(max(x, 5e-324), 1.0 - 2.0 ** -53)


REGIONS = ["tiny", "moderate", "large", "huge"]


def design_points(seed=61):
    rng = random.Random(seed)
    points = []
    for region in REGIONS:
        for _ in range(DESIGN_POINTS):
            a, b = shapes_of(rng, region)
            points.append((point_of(rng, a, b), a, b, region))
    return points


# The cases that pin a method's region, named after it: points of the
# examples that first showed each region, and their neighbours.
CASES = [
    # The direct log density's terms cancel near the mean: the saddle-point form.
    (0.8833831000381513, 847055175.6687508, 111814542.0055213, "saddle-point density"),
    (0.4420662027884044, 33409495.22329519, 42164050.5610466, "saddle-point density"),
    (0.9543631094654023, 2146931019.447918, 102629093.04831629, "saddle-point density"),
    (2.1486628521318121e-07, 547.3444350843192, 1704096201.8954504, "saddle-point density"),
    # The smaller tail of a tiny shape directly, by the series.
    (8.487795708775845e-139, 4.3115149927717064e-229, 5.079663955994926e-91, "small-shape series"),
    (0.9974617010973633, 40.612866334761975, 1.4949802582893773e-18, "small-shape series"),
    (0.9999819715358477, 0.9746351763675558, 1.5319977779429471e-294, "small-shape series"),
    (1.1493305060917016e-50, 5.062155826764622e-223, 5.125610249823723e-91, "small-shape series"),
    (5.6e-17, 1e-40, 1.0, "small-shape series"),
    (1e-200, 1e-300, 1.0, "small-shape series"),
    (6.0231424308751364e-317, 5.6017972726870852e-308, 33.0, "small-shape series"),
    (0.9997347042679241, 2.9434809790314477e-13, 1.721801653455695e-275, "small-shape series"),
    # The upper tail far from 1 in double: the lower one directly by its fraction.
    (0.9134, 26.68, 2.6e-05, "lower tail directly"),
    (0.9464116721665685, 50.0, 0.001, "lower tail directly"),
    (0.8793130125183436, 10.0, 0.001, "lower tail directly"),
    # The upper tail's fraction at 1 - x with x's digits (x itself).
    (1.3841491886323904e-09, 0.16349595507612483, 1079268533.6439981, "upper complement x"),
    (1.316212864649827e-05, 10.0, 1000000.0, "upper complement x"),
    # Huge shapes: the fraction in extended precision.
    (0.2151351118347026, 256434617.9736338, 935415761.5383251, "extended fraction"),
    (0.5000790569414943, 2000000000.0, 2000000000.0, "extended fraction"),
    # Near the mean of large shapes: the tails' fraction with the long cap.
    (0.7191607424942008, 162414936.0428134, 63478518.19759942, "long fraction"),
    (0.49998, 2000000000.0, 2000000000.0, "long fraction"),
]


def tails_row(point):
    x, a, b, label = point
    try:
        lower, upper = tails(x, a, b)
    except NoReference:
        return None
    return [repr(x), repr(a), repr(b), label, decimal(lower), decimal(upper),
            decimal(log_density(x, a, b))]


def density_points(seed=62):
    """Shapes beyond the tails' limit, 2147483647 to 1e308 (one of them, or
    both), and the points as in the designs."""
    rng = random.Random(seed)
    points = []
    for _ in range(DENSITY_DESIGN_POINTS):
        large = log_uniform(rng, TAILS_LIMIT, 1e308)
        other = log_uniform(rng, TAILS_LIMIT, 1e308) if rng.random() < 0.5 else log_uniform(
            rng, 1e-300, TAILS_LIMIT)
        a, b = (large, other) if rng.random() < 0.5 else (other, large)
        points.append((point_of(rng, a, b), a, b, "beyond the tails' limit"))
    # a + b beyond DBL_MAX, where ln B needs log_beta's extended form
    points += [(0.5, 1e308, 1e308, "sum beyond DBL_MAX"), (0.5, 3e305, 3e305, "sum beyond DBL_MAX"),
               (0.5, 1e308, 3e305, "sum beyond DBL_MAX"),
               (0.991839867068437, 4.984566211859994e24, 4.1009364763088075e22,
                "beyond the tails' limit")]
    return points


def density_row(point):
    x, a, b, label = point
    value = log_density(x, a, b)
    if not abs(value) < mpf(2) ** 1024:
        return None  # no double
    return [repr(x), repr(a), repr(b), label, decimal(value)]


# ---- beta_design_quantiles.csv -----------------------------------------------

def side_log_tail(y, p, q, dps):
    """ln I_y(p, q) at an mpf y: its own series where affordable, else the
    quadrature (p >= 1), else 1 minus the other side's series."""
    yf = float(y)
    own = series_tails.beta_series_terms(yf, p, q, series_tails.SERIES_DIGITS,
                                         series_tails.AFFORDABLE_TERMS)[0] if yf > 0 else 0
    if own <= series_tails.AFFORDABLE_TERMS:
        prefactor, total = series_tails.beta_series(y, p, q)
        return prefactor + mp.log(total)
    if p >= 1:
        return quadrature_log_lower(y, p, q, dps)
    other = series_tails.beta_series_terms(1 - yf, q, p, series_tails.SERIES_DIGITS,
                                           series_tails.AFFORDABLE_TERMS)[0]
    if other > series_tails.AFFORDABLE_TERMS:
        raise NoReference()
    # The other tail's log c, near 0, with the digits that 1 - e^c costs.
    for extra in (25, 50, 100, 200, 400, 800):
        with mp.workdps(dps + extra):
            prefactor, total = series_tails.beta_series(1 - y, q, p)
            c = prefactor + mp.log(total)
            if c < 0 and -mp.log10(-c) < extra - 15:
                return mp.log(-mp.expm1(c))
    raise NoReference()


def quantile_side(a, b, p):
    """(upper, v): v = ln x of the root of I_x(a, b) = p where it lies at or
    below 1/2 (p <= I_(1/2)(a, b)), else v = ln(1 - x) (upper): Newton's
    steps on g(v), the log of the smaller probability's tail less its
    target (see own below), which increases with v,
    kept inside a bracket by bisection, at 30 digits inside [-4000, -1e-25]
    from the normal approximation of the root (for two shapes of 100 and
    more) or the bracket's middle, then at 50 and 70 digits inside 1e-20 of
    the root found, the last two agreeing."""
    with mp.workdps(30):
        upper = mp.log(mpf(p)) > side_log_tail(mpf(0.5), a, b, 30)
    P, Q = (b, a) if upper else (a, b)
    # g measures the tail of the smaller probability, min(p, 1 - p), whose
    # log keeps the digits that fix the root: the side's own tail where that
    # is it, else minus the other tail's log at the same point, which also
    # increases with v (where p is far below 1 - p, 1 - p is 1 to the
    # working precision and the own tail cannot tell the root); from 1/4 to
    # 3/4 either tail holds the digits, and the own tail is taken.
    own = upper == (p > 0.5) or 0.25 <= p <= 0.75

    def excess(v, dps):
        """g(v) and its slope y f(y) / T, T the measured tail."""
        y = mp.exp(v)
        if own:
            tail = side_log_tail(y, P, Q, dps)
            target = mp.log1p(-mpf(p)) if upper else mp.log(mpf(p))
        else:
            # Directly at 1 - y, unless that lies within the working
            # precision of 1: then from the own tail c, 1 - e^c (for such a
            # y the own tail is far from 1).
            if y > mpf(10) ** (5 - dps):
                tail = side_log_tail(1 - y, Q, P, dps)
            else:
                tail = mp.log(-mp.expm1(side_log_tail(y, P, Q, dps)))
            target = mp.log(mpf(p)) if upper else mp.log1p(-mpf(p))
        if not isinstance(tail, mpf):  # a log of a rounding below 0
            raise NoReference()
        log_f = (P - 1) * v + (Q - 1) * mp.log1p(-y) - log_beta(P, Q)
        g = tail - target if own else target - tail
        return g, mp.exp(v + log_f - tail)

    def solve(v, low, high, dps):
        """The root in [v - low, v + high] (both at dps digits)."""
        with mp.workdps(dps):
            v = mpf(v)
            low, high = v - mpf(low), v + mpf(high)
            if excess(low, dps)[0] > 0 or excess(high, dps)[0] < 0:
                raise NoReference()
            for _ in range(300):
                g, slope = excess(v, dps)
                if g > 0:
                    high = v
                else:
                    low = v
                step = g / slope
                new = v - step
                if not low < new < high:
                    new = (low + high) / 2
                if abs(new - v) < mpf(10) ** -(dps - 5) * max(1, abs(v)):
                    return new
                v = new
            raise NoReference()

    with mp.workdps(30):
        low, high = mpf(-4000), -mpf(10) ** -25
        start = (low + high) / 2
        if min(a, b) >= NORMAL_START_SHAPE:
            mean = mpf(a) / (a + b)
            sd = mp.sqrt(mean * (1 - mean) / (a + b + 1))
            x = mean + mp.sqrt(2) * mp.erfinv(2 * mpf(p) - 1) * sd
            x = min(max(x, mean / 2), (1 + mean) / 2)
            start = mp.log1p(-x) if upper else mp.log(x)
        v = solve(start, start - low, high - start, 30)
        width = mpf(10) ** -20 * max(1, abs(v))
    roots = [solve(v, width, width, dps) for dps in PRECISIONS]
    return upper, check.compare(*roots)


# (Of tiny shapes the quantile lies below DBL_MIN or within 2^-54 of 1
# almost everywhere: those points have no reference, and their row none.)
def quantile_points(seed=63):
    rng = random.Random(seed)
    cases = []
    for region in REGIONS:
        for _ in range(QUANTILE_POINTS):
            a, b = shapes_of(rng, region)
            kind = rng.randrange(3)
            if kind == 0:
                p = 10.0 ** rng.uniform(-300.0, math.log10(0.5))
            elif kind == 1:
                p = rng.uniform(0.0, 1.0)
            else:
                p = 1.0 - 10.0 ** rng.uniform(-16.0, math.log10(0.5))
            cases.append((a, b, p, region))
    return cases + QUANTILE_CASES


# Quantiles that the search in u leaves, and those beyond the ends of its
# interval (2.2250738585072014e-293 and 1 - 100 * 2^-53), named for where
# they lie.
QUANTILE_CASES = [
    (24284807.03890333, 0.01994865417656996, 0.9999999999999032, "beyond the ends"),
    (0.01, 1.0, 0.001, "beyond the ends"),
    (1000.0, 0.03, 0.7, "beyond the ends"),
    (1.0, 1.0, 1e-300, "beyond the ends"),
    (0.0005, 1.0, 0.9, "search in u excluded"),
    (0.0012, 0.5, 1 - 1e-9, "search in u excluded"),
    (0.5623413251903491, 316227766.01683795, 0.99999981969822593, "search in u stopped"),
    (1000.0, 0.03, 0.5, "search in u stopped"),
    (0.001, 0.03, 0.495, "search in u stopped"),
]


# Worker processes of the generator.
POOL_SIZE = 14
QUANTILE_SECONDS = 600  # a quantile whose references take longer is left out
# From here on (both shapes) the root's search starts at the normal
# approximation.
NORMAL_START_SHAPE = 100.0


def on_alarm(signum, frame):
    raise NoReference()


def quantile_row(case):
    a, b, p, label = case
    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(QUANTILE_SECONDS)
    try:
        upper, v = quantile_side(a, b, p)
    except (NoReference, PrecisionsDisagree):
        return None
    finally:
        signal.alarm(0)
    with mp.workdps(PRECISIONS[-1]):
        side = mp.exp(v)
        x, one_minus_x = (1 - side, side) if upper else (side, 1 - side)
        # dx per unit relative change of the smaller tail, min(p, 1 - p) / f(x).
        log_f = (a - 1) * mp.log(x) + (b - 1) * mp.log(one_minus_x) - log_beta(mpf(a), mpf(b))
        scale = min(mpf(p), 1 - mpf(p)) / mp.exp(log_f)
    return [repr(a), repr(b), repr(p), label, decimal(x), decimal(one_minus_x), decimal(scale)]


# ---- zeld_large_plans.csv ----------------------------------------------------

def binomial_window(n, p, low, high):
    """{d: P(D = d)} for D ~ Bin(n, p) and low <= d <= high, from the term at
    the mode by the ratios of successive terms."""
    p = mpf(p)
    ratio = p / (1 - p)
    mode = int(math.floor((n + 1) * float(p)))
    mode = min(max(mode, low), high)
    start = mp.exp(mp.loggamma(n + 1) - mp.loggamma(mode + 1) - mp.loggamma(n - mode + 1)
                   + mode * mp.log(p) + (n - mode) * mp.log1p(-p))
    terms = {mode: start}
    t = start
    for d in range(mode, high):
        t = t * (n - d) / (d + 1) * ratio
        terms[d + 1] = t
    t = start
    for d in range(mode, low, -1):
        t = t * d / ((n - d + 1) * ratio)
        terms[d - 1] = t
    return terms


def plan_values(N, c1, r1, c2, n1, n2, p):
    """(Pa1, Pa2, AOQ with replacement, AOQ without) from windowed sums: the
    counts outside mean +- 40 sd of each binomial add below 1e-340 of it."""
    def window(n):
        mean, sd = n * p, math.sqrt(n * p * (1 - p))
        return max(0, int(mean - 40 * sd) - 1), min(n, int(mean + 40 * sd) + 1)

    low1, high1 = window(n1)
    low2, high2 = window(n2)
    first = binomial_window(n1, p, low1, high1)
    second = binomial_window(n2, p, low2, high2)
    pa1 = mp.fsum(first[d] for d in range(low1, min(c1, high1) + 1))
    cumulative = {}
    running = mpf(0)
    for m in range(low2, high2 + 1):
        running += second[m]
        cumulative[m] = running
    pa2 = mpf(0)
    for j in range(max(c1 + 1, low1), min(r1 - 1, n1, high1) + 1):
        m = c2 - j
        if m < low2:
            continue
        pa2 += first[j] * cumulative[min(m, high2)]
    pm = mpf(p)
    replaced = pm * ((N - n1) * pa1 + (N - n1 - n2) * pa2) / N
    not_replaced = pm * ((N - n1) * pa1 / (N - n1 * pm) + (N - n1 - n2) * pa2 / (N - (n1 + n2) * pm))
    return pa1, pa2, replaced, not_replaced


def zeld_plans(seed=64):
    rng = random.Random(seed)
    plans = [(948548, 26858, 26867, 53746, 237137, 237137, 0.11340809688120715)]
    while len(plans) < ZELD_PLANS:
        n1 = int(log_uniform(rng, 1e4, 2e6))
        n2 = int(log_uniform(rng, 1e4, 2e6))
        p = log_uniform(rng, 1e-3, 0.5)
        sd1 = math.sqrt(n1 * p * (1 - p))
        c1 = max(0, int(n1 * p + rng.uniform(-3, 1) * sd1))
        r1 = c1 + 2 + int(rng.uniform(0, 3) * sd1)
        c2 = max(r1 - 1, int((n1 + n2) * p + rng.uniform(-2, 2) * math.sqrt((n1 + n2) * p)))
        N = int((n1 + n2) * log_uniform(rng, 1.0, 100.0))
        if c1 < n1 and r1 - 1 <= c2 and c2 - c1 - 1 < n2:
            plans.append((N, c1, r1, c2, n1, n2, p))
    return plans


def zeld_rows(plan):
    values = check(lambda *args: plan_values(*args), *plan)
    pa1, pa2, replaced, not_replaced = values
    N, c1, r1, c2, n1, n2, p = plan
    common = [str(N), str(c1), str(r1), str(c2), str(n1), str(n2), repr(p), decimal(pa1),
              decimal(pa2)]
    return [["REP"] + common + [decimal(replaced)], ["NOREP"] + common + [decimal(not_replaced)]]


# ---- driver ------------------------------------------------------------------

def main(names):
    tables = ["designs", "cases", "densities", "quantiles", "zeld"]
    for name in names:
        if name not in tables:
            sys.exit("unknown table %s; choose from %s" % (name, " ".join(tables)))
    names = names or tables
    columns = ["x", "a", "b", "region", "log_lower", "log_upper", "log_density"]
    with multiprocessing.Pool(POOL_SIZE) as pool:
        if "designs" in names:
            rows = pool.map(tails_row, design_points(), chunksize=1)
            write_table("beta_designs.csv", command_line(__file__, "designs"), columns,
                        [r for r in rows if r is not None])
        if "cases" in names:
            rows = pool.map(tails_row, CASES, chunksize=1)
            write_table("beta_cases.csv", command_line(__file__, "cases"),
                        ["x", "a", "b", "case"] + columns[4:], [r for r in rows if r is not None])
        if "densities" in names:
            rows = pool.map(density_row, density_points(), chunksize=1)
            write_table("beta_density_designs.csv", command_line(__file__, "densities"),
                        ["x", "a", "b", "region", "log_density"], [r for r in rows if r is not None])
        if "quantiles" in names:
            rows = pool.map(quantile_row, quantile_points(), chunksize=1)
            write_table("beta_design_quantiles.csv", command_line(__file__, "quantiles"),
                        ["a", "b", "p", "region", "x", "one_minus_x", "scale"],
                        [r for r in rows if r is not None])
            print("beta_design_quantiles.csv: %d of %d quantiles (the others without a "
                  "reference within %d s)" % (sum(r is not None for r in rows), len(rows),
                                              QUANTILE_SECONDS))
        if "zeld" in names:
            rows = pool.map(zeld_rows, zeld_plans(), chunksize=1)
            write_table("zeld_large_plans.csv", command_line(__file__, "zeld"),
                        ["option", "N", "c1", "r1", "c2", "n1", "n2", "p", "pa1", "pa2", "aoq"],
                        [row for pair in rows for row in pair])


if __name__ == "__main__":
    main(sys.argv[1:])
