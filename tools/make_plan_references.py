#!/usr/bin/python3
"""Reference tables for the plan report: writes tests/data/plan_measures.csv,
tests/data/plan_risk_points.csv and tests/data/plan_maxima.csv.

plan_measures.csv columns: kind,N,c1,r1,c2,n1,n2,p,pa1,pa2,pa,asn,
asn_curtailed,ati,aoq_rep,aoq_norep. kind is "double" or "single"; a single
plan (sample n, acceptance number c) is written as n1 = n, c1 = c2 = c,
r1 = c + 1, n2 = 0.

plan_risk_points.csv columns: kind,N,c1,r1,c2,n1,n2,pa,p: the p at which
the acceptance probability is pa. plan_maxima.csv columns: kind,N,c1,r1,c2,
n1,n2,quantity,p,value: quantity "aoql_rep" and "aoql_norep" (the largest
AOQ and its p), "asn_max" (the largest ASN with the second sample in full
and its p).

Method. Exact binomial sums: b(n, d) = C(n, d) p^d (1 - p)^(n - d) from the
ratio b(d + 1) = b(d) (n - d) / (d + 1) * p / (1 - p), b(0) = (1 - p)^n, in
mpmath at the working precision (no incomplete beta function), every tail
summed from its own end (lower tails from d = 0 up, upper tails from d = n
down), so that nothing cancels. With D1 ~ Bin(n1, p), D2 ~ Bin(n2, p),
D' ~ Bin(n2 + 1, p), counts j from c1 + 1 to min(r1 - 1, n1), k = c2 - j:
  Pa1 = P(D1 <= c1);  Pa2 = sum b(n1, j) P(D2 <= k)  (0 for k < 0, 1 for k >= n2)
  second = sum b(n1, j);  rejection = P(D1 >= r1) + sum b(n1, j) P(D2 > k)
  ASN = n1 + n2 second
  ASN curtailed = n1 + sum over k >= 0 of b(n1, j) [n2 P(D2 <= k) + ((k + 1)/p) P(D' >= k + 2)]
  ATI = n1 Pa1 + (n1 + n2) Pa2 + N rejection
  AOQ REP = p ((N - n1) Pa1 + (N - n1 - n2) Pa2) / N
  AOQ NOREP = p ((N - n1) Pa1 / (N - n1 p) + (N - n1 - n2) Pa2 / (N - (n1 + n2) p))
The curtailed term is checked, for second samples up to 300 items, against
the expectation of min(n2, T) summed over the negative binomial law of the
(k + 1)-th defective T. At p = 0 and p = 1 the values follow from D = 0 and
D = n. Each value is computed at 50 and at 70 digits and the two must agree
to a relative 1e-30 (reference_helpers.Agreement); written with 25
significant digits, p with repr().

Solutions: a scan at 20 digits over p = 2^(-k/8), k = 320 down to 1, and
(for the AOQL and the ASN) p = 1 - 2^(-k/8), brackets each root: where Pa
crosses the target, and around the largest AOQ or ASN on the scan, where
the derivative (mpmath.diff) changes sign; mpmath.findroot (Anderson-Bjoerk)
then solves it at 50 and at 70 digits. A maximum must have a negative
second derivative and a value at least the scan's. Where every lot is
accepted the AOQ rises to its value at p = 1, the AOQL there. Where the chance of a
second sample rises to p = 1 (r1 > n1) the largest ASN is n1 + n2 at p = 1.

Plans: the worked examples, a large plan, plans with r1 = c1 + 2, r1 >= n1 + 2,
N = n1 + n2, the smallest samples, samples of 10^5, a plan whose AOQ has two
maxima; plans that ZELD refuses (c1 >= n1, r1 - 1 > c2, c2 - c1 - 1 >= n2);
single plans up to n = 10^5, one that accepts every lot.

Run from the repository root:
  tools/make_plan_references.py
"""

import time

import mpmath
from mpmath import mp, mpf

from reference_helpers import (DECIMAL_AGREEMENT, Agreement, binomial_probabilities, command_line,
                               decimal, outgoing_quality, running_sums, write_table)

