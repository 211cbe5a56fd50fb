#!/usr/bin/python3
"""Reference table for ZELD, the average outgoing quality of a double-sampling
plan: writes tests/data/zeld_plans.csv.

Columns: option,N,c1,r1,c2,n1,n2,p,pa1,pa2,aoq. Every plan appears under
both options, "REP" (defectives found are replaced) and "NOREP".

Method. With b(n, d) = C(n, d) p^d (1 - p)^(n - d) summed directly in mpmath
(no incomplete beta function), at the exact double p (plan_acceptance() in
tools/reference_helpers.py):
  Pa1 = sum_{d=0}^{c1} b(n1, d)
  Pa2 = sum_{j=c1+1}^{min(r1-1, n1)} b(n1, j) P(D2 <= c2 - j),  D2 ~ Bin(n2, p),
        where P(D2 <= m) = sum_{d=0}^{min(m, n2)} b(n2, d)
  REP:   AOQ = p ((N - n1) Pa1 + (N - n1 - n2) Pa2) / N
  NOREP: AOQ = p ((N - n1) Pa1 / (N - n1 p) + (N - n1 - n2) Pa2 / (N - (n1 + n2) p))
First-sample counts above n1 (plans with r1 >= n1 + 2) have probability 0.
Every sum has positive terms only, so nothing cancels. Each value is
computed at 50 and at 70 digits and the two must agree to a relative 1e-30;
values are written with 25 significant digits, p with repr().

Plans: the two worked examples and a large plan, then pseudo-random valid
plans (fixed seed) from n1 = n2 = 1 up to several thousand items, N up to
1e6, p from 1e-6 to 0.999; they include r1 = c1 + 2, r1 = n1 + 1, r1 >= n1 + 2
and N = n1 + n2; and three plans whose Pa2 terms peak far below the first
sample's mode. Every plan satisfies n1 + n2 <= N, r1 >= c1 + 2,
c1 < n1, r1 - 1 <= c2, c2 - c1 - 1 < n2, n1, n2 >= 1 and 0 < p < 1 (which
implies c2 >= c1), so that the routine computes it. Plans whose AOQ is
below 1e-300, or whose Pa1 or Pa2 is below 1e-4900 (out of the long double
range), are drawn again.

Run from the repository root:
  tools/make_zeld_references.py
"""

import math
import random
import time

import mpmath
from mpmath import mp, mpf

from reference_helpers import (DECIMAL_AGREEMENT, LARGE_PLAN, WORKED_EXAMPLES, Agreement,
                               command_line, decimal, log_uniform, plan_acceptance, valid_plan,
                               write_table)

SEED = 41
RANDOM_PLANS = 190
LARGEST_SAMPLE = 5000
LARGEST_LOT = 1000000
TINY = mpf("1e-300")                 # smallest AOQ kept
LONG_DOUBLE_TINY = mpf("1e-4900")    # smallest Pa1, Pa2 that a long double still holds

# Pa1, Pa2 and the AOQ of the worked examples (REP, then NOREP) to the digits
# given, in the order of WORKED_EXAMPLES.
WORKED_EXAMPLE_VALUES = [
    (("0.73577139", "0.15019513", "0.016532974"), ("0.73577139", "0.15019513", "0.016554650")),
    (("0.78611447", "0.10420823", "0.041000170"), ("0.78611447", "0.10420823", "0.041159084")),
]


