#!/usr/bin/python3
"""Reference tables of the beta-distribution routines and the trapezoidal
integrator, computed with mpmath.

  tools/make_beta_references.py [OUTPUT_DIR]   (default: tests/data)

writes
  beta_tails.csv       ln I_x(a, b), ln(1 - I_x(a, b)) and the log density
  beta_quantile.csv    the root x of I_x(a, b) = p
  beta_quadrature.csv  known integrals for the integrator

Method (independent of the routines, which use the continued fraction of
Abramowitz and Stegun 26.5.9, quadrature and a normal approximation): the
positive-term series
  I_x(a, b) = x^a (1 - x)^b / (a B(a, b)) 2F1(a + b, 1; a + 1; x),
  1 - I_x(a, b) = I_(1-x)(b, a),
summed with mpmath.hypsum (beta_series() in tools/reference_helpers.py,
whose beta_series_terms() estimates a series' length). The smaller tail s
is summed directly where its series is affordable (at most 3e6 terms). The
larger tail is then summed directly too, with the -log10(s) extra digits
that its logarithm ln(1 - s) needs, while s > 1e-330; below that its
logarithm, about -s, is no double (the routine can only return zero) and it
is written as log1p(-s), which involves no cancellation. Where only the larger tail's series is
affordable, it is summed with the extra digits that the cancellation of
s = 1 - e^L costs, and s is formed from it. Points where neither is
affordable, or whose smaller tail is below e^-15000, are left out.
The grid: shapes 1e-3 to 1e7 (and 1e8, 2e9 near the mean, where the
routine's fallbacks work), x at fixed points and at mean + z sd.

beta_quantile.csv: the root by bisection in y = ln x (ln(1 - x) above
p = 1/2, unless the root lies far below 1/2), on the log of the tail the
bisection's side refers to, taken from whichever series
is affordable as above; with it scale = min(p, 1 - p) / f(x), the change
of x per unit relative change of the smaller tail, and ln P(X <= x) at the
ends of the routine's search interval. beta_quadrature.csv: closed forms,
each checked against mpmath.quad (tanh-sinh quadrature).

Every value is computed at two working precisions (50 and 70 digits, plus
the extra digits) and must agree to 1e-35 relative. Inputs are the exact
doubles the routines receive, written with repr().
"""

import math
import multiprocessing
import sys

from mpmath import mp, mpf

from reference_helpers import (BETA_QUANTILE_SEARCH, DATA_DIRECTORY, OTHER_TAIL_POINTS,
                               PRECISIONS, SCIENTIFIC_AGREEMENT, Agreement, beta_series,
                               beta_series_terms, bisect, command_line, log_beta, scientific,
                               write_table)

# Below a smaller tail of 10^-330 the larger tail's log is no double.
DIRECT_LIMIT_DIGITS = 330
# Most extra digits carried for a cancellation.
MAX_EXTRA_DIGITS = 700
AFFORDABLE_TERMS = 3e6
# Digits for which a series' terms are counted.
SERIES_DIGITS = 100
# Points whose smaller tail has a log below this are left out.
DEEPEST = -15000.0

check = Agreement(SCIENTIFIC_AGREEMENT)


class Unaffordable(Exception):
    pass


def series_terms(x, a, b, upper):
    """Estimated terms of the series of I_x(a, b) (or with upper of
    I_(1-x)(b, a)); math.inf beyond the affordable."""
    lower_y, upper_y = float(x), float(1 - mpf(x))
    y, one_minus_y, p, q = (upper_y, lower_y, b, a) if upper else (lower_y, upper_y, a, b)
    return beta_series_terms(y, p, q, SERIES_DIGITS, AFFORDABLE_TERMS, one_minus_y)[0]


def log_tail(x, a, b, upper, dps):
    """ln P(X <= x) or ln P(X > x) by its own series, at dps digits."""
    with mp.workdps(dps):
        log_prefactor, total = beta_series(x, a, b, upper)
        return log_prefactor + mp.log(total)


