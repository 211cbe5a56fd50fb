#!/usr/bin/python3
"""Reference table for the AOQ curve's maximum, the average outgoing quality
limit (AOQL) of a double-sampling plan, and the p at which it occurs: writes
tests/data/aoql.csv.

Columns: option,N,c1,r1,c2,n1,n2,p_aoql,aoql. Every plan appears under both
options, "REP" (defectives found are replaced) and "NOREP".

Method. The AOQ as a function of a real p, from the definitions with the
binomial probabilities b(n, d) = C(n, d) p^d (1 - p)^(n - d) summed directly
(plan_acceptance() in tools/reference_helpers.py):
  Pa1 = sum_{d=0}^{c1} b(n1, d)
  Pa2 = sum_{j=c1+1}^{min(r1-1, n1)} b(n1, j) P(D2 <= c2 - j),  D2 ~ Bin(n2, p)
  REP:   AOQ = p ((N - n1) Pa1 + (N - n1 - n2) Pa2) / N
  NOREP: AOQ = p ((N - n1) Pa1 / (N - n1 p) + (N - n1 - n2) Pa2 / (N - (n1 + n2) p))
A scan at 20 digits over p = 2^(-k/8), k = 320 down to 1, finds the largest
AOQ at p_k; the maximiser is the root of dAOQ/dp (mpmath.diff) in
[p_(k+1), p_(k-1)], where the derivative changes sign, found by
mpmath.findroot with the Anderson-Bjoerk bracketing solver. The root must lie
inside the bracket, the second derivative there must be negative and the AOQ
there at least the largest scanned value. The root and the AOQL are computed
at 50 and at 70 digits and must agree to a relative 1e-30; both are written
with 25 significant digits.

Plans: the two worked examples, a large plan, and plans with r1 = c1 + 2,
with r1 >= n1 + 2 (first-sample counts above n1), with N = n1 + n2 and with
samples of one and two items.

Run from the repository root:
  tools/make_aoql_references.py
"""

import time

import mpmath
from mpmath import mp, mpf

from reference_helpers import (DECIMAL_AGREEMENT, LARGE_PLAN, WORKED_EXAMPLES, Agreement,
                               command_line, decimal, plan_acceptance, valid_plan, write_table)

SCAN_DIGITS = 20
SCAN_STEPS_PER_OCTAVE = 8
SCAN_OCTAVES = 40

# (N, c1, r1, c2, n1, n2): the worked examples, the large plan, and these:
PLANS = [plan for plan, _ in WORKED_EXAMPLES + [LARGE_PLAN]] + [
    (2000, 0, 2, 1, 80, 160),         # r1 = c1 + 2: one second-sample term
    (300, 3, 12, 11, 8, 20),          # r1 >= n1 + 2
    (150, 1, 4, 4, 50, 100),          # N = n1 + n2
    (10, 0, 2, 1, 1, 2),              # the smallest samples
]


def aoq(option, plan, p):
    values = plan_acceptance(*plan, p)
    return values[2] if option == "REP" else values[3]


def bracket(option, plan):
    """The neighbours of the largest AOQ on the scan."""
    with mp.workdps(SCAN_DIGITS):
        grid = [mpf(2) ** (-mpf(k) / SCAN_STEPS_PER_OCTAVE)
                for k in range(SCAN_STEPS_PER_OCTAVE * SCAN_OCTAVES, 0, -1)]
        values = [aoq(option, plan, p) for p in grid]
    peak = max(range(len(grid)), key=lambda k: values[k])
    assert 0 < peak < len(grid) - 1, (option, plan, "maximum at the end of the scan")
    return grid[peak - 1], grid[peak + 1], values[peak]


def maximum(option, plan, low, high, scanned):
    """(p_aoql, aoql) at the working precision."""
    def slope(p):
        return mpmath.diff(lambda q: aoq(option, plan, q), p)

    root = mpmath.findroot(slope, (mpf(low), mpf(high)), solver="anderson")
    if not low < root < high:
        raise AssertionError("%s %r: root %s outside [%s, %s]" % (option, plan, root, low, high))
    if not mpmath.diff(lambda q: aoq(option, plan, q), root, 2) < 0:
        raise AssertionError("%s %r: no maximum at %s" % (option, plan, root))
    value = aoq(option, plan, root)
    if not value >= scanned * (1 - mpf(10) ** -(SCAN_DIGITS - 2)):
        raise AssertionError("%s %r: AOQ %s at the root below the scan's %s"
                             % (option, plan, value, scanned))
    return root, value


def main():
    start = time.time()
    check = Agreement(DECIMAL_AGREEMENT)
    rows = []
    for plan in PLANS:
        assert valid_plan(*plan, 0.5), plan
        for option in ("REP", "NOREP"):
            low, high, scanned = bracket(option, plan)
            root, value = check(maximum, option, plan, low, high, scanned)
            rows.append([option] + [str(x) for x in plan] + [decimal(root), decimal(value)])
    write_table("aoql.csv", command_line(__file__),
                ["option", "N", "c1", "r1", "c2", "n1", "n2", "p_aoql", "aoql"], rows)
    print("aoql.csv  %d rows  %.1f s  worst gap between precisions %s"
          % (len(rows), time.time() - start, mpmath.nstr(check.worst, 3)))


if __name__ == "__main__":
    main()
