#!/usr/bin/python3
"""Reference start values of the beta quantile search, computed with mpmath.

  tools/make_beta_start_references.py [OUTPUT_DIR]   (default: tests/data)

writes beta_quantile_start.csv: for shapes a, b and a probability p, the
analytic start value x0 of the quantile's Newton stage, evaluated from its
closed forms at high precision (the routine evaluates the same formulas in
double and extended arithmetic, so the two agree to rounding, and a change
of any constant moves x0 far beyond it).

The working problem is (q, alpha, beta) = (p, a, b) for p <= 1/2, else
(1 - p, b, a). The normal deviate of the upper tail q is that of Abramowitz
and Stegun 26.2.22,
  t = sqrt(-2 ln q),  y = t - (2.30753 + 0.27061 t) / (1 + 0.99229 t + 0.04481 t^2).
With alpha > 1 and beta > 1, 26.5.22 (its 5/6 and 2/3 written 0.8333 and
0.6666):
  lambda = (y^2 - 3) / 6,  h = 2 / (1 / (2 alpha - 1) + 1 / (2 beta - 1)),
  w = y sqrt(h + lambda) / h
      - (1 / (2 beta - 1) - 1 / (2 alpha - 1)) (lambda + 0.8333 - 0.6666 / h),
  x0 = alpha / (alpha + beta e^(2 w));
otherwise the normal approximation
  x0 = alpha / (alpha + beta) - y sqrt(alpha beta / ((alpha + beta + 1) (alpha + beta))),
replaced by q^(1 / alpha) where it is below 1e-9. Cases whose x0 lies within
1e-6 relative of that switch are left out, and so are those whose quantile
lies outside the search interval (the routine stops before the start
value); the shapes are unequal where 26.5.22 applies, so that its second
term counts. Every value is computed at 50 and 70 digits and must agree to
1e-35 relative.
"""

import sys

from mpmath import mp, mpf

from reference_helpers import (BETA_QUANTILE_SEARCH, DATA_DIRECTORY, PRECISIONS,
                               SCIENTIFIC_AGREEMENT, Agreement, command_line, scientific, write_table)

SWITCH = mpf("1e-9")

# 26.5.22 (both shapes above 1), the normal approximation (a shape at most
# 1) and its q^(1/alpha) replacement in the lower tail.
SHAPES = [(2.0, 5.0), (5.0, 2.0), (2.0, 50.0), (1.5, 8.0), (30.0, 40.0), (3.0, 1000.0),
          (200.0, 5000.0), (1.0000001, 3.0), (0.3, 7.0), (1.5, 0.8), (0.5, 20.0), (2.0, 0.5),
          (1.0, 3.0), (0.9, 0.9), (0.05, 2.0)]
PROBABILITIES = [1e-300, 1e-100, 1e-10, 1e-3, 0.1, 0.3, 0.5, 0.7, 0.9, 0.999, 1 - 1e-10]


def start_value(a, b, p):
    """(x0, branch) of the working problem at the current precision."""
    a, b, p = mpf(a), mpf(b), mpf(p)
    if p <= mpf(1) / 2:
        q, alpha, beta = p, a, b
    else:
        q, alpha, beta = 1 - p, b, a
    t = mp.sqrt(-2 * mp.log(q))
    y = t - (mpf("2.30753") + mpf("0.27061") * t) / (1 + mpf("0.99229") * t + mpf("0.04481") * t * t)
    if alpha > 1 and beta > 1:
        lam = (y * y - 3) / 6
        h = 2 / (1 / (2 * alpha - 1) + 1 / (2 * beta - 1))
        w = (y * mp.sqrt(h + lam) / h
             - (1 / (2 * beta - 1) - 1 / (2 * alpha - 1)) * (lam + mpf("0.8333") - mpf("0.6666") / h))
        return alpha / (alpha + beta * mp.exp(2 * w)), "26.5.22"
    x0 = alpha / (alpha + beta) - y * mp.sqrt(alpha * beta / ((alpha + beta + 1) * (alpha + beta)))
    if abs(x0 / SWITCH - 1) < mpf("1e-6"):
        return None, None
    if x0 < SWITCH:
        return q ** (1 / alpha), "power"
    return x0, "normal"


def log_lower_tail(x, a, b):
    """ln I_x(a, b), to tell whether the quantile lies in the search interval."""
    return mp.log(mp.betainc(a, b, 0, x, regularized=True))


def row(a, b, p):
    with mp.workdps(PRECISIONS[0]):
        branch = start_value(a, b, p)[1]
    if branch is None:
        return None
    x0 = Agreement(SCIENTIFIC_AGREEMENT)(lambda: start_value(a, b, p)[0])
    low, high = BETA_QUANTILE_SEARCH
    with mp.workdps(40):
        log_p = mp.log(p)
        if log_lower_tail(low, a, b) > log_p or log_lower_tail(high, a, b) < log_p:
            return None
    return [repr(a), repr(b), repr(p), scientific(x0), branch]


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else DATA_DIRECTORY
    rows = [r for a, b in SHAPES for p in PROBABILITIES for r in [row(a, b, p)] if r is not None]
    write_table("beta_quantile_start.csv", command_line(__file__),
                ["a", "b", "p", "start_value", "formula"], rows, directory)


if __name__ == "__main__":
    main()