def random_plan(rng):
    """A valid plan with its parameters spread over the ranges of interest."""
    while True:
        n1 = int(log_uniform(rng, 1.0, LARGEST_SAMPLE + 1.0))
        n2 = int(log_uniform(rng, 1.0, LARGEST_SAMPLE + 1.0))
        draw = rng.random()
        if draw < 0.55:
            p = log_uniform(rng, 1e-6, 0.999)
        elif draw < 0.9:
            p = rng.uniform(0.001, 0.999)
        else:
            p = 1.0 - log_uniform(rng, 1e-3, 0.1)
        mean, sd = n1 * p, math.sqrt(n1 * p * (1.0 - p))
        c1 = min(n1 - 1, max(0, round(mean + rng.uniform(-1.0, 3.0) * sd)))
        shape = rng.random()
        if shape < 0.2:
            r1 = c1 + 2
        elif shape < 0.35:
            r1 = n1 + 1
        elif shape < 0.45:
            r1 = n1 + 2 + rng.randint(0, 5)
        else:
            r1 = c1 + 2 + int(log_uniform(rng, 1.0, max(2.0, 4.0 * sd + 2.0)))
        low = max(c1, r1 - 1)
        high = c1 + n2
        if low > high:
            continue
        c2 = rng.randint(low, min(high, low + int(log_uniform(rng, 1.0, 4.0 * sd + 3.0 * n2 * p + 3.0))))
        if rng.random() < 0.15:
            N = n1 + n2
        else:
            N = min(LARGEST_LOT, int((n1 + n2) * log_uniform(rng, 1.0, LARGEST_LOT / (n1 + n2))))
        plan = (N, c1, r1, c2, n1, n2, p)
        if valid_plan(*plan):
            return plan


def check_worked_example(option, plan, values, expected):
    pa1, pa2, replaced, not_replaced = values
    aoq = replaced if option == "REP" else not_replaced
    for name, value, digits in zip(("Pa1", "Pa2", "AOQ"), (pa1, pa2, aoq), expected):
        # Half a unit in the last place given, and a little for its rounding.
        bound = mpf(0.51) * mpf(10) ** -(len(digits) - digits.index(".") - 1)
        if not abs(value - mpf(digits)) <= bound:
            raise AssertionError("worked example %s %r: %s = %s, expected %s"
                                 % (option, plan, name, mpmath.nstr(value, 12), digits))


def main():
    start = time.time()
    rng = random.Random(SEED)
    plans = [plan + (p,) for plan, p in WORKED_EXAMPLES + [LARGE_PLAN]]
    small = [(2, 0, 2, 1, 1, 1, 0.5), (3, 0, 2, 1, 1, 2, 0.3), (10, 1, 3, 2, 2, 8, 0.1),
             (5, 0, 4, 3, 2, 3, 0.2)]
    plans += small
    # Plans whose Pa2 terms peak several standard deviations below the first
    # sample's mode, where the second-sample factor is tiny.
    plans += [(10000, 0, 901, 900, 1000, 1000, 0.5), (50000, 0, 4001, 4000, 5000, 5000, 0.45),
              (20000, 10, 1301, 1300, 3000, 2000, 0.3)]
    redrawn = 0
    random_plans = []
    while len(random_plans) < RANDOM_PLANS:
        plan = random_plan(rng)
        with mp.workdps(30):
            pa1, pa2, replaced = plan_acceptance(*plan)[:3]
            if replaced < TINY or min(pa1, pa2) < LONG_DOUBLE_TINY:
                redrawn += 1
                continue
        random_plans.append(plan)
    plans += sorted(set(random_plans) - set(plans), key=lambda plan: (plan[4] + plan[5], plan))

    check = Agreement(DECIMAL_AGREEMENT)
    rows = []
    for plan in plans:
        assert valid_plan(*plan), plan
        values = check(plan_acceptance, *plan)
        for option, aoq in (("REP", values[2]), ("NOREP", values[3])):
            assert aoq >= TINY and min(values[:2]) >= LONG_DOUBLE_TINY, plan
            N, c1, r1, c2, n1, n2, p = plan
            rows.append([option, str(N), str(c1), str(r1), str(c2), str(n1), str(n2), repr(p),
                         decimal(values[0]), decimal(values[1]), decimal(aoq)])
        for (example, p), expected in zip(WORKED_EXAMPLES, WORKED_EXAMPLE_VALUES):
            if example + (p,) == plan:
                for option, option_expected in zip(("REP", "NOREP"), expected):
                    check_worked_example(option, plan, values, option_expected)

    write_table("zeld_plans.csv", command_line(__file__),
                ["option", "N", "c1", "r1", "c2", "n1", "n2", "p", "pa1", "pa2", "aoq"], rows)
    print("zeld_plans.csv  %d rows (%d plans, %d redrawn for tiny values)  %.1f s  "
          "worst gap between precisions %s" % (len(rows), len(plans), redrawn, time.time() - start,
                                               mpmath.nstr(check.worst, 3)))


if __name__ == "__main__":
    main()