SCAN_DIGITS = 20
SCAN_STEPS_PER_OCTAVE = 8
SCAN_OCTAVES = 40
CHECKED_CURTAILING = 300   # second samples up to this size: the negative binomial check
RISK_POINTS = [0.95, 0.5, 0.1, 0.99, 0.01]

# (kind, N, c1, r1, c2, n1, n2); single plans as (N, n, c) below.
DOUBLE_PLANS = [
    (1000, 1, 4, 4, 50, 100),           # first worked example
    (500, 2, 5, 6, 32, 64),             # second worked example
    (100000, 20, 60, 80, 2000, 4000),   # large plan
    (2000, 0, 2, 1, 80, 160),           # r1 = c1 + 2
    (300, 3, 12, 11, 8, 20),            # r1 >= n1 + 2
    (150, 1, 4, 4, 50, 100),            # N = n1 + n2
    (10, 0, 2, 1, 1, 2),                # the smallest samples
    (1000000, 50, 120, 150, 50000, 100000),  # samples of 10^5
    (20000, 0, 2, 1001, 1, 10000),      # two maxima of the AOQ
    (100, 5, 8, 6, 5, 10),              # c1 >= n1: every lot accepted
    (1000, 1, 6, 3, 50, 100),           # r1 - 1 > c2
    (1000, 1, 4, 8, 50, 5),             # c2 - c1 - 1 >= n2
]
SINGLE_PLANS = [
    (1000, 50, 1),
    (10000, 200, 5),
    (50, 5, 0),
    (1000000, 100000, 100),
    (500, 20, 20),                      # c >= n: every lot accepted
]
# Plans with samples this large get fewer p in the measures table.
LARGE = 20000


def as_double(N, n, c):
    return (N, c, c + 1, c, n, 0)


def upper_tails(terms):
    """[P(D > m) for m = -1..n-1] as a list indexed by m + 1."""
    out, running = [mpf(0)] * len(terms), mpf(0)
    for m in range(len(terms) - 1, -1, -1):
        out[m] = running + terms[m]     # P(D >= m)
        running = out[m]
    return out                          # out[m] = P(D >= m)


def point_probabilities(n, p, last=None):
    """[b(n, d) for d = 0..last] (last = n by default) at p in [0, 1]."""
    last = n if last is None else last
    if p == 0:
        return [mpf(1)] + [mpf(0)] * last
    if p == 1:
        return [mpf(0)] * last + [mpf(1) if last == n else mpf(0)]
    return binomial_probabilities(n, p, last)


def measures(plan, p):
    """(pa1, pa2, pa, asn, asn_curtailed, ati, aoq_rep, aoq_norep)."""
    N, c1, r1, c2, n1, n2 = plan
    pm = mpf(p)
    b1 = point_probabilities(n1, p)
    b2 = point_probabilities(n2, p)
    bd = point_probabilities(n2 + 1, p)
    low2 = running_sums(b2)
    at_least1 = upper_tails(b1)       # P(D1 >= m)
    at_least2 = upper_tails(b2)
    at_least_d = upper_tails(bd)

    def accept2(k):                   # P(D2 <= k)
        return mpf(0) if k < 0 else mpf(1) if k >= n2 else low2[k]

    def beyond2(k):                   # P(D2 > k)
        return mpf(1) if k < 0 else mpf(0) if k >= n2 else at_least2[k + 1]

    def d_at_least(m):                # P(D' >= m)
        return mpf(1) if m <= 0 else mpf(0) if m > n2 + 1 else at_least_d[m]

    pa1 = mpmath.fsum(b1[:min(c1, n1) + 1])
    counts = range(c1 + 1, min(r1 - 1, n1) + 1)
    pa2 = mpmath.fsum(b1[j] * accept2(c2 - j) for j in counts)
    second = mpmath.fsum(b1[j] for j in counts)
    rejection = (at_least1[r1] if r1 <= n1 else mpf(0)) + mpmath.fsum(
        b1[j] * beyond2(c2 - j) for j in counts)
    curtailed = mpf(0)
    for j in counts:
        k = c2 - j
        if k < 0 or b1[j] == 0:
            continue
        if p == 1:
            expected = mpf(min(n2, k + 1))
        else:
            expected = n2 * accept2(k) + (k + 1) / pm * d_at_least(k + 2)
            if n2 <= CHECKED_CURTAILING:
                check = expected_stop(n2, k, pm, accept2(k))
                assert abs(check - expected) <= mpf(10) ** (10 - mp.dps) * (1 + expected), (plan, p)
        curtailed += b1[j] * expected
    asn = n1 + n2 * second
    ati = n1 * pa1 + (n1 + n2) * pa2 + N * rejection
    aoq_rep, aoq_norep = outgoing_quality(N, n1, n2, p, pa1, pa2)
    return pa1, pa2, pa1 + pa2, asn, n1 + curtailed, ati, aoq_rep, aoq_norep