def log_density(x, a, b):
    values = []
    for dps in PRECISIONS:
        with mp.workdps(dps):
            X, A, B = mpf(x), mpf(a), mpf(b)
            terms = [(A - 1) * mp.log(X), (B - 1) * mp.log1p(-X), -mp.loggamma(A),
                     -mp.loggamma(B), mp.loggamma(A + B)]
            values.append(mp.fsum(terms))
    return check.compare(*values, scale=max(abs(t) for t in terms))


def small_from_large(x, a, b, large_upper):
    """(ln large, ln small) from the larger tail's series, carrying the
    digits that s = 1 - e^L costs."""
    extra = 20
    while True:
        with mp.workdps(30 + extra):
            large = log_tail(x, a, b, large_upper, 30 + extra)
        if large < 0 and -mp.log10(-large) < extra - 15:
            break
        extra *= 2
        if extra > MAX_EXTRA_DIGITS:
            raise Unaffordable()
    extra = int(-mp.log10(-large)) + 15
    larges, smalls = [], []
    for dps in PRECISIONS:
        with mp.workdps(dps + extra):
            L = log_tail(x, a, b, large_upper, dps + extra)
            larges.append(L)
            smalls.append(mp.log(-mp.expm1(L)))
    return check.compare(*larges), check.compare(*smalls)


def log_tail_affordable(x, a, b, upper):
    """ln of one tail at the current precision, by its own series where that
    is affordable, else from the other tail's series (with the digits the
    cancellation costs when the tail wanted is the smaller one)."""
    if series_terms(x, a, b, upper) <= AFFORDABLE_TERMS:
        return log_tail(x, a, b, upper, mp.dps)
    other = log_tail(x, a, b, not upper, mp.dps)
    if other < -0.1:
        return mp.log1p(-mp.exp(other))
    return small_from_large(x, a, b, not upper)[1]


def tails(x, a, b, deepest=DEEPEST):
    """(ln lower, ln upper); Unaffordable below a smaller tail of e^deepest."""
    costs = {upper: series_terms(x, a, b, upper) for upper in (False, True)}
    cheap = min(costs, key=costs.get)
    if costs[cheap] > AFFORDABLE_TERMS:
        raise Unaffordable()
    look = log_tail(x, a, b, cheap, 30)
    small_upper = cheap if look < -math.log(2) else not cheap
    if costs[small_upper] <= AFFORDABLE_TERMS:
        small = check.compare(*[log_tail(x, a, b, small_upper, dps) for dps in PRECISIONS])
        if small < deepest:
            raise Unaffordable()
        extra = int(math.ceil(float(-small) / math.log(10))) + 5
        if extra <= DIRECT_LIMIT_DIGITS and costs[not small_upper] <= AFFORDABLE_TERMS:
            large = check.compare(*[log_tail(x, a, b, not small_upper, dps + extra)
                                    for dps in PRECISIONS])
        else:
            with mp.workdps(PRECISIONS[-1]):
                large = mp.log1p(-mp.exp(small))
    else:
        large, small = small_from_large(x, a, b, not small_upper)
        if small < deepest:
            raise Unaffordable()
    return (large, small) if small_upper else (small, large)


# ---- beta_tails.csv ---------------------------------------------------------

SHAPES = [1e-3, 0.1, 0.5, 1.0, 2.5, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6, 1e7]
FIXED_POINTS = [1e-300, 1e-100, 1e-20, 1e-5, 0.01, 0.25, 0.5, 0.75, 0.99, 1 - 1e-5, 1 - 1e-10]
DEVIATIONS = [-150.0, -40.0, -8.0, -2.0, -0.5, 0.0, 0.5, 2.0, 8.0, 40.0, 150.0]
# Points near the mean of large shapes, where the continued fraction does
# not settle within its 399 iterations and the routine integrates; and
# points of very large shapes where the integration fails too (the larger
# tail's log is too close to 0 for its relative test) and the normal
# approximation takes over. Given as (mean + z sd, a, b).
LARGE_SHAPE_DEVIATIONS = [
    (1e6, 1e6, [-0.3, 0.0, 0.3]), (5e5, 1.5e6, [0.0, 1.0]), (9e6, 1e6, [0.0, -0.7]),
    (1e8, 1e8, [-13.2, -6.05, -3.05, 0.0, 1.5, 5.65, 13.2]),
    (2e9, 2e9, [-19.7, -5.0, 0.0, 10.0]),
]


