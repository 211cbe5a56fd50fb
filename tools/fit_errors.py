#!/usr/bin/python3
"""The largest error of each of the module's rational fits, in the sense its
coefficient comment states (relative to the function).

  /usr/bin/python3 tools/fit_errors.py

For each coefficient set the doubles are read from the C++ source, the fit
as written is evaluated with them in mpmath at 60 digits over its whole
interval, and its relative error against the function it approximates
(mpmath's, or for the normal quantile the root of Q(z) = q by Newton's
method on ln Q) is printed with where it is largest. The argument
reductions' constants (sqrt(ln 4), 1/sqrt(pi)) are taken exact: their
rounding to double is the routine's error, not the fit's, and the headers
state it apart. Where the function vanishes (an end of the interval, or
x = 0 for ln(1 + x)) the relative error has a limit, which the scan
approaches from each side.

The largest error: a scan of 2000 equally spaced points, with 200 more
approaching the zero of the function geometrically (to 1e-20 of a step),
then each local maximum of |error| refined by 60 steps of golden-section
search between its neighbours.
"""

import math
import os
import re

import mpmath
from mpmath import mp, mpf

DIGITS = 60
SCAN_POINTS = 2000
APPROACH_POINTS = 200
GOLDEN_STEPS = 60

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


# ---------------------------------------------------------------- the sources

def source_text(path):
    """The file's text with its // comments removed."""
    with open(os.path.join(ROOT, path)) as f:
        return re.sub(r"//[^\n]*", "", f.read())


def double_literal(text):
    text = text.strip()
    if not re.fullmatch(r"[-+]?[0-9.]+(e[-+]?[0-9]+)?", text):
        raise ValueError("not a double literal: %r" % text)
    return mpf(float(text))


def coefficients(path, name):
    """The doubles of the array name[] in the source, in their order."""
    match = re.search(r"constexpr\s+(?:long\s+)?double\s+%s\[\]\s*=\s*\{([^}]*)\}" % name,
                      source_text(path))
    if match is None:
        raise LookupError("no array %s in %s" % (name, path))
    return [double_literal(t) for t in match.group(1).split(",") if t.strip()]


def constant(path, name):
    match = re.search(r"constexpr\s+double\s+%s\s*=\s*([^;]+);" % name, source_text(path))
    if match is None:
        raise LookupError("no constant %s in %s" % (name, path))
    return double_literal(match.group(1))


def horner(c, x):
    """c[0] x^(n-1) + ... + c[n-1], as kernels/polynomial.hpp orders them."""
    r = c[0]
    for k in c[1:]:
        r = r * x + k
    return r


# ---------------------------------------------------------------- the fits

LOG_GAMMA = "kernels/log_gamma.cpp"
ERROR_FUNCTION = "kernels/error_function.cpp"
NORMAL_QUANTILE = "normal/normal_quantile.cpp"


def log_gamma_near_one():
    n, d = coefficients(LOG_GAMMA, "kN1"), coefficients(LOG_GAMMA, "kD1")
    return (lambda w: w * horner(n, w) / horner(d, w), lambda w: mp.loggamma(1 + w))


def log_gamma_near_two():
    n, d = coefficients(LOG_GAMMA, "kN2"), coefficients(LOG_GAMMA, "kD2")
    return (lambda v: v * horner(n, v) / horner(d, v), lambda v: mp.loggamma(2 + v))


def log_one_plus():
    q0, q1, q2 = (constant(LOG_GAMMA, name) for name in ("kQ0", "kQ1", "kQ2"))

    def fit(x):
        u = 2 * x / (2 + x)
        return u + u ** 3 * (q0 + q1 * u * u) / (1 + q2 * u * u)

    return fit, mp.log1p


def erf_first():
    a, b = coefficients(ERROR_FUNCTION, "kA"), coefficients(ERROR_FUNCTION, "kB")
    return (lambda x: x * horner(a, x * x) / horner(b, x * x), mp.erf)


def erfc_second():
    c, d = coefficients(ERROR_FUNCTION, "kC"), coefficients(ERROR_FUNCTION, "kD")
    return (lambda x: mp.exp(-x * x) * horner(c, x) / horner(d, x), mp.erfc)


def erfc_third():
    """In z = 1/x^2, 0 < z < 1/16: e^-x^2 / x (1/sqrt(pi) - z P(z)/Q(z)),
    compared as x e^(x^2) erfc(x), which leaves the relative error as it is."""
    p, q = coefficients(ERROR_FUNCTION, "kP"), coefficients(ERROR_FUNCTION, "kQ")

    def scaled_erfc(z):
        x = 1 / mp.sqrt(z)
        return x * mp.exp(x * x) * mp.erfc(x)

    return (lambda z: 1 / mp.sqrt(mp.pi) - z * horner(p, z) / horner(q, z), scaled_erfc)


def upper_normal_quantile(log_q, start):
    """The z with ln Q(z) = log_q, Q(z) = erfc(z/sqrt 2)/2, by Newton's method
    from start (d ln Q/dz = -phi(z)/Q(z))."""
    z = start
    for _ in range(50):
        tail = mp.erfc(z / mp.sqrt(2)) / 2
        step = (mp.log(tail) - log_q) * tail / (mp.exp(-z * z / 2) / mp.sqrt(2 * mp.pi))
        z += step
        if abs(step) <= mpf(10) ** (5 - mp.dps) * abs(z):
            return z
    raise ArithmeticError("no convergence for ln q = %s" % log_q)


