#!/usr/bin/python3
"""Reference optima for the plan design: writes tests/data/design_optima.csv.

Columns: kind,N,average,bound,p1,alpha,p2,beta,max_c2,stages,rank,c1,r1,
c2,n1,n2,objective,constraint,producer_pa. kind, the problem, is "aoql" (REP: the
AOQL at most `bound`, least ATI at the process average `average`), "ltpd"
(Pa at p2 at most beta, least ATI at `average`) or "risks" (Pa at p1 at
least 1 - alpha and at p2 at most beta, least ASN at p1); fields a problem
does not take are 0. stages 2 or 1; a single plan (n, c) is written as
n1 = n, c1 = c2 = c, r1 = c + 1, n2 = 0. Per problem and stage count the
five best plans, rank 1 first: objective the ATI or the ASN, constraint
the AOQL or Pa(p2) (ltpd's PT is written as p2), producer_pa Pa(p1)
(risks; else 0).

The space is the design's default with c2 <= max_c2: double plans with
n2 = k n1, k = 1 and 2, 0 <= c1 < c2 <= max_c2, r1 = c2 + 1, n1 + n2 <= N,
and single plans with c <= max_c2, n <= N.

Method. Every plan of the space evaluated by exact binomial sums
(tools/make_plan_references.py: acceptance for Pa, measures for the ATI,
second_chance for the ASN; the AOQL by a scan over p and
mpmath.findroot on its derivative, as make_plan_references solves the
plan_maxima.csv rows; 0 for the plan whose sample is the whole lot, the
value at p = 1 where the AOQ rises to it), at 30 digits, and the feasible
plans ranked by their objective. The ranking must not depend on roundings
of the order of the module's: the script stops where the six least
objectives of a stage differ by 1e-9 relative or less, or where a plan's
constraint value lies within 1e-9 relative of its bound. The written
values are computed at 50 and at 70 digits, which must agree to a relative
1e-30 (reference_helpers.Agreement), and written with 25 significant
digits.

Run from the repository root:
  tools/make_design_references.py
"""

import time

import mpmath
from mpmath import mp, mpf

from make_plan_references import acceptance, aoq, maximum, maximum_bracket, measures, second_chance
from reference_helpers import DECIMAL_AGREEMENT, Agreement, command_line, decimal, write_table

RANKING_DIGITS = 30
RANKED = 5
SEPARATION = mpf("1e-9")

# (problem, N, average, bound, p1, alpha, p2, beta, max_c2)
PROBLEMS = [
    ("aoql", 100, 0.01, 0.03, 0, 0, 0, 0, 4),
    ("aoql", 100, 0.02, 0.05, 0, 0, 0, 0, 4),
    ("ltpd", 200, 0.01, 0, 0, 0, 0.05, 0.1, 8),
    ("ltpd", 200, 0.02, 0, 0, 0, 0.1, 0.05, 8),
    ("risks", 200, 0, 0, 0.01, 0.05, 0.08, 0.1, 8),
    ("risks", 200, 0, 0, 0.02, 0.1, 0.1, 0.05, 8),
]


def space(N, max_c2):
    """(stages, plan) for every plan of the space."""
    plans = []
    for k in (1, 2):
        for c2 in range(1, max_c2 + 1):
            for c1 in range(c2):
                n1 = 1
                while n1 + k * n1 <= N:
                    plans.append((2, (N, c1, c2 + 1, c2, n1, k * n1)))
                    n1 += 1
    for c in range(max_c2 + 1):
        for n in range(1, N + 1):
            plans.append((1, (N, c, c + 1, c, n, 0)))
    return plans


def aoql(plan):
    """The largest AOQ (replaced) over 0 <= p <= 1."""
    N, c1, r1, c2, n1, n2 = plan
    if N == n1:
        return mpf(0)                 # the whole lot inspected
    f = lambda p: aoq(plan, "rep", p)  # noqa: E731
    bracket = maximum_bracket(f, plan)
    if bracket is None:
        return f(1)                   # every lot accepted: the AOQ rises to p = 1
    return maximum(f, plan, *bracket)[1]


def figures(problem, plan):
    """(objective, constraint, producer_pa, meets) at the working precision."""
    name, N, average, bound, p1, alpha, p2, beta, max_c2 = problem
    N, c1, r1, c2, n1, n2 = plan
    if name == "risks":
        producer = acceptance(plan, p1)[0]
        consumer = acceptance(plan, p2)[0]
        asn = n1 + n2 * second_chance(plan, p1)
        for value, level in ((producer, 1 - mpf(alpha)), (consumer, mpf(beta))):
            assert abs(value - level) > SEPARATION * level, (problem, plan, value)
        return asn, consumer, producer, producer >= 1 - mpf(alpha) and consumer <= mpf(beta)
    ati = measures(plan, average)[5]
    constraint = aoql(plan) if name == "aoql" else acceptance(plan, p2)[0]
    level = mpf(bound if name == "aoql" else beta)
    assert abs(constraint - level) > SEPARATION * level, (problem, plan, constraint)
    return ati, constraint, mpf(0), constraint <= level


def main():
    start = time.time()
    check = Agreement(DECIMAL_AGREEMENT)
    rows = []
    for problem in PROBLEMS:
        name, N = problem[0], problem[1]
        feasible = {1: [], 2: []}
        with mp.workdps(RANKING_DIGITS):
            for stages, plan in space(N, problem[-1]):
                objective, _, _, meets = figures(problem, plan)
                if meets:
                    feasible[stages].append((objective, plan))
        for stages in (2, 1):
            ranked = sorted(feasible[stages])
            least = [objective for objective, _ in ranked[:RANKED + 1]]
            for a, b in zip(least, least[1:]):
                assert b - a > SEPARATION * a, (problem, stages, a, b)
            for rank, (_, plan) in enumerate(ranked[:RANKED], 1):
                objective, constraint, producer = check(lambda: figures(problem, plan)[:3])
                rows.append([name] + [repr(x) if isinstance(x, float) else str(x)
                                      for x in problem[1:]] +
                            [str(stages), str(rank)] + [str(x) for x in plan[1:]] +
                            [decimal(objective), decimal(constraint), decimal(producer)])
        print("  %r  %.1f s" % (problem, time.time() - start), flush=True)
    write_table("design_optima.csv", command_line(__file__),
                ["kind", "N", "average", "bound", "p1", "alpha", "p2", "beta", "max_c2",
                 "stages", "rank", "c1", "r1", "c2", "n1", "n2", "objective", "constraint",
                 "producer_pa"], rows)
    print("design_optima.csv %d rows  %.1f s  worst gap between precisions %s" %
          (len(rows), time.time() - start, mpmath.nstr(check.worst, 3)))


if __name__ == "__main__":
    main()