# Points where the continued fraction on the tail that the routine's test
# chooses does not settle, the integration fails, and the other tail's
# fraction gives the larger tail with the smaller in its digits (small
# first shapes, x just above the mean plus two standard deviations): those
# of the incomplete beta function too, and one of the tails' own; they
# follow the grid, so that its rows keep their lines.
BETA_TAILS_OTHER_TAIL_POINTS = OTHER_TAIL_POINTS + [
    (2.228716245145307e-09, 0.0019858519888990016, 75865901.04992248)]


def candidate_points():
    points = []
    for a in SHAPES:
        for b in SHAPES:
            mean = a / (a + b)
            sd = math.sqrt(a * b / (a + b) / (a + b) / (a + b + 1))
            xs = set(FIXED_POINTS)
            for z in DEVIATIONS:
                x = mean + z * sd
                if 0 < x < 1:
                    xs.add(x)
            for x in sorted(xs):
                points.append((x, a, b))
    for a, b, deviations in LARGE_SHAPE_DEVIATIONS:
        mean = a / (a + b)
        sd = math.sqrt(a * b / (a + b) / (a + b) / (a + b + 1))
        points.extend((mean + z * sd, a, b) for z in deviations)
    return points + BETA_TAILS_OTHER_TAIL_POINTS


def tails_row(point):
    x, a, b = point
    try:
        lower, upper = tails(x, a, b)
    except Unaffordable:
        return None
    return [repr(x), repr(a), repr(b), scientific(lower), scientific(upper),
            scientific(log_density(x, a, b))]


# ---- beta_quantile.csv ------------------------------------------------------

QUANTILE_SHAPES = [(1.0, 1.0), (0.5, 0.5), (2.0, 5.0), (5.0, 2.0), (0.01, 1.0), (0.3, 7.0),
                   (1.5, 0.8), (30.0, 40.0), (1000.0, 3.0), (200.0, 5000.0), (1e5, 1e5),
                   (4.0, 4.0)]
QUANTILE_PROBABILITIES = [1e-300, 1e-100, 1e-10, 1e-3, 0.1, 0.3, 0.5, 0.7, 0.9, 0.999,
                          1 - 1e-6, 1 - 1e-12]
# Quantiles whose root lies so far below 1/2 that 1 - x holds no digits of
# it although p > 1/2 (a shape of 0.0012 puts the median near 1e-250),
# solved on the lower side; they follow the grid, so that its rows keep
# their lines.
LOWER_SIDE_QUANTILES = [(0.0012, 1e7, 0.7)]


def quantile_root(a, b, p, dps, lower_side=False):
    """(x, 1 - x) with I_x(a, b) = p, by bisection in y = ln x on the lower
    side (p <= 1/2, or lower_side) or y = ln(1 - x) on the upper side, where
    the log tail is monotone in y."""
    with mp.workdps(dps + 10):
        P = mpf(p)
        upper = P > mpf(1) / 2 and not lower_side
        target = mp.log1p(-P) if upper else mp.log(P)

        def excess(y):
            side = mp.exp(y)
            return log_tail_affordable(1 - side if upper else side, a, b, upper) - target

        low, high = mpf(-3000), -mpf(10) ** -(dps + 5)
        while excess(low) > 0:
            low *= 2
        side = mp.exp(bisect(excess, low, high, mpf(10) ** -(dps + 3)))
        return (1 - side, side) if upper else (side, 1 - side)