def log_q(s):
    """ln q for s = sqrt(-2 ln q) - sqrt(ln 4)."""
    return -(s + mp.sqrt(mp.log(4))) ** 2 / 2


def s_of_q(q):
    return mp.sqrt(-2 * mp.log(q)) - mp.sqrt(mp.log(4))


def normal_central():
    n, d = coefficients(NORMAL_QUANTILE, "kCentralN"), coefficients(NORMAL_QUANTILE, "kCentralD")

    def fit(s):
        return s * horner(n, s) / horner(d, s)

    return fit, lambda s: upper_normal_quantile(log_q(s), fit(s))


def normal_tail():
    p, q = coefficients(NORMAL_QUANTILE, "kTailP"), coefficients(NORMAL_QUANTILE, "kTailQ")

    def fit(s):
        return s * horner(p, 1 / s) / horner(q, 1 / s)

    return fit, lambda s: upper_normal_quantile(log_q(s), fit(s))


# (what, where, variable, interval, where the function vanishes (None if
# nowhere), the fit and its function)
FITS = [
    ("ln Gamma(1 + w) = w N1(w)/D1(w)", LOG_GAMMA + " kN1, kD1", "w", ("0", "0.5"), "0",
     log_gamma_near_one),
    ("ln Gamma(2 + v) = v N2(v)/D2(v)", LOG_GAMMA + " kN2, kD2", "v", ("-0.5", "0"), "0",
     log_gamma_near_two),
    ("ln(1 + x) = u + u^3 (q0 + q1 u^2)/(1 + q2 u^2), u = 2x/(2 + x)",
     LOG_GAMMA + " kQ0, kQ1, kQ2", "x", ("-1/32", "1/32"), "0", log_one_plus),
    ("erf(x) = x A(x^2)/B(x^2)", ERROR_FUNCTION + " kA, kB", "x", ("0", "0.46875"), "0",
     erf_first),
    ("erfc(x) = e^-x^2 C(x)/D(x)", ERROR_FUNCTION + " kC, kD", "x", ("0.46875", "4"), None,
     erfc_second),
    ("erfc(x) = e^-x^2/x (1/sqrt(pi) - z P(z)/Q(z)), z = 1/x^2",
     ERROR_FUNCTION + " kP, kQ", "z", ("0", "1/16"), "0",
     erfc_third),
    ("Phi^-1(1 - q) = s N(s)/D(s), s = sqrt(-2 ln q) - sqrt(ln 4)",
     NORMAL_QUANTILE + " kCentralN, kCentralD", "s", ("0", "s(0.01)"), "0", normal_central),
    ("Phi^-1(1 - q) = s P(1/s)/Q(1/s)", NORMAL_QUANTILE + " kTailP, kTailQ", "s",
     ("s(0.01)", "s(1e-16)"), None, normal_tail),
]


# ---------------------------------------------------------------- the largest error

def point(text):
    """A number written as a decimal, a fraction p/q, or s(q), the normal
    quantile's variable at q."""
    if text.startswith("s("):
        return s_of_q(mpf(text[2:-1]))
    numerator, _, denominator = text.partition("/")
    return mpf(numerator) / mpf(denominator or 1)


def largest_error(fit, function, low, high, vanishing):
    """(largest |relative error|, where) over [low, high]."""
    def error(t):
        return abs(fit(t) / function(t) - 1)

    width = high - low
    points = [low + width * k / SCAN_POINTS for k in range(SCAN_POINTS + 1)]
    if vanishing is not None:
        points = [t for t in points if t != vanishing]
        step = width / SCAN_POINTS
        for side in (1, -1):
            if low < vanishing + side * step < high:
                points += [vanishing + side * step * mpf(10) ** (-k * 20 / APPROACH_POINTS)
                           for k in range(1, APPROACH_POINTS + 1)]
    points.sort()
    errors = [error(t) for t in points]
    best = max(zip(errors, points))
    ratio = (math.sqrt(5) - 1) / 2
    for i in range(1, len(points) - 1):
        if not (errors[i] >= errors[i - 1] and errors[i] >= errors[i + 1]):
            continue
        a, b = points[i - 1], points[i + 1]
        c, d = b - ratio * (b - a), a + ratio * (b - a)
        ec, ed = error(c), error(d)
        for _ in range(GOLDEN_STEPS):
            if ec > ed:
                b, d, ed = d, c, ec
                c = b - ratio * (b - a)
                ec = error(c)
            else:
                a, c, ec = c, d, ed
                d = a + ratio * (b - a)
                ed = error(d)
        best = max(best, (ec, c), (ed, d))
    return best


def main():
    with mp.workdps(DIGITS):
        for what, where, variable, (low, high), vanishing, make in FITS:
            fit, function = make()
            low_value, high_value = point(low), point(high)
            zero = None if vanishing is None else point(vanishing)
            error, at = largest_error(fit, function, low_value, high_value, zero)
            if zero is not None and abs(at - zero) < (high_value - low_value) * 1e-12:
                place = "as %s -> %s" % (variable, vanishing)
            else:
                place = "at %s = %s" % (variable, mpmath.nstr(at, 6))
            print("%s, %s from %s to %s (%s)\n  largest relative error %s %s" % (
                what, variable, low, high, where, mpmath.nstr(error, 3), place))


if __name__ == "__main__":
    main()
