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
1e-30 relative.
"""

import os
import sys

import mpmath
from mpmath import mp, mpf

PRECISIONS = (50, 70)
AGREEMENT = mpf("1e-30")
DIGITS = 30
SWITCH = mpf("1e-9")
X_LOW = 2.2250738585072014e-293
X_HIGH = 0.9999999999999889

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
    values = []
    for dps in PRECISIONS:
        with mp.workdps(dps):
            values.append(start_value(a, b, p))
    (x1, branch), (x2, _) = values
    if x1 is None:
        return None
    if abs(x1 - x2) > AGREEMENT * abs(x2):
        raise ArithmeticError("precisions disagree: %s %s" % (x1, x2))
    with mp.workdps(40):
        log_p = mp.log(p)
        if log_lower_tail(X_LOW, a, b) > log_p or log_lower_tail(X_HIGH, a, b) < log_p:
            return None
    return "%r,%r,%r,%s,%s" % (a, b, p, mpmath.nstr(x2, DIGITS, min_fixed=1, max_fixed=0),
                               branch)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data")
    rows = [r for a, b in SHAPES for p in PROBABILITIES for r in [row(a, b, p)] if r is not None]
    with open(os.path.join(out, "beta_quantile_start.csv"), "w") as f:
        f.write("# tools/make_beta_start_references.py\n")
        f.write("a,b,p,start_value,formula\n")
        for line in rows:
            f.write(line + "\n")


if __name__ == "__main__":
    main()