def quantile_row(case):
    a, b, p = case[:3]
    lower_side = len(case) > 3 and case[3]
    roots = [quantile_root(a, b, p, dps, lower_side) for dps in PRECISIONS]
    x = check.compare(*[r[0] for r in roots])
    one_minus_x = check.compare(*[r[1] for r in roots])
    with mp.workdps(PRECISIONS[-1]):
        # dx per unit relative change of the smaller tail, from the density
        # with a + b added in double (a scale, good to about 1e-16).
        density = mp.exp((a - 1) * mp.log(x) + (b - 1) * mp.log(one_minus_x) - log_beta(a, b))
        scale = min(mpf(p), 1 - mpf(p)) / density
    log_low, log_high = (tails(end, a, b, -mp.inf)[0] for end in BETA_QUANTILE_SEARCH)
    return [repr(a), repr(b), repr(p), scientific(x), scientific(one_minus_x), scientific(scale),
            scientific(log_low), scientific(log_high)]


# ---- beta_quadrature.csv ----------------------------------------------------

def quadrature_rows():
    """Known integrals: closed forms, each checked against mpmath.quad."""
    rows = []
    for dps in PRECISIONS:
        with mp.workdps(dps):
            def checked(exact, integrand, points):
                assert abs(mp.quad(integrand, points) / exact - 1) < mpf(10) ** -(dps - 5)
                return exact

            sigma, mu = mpf(1.7), mpf(0.3)
            gauss = checked(sigma * mp.sqrt(2 * mp.pi),
                            lambda x: mp.exp(-(x - mu) ** 2 / (2 * sigma ** 2)),
                            [-mp.inf, mu, mp.inf])
            exp_near = checked(mp.exp(-mpf(0.5)), lambda x: mp.exp(-x), [0.5, mp.inf])
            exp_far = checked(mp.exp(-mpf(3)), lambda x: mp.exp(-x), [3, mp.inf])
            poly = checked(mpf(27) / 2, lambda x: 3 * x * x - x + 2, [-1, 2])
            bump = mp.quad(lambda x: mp.exp(-x) / (1 + x * x), [0, 1])  # no closed form
            # x = 1 + u^2 removes the singularity of e^-x / sqrt(x - 1).
            root_singularity = checked(mp.sqrt(mp.pi) / mp.e, lambda u: 2 * mp.exp(-1 - u * u),
                                       [0, mp.inf])
            rows.append([
                ("gauss_whole_line", mp.log(gauss)),
                ("exp_half_line_0.5", mp.log(exp_near)),
                ("exp_half_line_3", mp.log(exp_far)),
                ("poly_interval", mp.log(poly)),
                ("bump_interval", mp.log(bump)),
                ("endpoint_root_singularity", mp.log(root_singularity)),
                ("scaled_gamma_2001", mp.loggamma(2001)),  # x^2000 e^-x on [0, inf)
                ("scaled_exp_tail_1e4", -mpf(10000)),  # e^-x on [1e4, inf)
                ("scaled_normal_density", mpf(0)),
            ])
    return [[name, scientific(check.compare(v1, v2))] for (name, v1), (_, v2) in zip(*rows)]


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else DATA_DIRECTORY
    command = command_line(__file__)
    with multiprocessing.Pool() as pool:
        rows = pool.map(tails_row, candidate_points(), chunksize=1)
        write_table("beta_tails.csv", command,
                    ["x", "a", "b", "log_lower", "log_upper", "log_density"],
                    [r for r in rows if r is not None], directory)
        cases = [(a, b, p) for a, b in QUANTILE_SHAPES for p in QUANTILE_PROBABILITIES]
        cases += [(a, b, p, True) for a, b, p in LOWER_SIDE_QUANTILES]
        write_table("beta_quantile.csv", command,
                    ["a", "b", "p", "x", "one_minus_x", "scale", "log_cdf_x_low", "log_cdf_x_high"],
                    pool.map(quantile_row, cases, chunksize=1), directory)
    write_table("beta_quadrature.csv", command, ["case", "log_value"], quadrature_rows(), directory)


if __name__ == "__main__":
    main()