def expected_stop(n2, k, p, stays):
    """E[min(n2, T)], T the position of the (k + 1)-th defective (negative binomial)."""
    q = 1 - p
    total = n2 * stays                # P(T > n2) = P(D2 <= k)
    for t in range(k + 1, n2 + 1):
        total += t * mpmath.binomial(t - 1, k) * p ** (k + 1) * q ** (t - k - 1)
    return total


# ---------------------------------------------------------------- solutions

def acceptance(plan, p):
    """(Pa, Pa1) from the lower sums alone, for the scans and roots."""
    N, c1, r1, c2, n1, n2 = plan
    first = point_probabilities(n1, p, min(n1, max(c1, r1 - 1)))
    second = running_sums(point_probabilities(n2, p, min(n2, max(0, c2 - c1 - 1))))
    pa1 = mpmath.fsum(first[:min(c1, n1) + 1])
    pa2 = mpf(0)
    for j in range(c1 + 1, min(r1 - 1, n1) + 1):
        k = c2 - j
        if k >= 0:
            pa2 += first[j] * (1 if k >= n2 else second[k])
    return pa1 + pa2, pa1, pa2


def aoq(plan, option, p):
    N, c1, r1, c2, n1, n2 = plan
    pa, pa1, pa2 = acceptance(plan, p)
    return outgoing_quality(N, n1, n2, p, pa1, pa2)[0 if option == "rep" else 1]


def second_chance(plan, p):
    N, c1, r1, c2, n1, n2 = plan
    first = point_probabilities(n1, p, min(n1, r1 - 1))
    return mpmath.fsum(first[c1 + 1:min(r1 - 1, n1) + 1])


def scan_grid():
    steps = SCAN_STEPS_PER_OCTAVE * SCAN_OCTAVES
    low = [mpf(2) ** (-mpf(k) / SCAN_STEPS_PER_OCTAVE) for k in range(steps, 0, -1)]
    high = [1 - mpf(2) ** (-mpf(k) / SCAN_STEPS_PER_OCTAVE) for k in range(8, steps + 1)]
    return sorted(set(low + high))


def risk_bracket(plan, target):
    with mp.workdps(SCAN_DIGITS):
        grid = scan_grid()
        values = [acceptance(plan, p)[0] - target for p in grid]
    for k in range(len(grid) - 1):
        if values[k] > 0 >= values[k + 1]:
            return grid[k], grid[k + 1]
    return None


def risk_point(plan, target, low, high):
    root = mpmath.findroot(lambda p: acceptance(plan, p)[0] - target, (mpf(low), mpf(high)),
                           solver="anderson")
    assert low <= root <= high, (plan, target, root)
    return root, mpf(target)


def maximum_bracket(f, plan):
    with mp.workdps(SCAN_DIGITS):
        grid = scan_grid()
        values = [f(p) for p in grid]
    peak = max(range(len(grid)), key=lambda k: values[k])
    assert 0 < peak, (plan, "maximum at the start of the scan")
    if peak == len(grid) - 1:
        return None                   # rising to p = 1
    return grid[peak - 1], grid[peak + 1], values[peak]


def maximum(f, plan, low, high, scanned):
    def slope(p):
        return mpmath.diff(f, p)

    root = mpmath.findroot(slope, (mpf(low), mpf(high)), solver="anderson")
    assert low < root < high, (plan, root, low, high)
    assert mpmath.diff(f, root, 2) < 0, (plan, "no maximum at", root)
    value = f(root)
    assert value >= scanned * (1 - mpf(10) ** -(SCAN_DIGITS - 2)), (plan, value, scanned)
    return root, value


def solutions(kind, plan, check):
    N, c1, r1, c2, n1, n2 = plan
    rows = []
    every_lot = acceptance(plan, 1)[0] == 1
    for target in RISK_POINTS:
        if every_lot:
            continue
        low, high = risk_bracket(plan, target)
        root, value = check(risk_point, plan, target, low, high)
        rows.append(("pa", repr(target), root, value))
    for option in ("rep", "norep"):
        f = lambda p, option=option: aoq(plan, option, p)  # noqa: E731
        bracket = maximum_bracket(f, plan)
        if bracket is None:
            # Every lot accepted: the AOQ rises to its value at p = 1.
            assert every_lot and mpmath.diff(f, 1 - mpf(2) ** -40) > 0, plan
            rows.append(("aoql_" + option, "", mpf(1), check(lambda: (f(1),))[0]))
            continue
        root, value = check(maximum, f, plan, *bracket)
        rows.append(("aoql_" + option, "", root, value))
    if kind == "double" and c1 < n1:
        if r1 > n1:
            rows.append(("asn_max", "", mpf(1), mpf(n1 + n2)))
        else:
            f = lambda p: n1 + n2 * second_chance(plan, p)  # noqa: E731
            root, value = check(maximum, f, plan, *maximum_bracket(f, plan))
            rows.append(("asn_max", "", root, value))
    return rows


# ---------------------------------------------------------------- the tables

def grid_for(plan):
    """The p of the measures table: the ends, a spread around the plan's
    scale (c1 + 1) / n1, and large p."""
    N, c1, r1, c2, n1, n2 = plan
    scale = min(0.5, (c1 + 1.0) / n1)
    factors = [1e-4, 0.05, 0.3, 0.7, 1.0, 1.5, 2.5] if n1 + n2 <= LARGE else [1e-3, 0.5, 1.0, 1.6]
    ps = [0.0, 1.0] + [min(0.999, scale * f) for f in factors]
    if n1 + n2 <= LARGE:
        ps += [0.5, 0.97]
    return sorted(set(ps))


def main():
    start = time.time()
    check = Agreement(DECIMAL_AGREEMENT)
    plans = [("double", plan) for plan in DOUBLE_PLANS] + \
            [("single", as_double(*plan)) for plan in SINGLE_PLANS]
    measure_rows, risk_rows, maximum_rows = [], [], []
    for kind, plan in plans:
        for p in grid_for(plan):
            values = check(measures, plan, p)
            measure_rows.append([kind] + [str(x) for x in plan] + [repr(p)] +
                                [decimal(v) for v in values])
        for quantity, target, p, value in solutions(kind, plan, check):
            if quantity == "pa":
                risk_rows.append([kind] + [str(x) for x in plan] + [target, decimal(p)])
            else:
                maximum_rows.append([kind] + [str(x) for x in plan] +
                                    [quantity, decimal(p), decimal(value)])
        print("  %s %r  %.1f s" % (kind, plan, time.time() - start), flush=True)
    write_table("plan_measures.csv", command_line(__file__),
                ["kind", "N", "c1", "r1", "c2", "n1", "n2", "p", "pa1", "pa2", "pa", "asn",
                 "asn_curtailed", "ati", "aoq_rep", "aoq_norep"], measure_rows)
    columns = ["kind", "N", "c1", "r1", "c2", "n1", "n2"]
    write_table("plan_risk_points.csv", command_line(__file__), columns + ["pa", "p"],
                risk_rows)
    write_table("plan_maxima.csv", command_line(__file__),
                columns + ["quantity", "p", "value"], maximum_rows)
    print("plan_measures.csv %d rows, plan_risk_points.csv %d, plan_maxima.csv %d  %.1f s  "
          "worst gap between precisions %s" % (len(measure_rows), len(risk_rows),
                                               len(maximum_rows), time.time() - start,
                                               mpmath.nstr(check.worst, 3)))


if __name__ == "__main__":
    main()
