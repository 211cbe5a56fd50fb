"""What the reference generators tools/make_*_references.py share.

A generator computes every reference value at both working precisions of
PRECISIONS with mpmath and keeps it only when the two agree; it writes the
value with the significant digits of its table's style and writes the table
into tests/data with the command that regenerates it as its first line:

    from reference_helpers import DECIMAL_AGREEMENT, Agreement, command_line, decimal, write_table

    check = Agreement(DECIMAL_AGREEMENT)
    rows = [[repr(x), decimal(check(lambda x: (mpmath.exp(mpf(x)),), x)[0])] for x in xs]
    write_table("exponential.csv", command_line(__file__, "exponential"), ["x", "exp"], rows)

A generator in tools/ imports this module by name (Python puts the running
script's folder first on its path). Inputs are doubles written with repr(),
so that they parse back to the values the routines receive, and every
reference is computed at that exact double (mpf(float)).

The module holds:
  - the two-precision check, Agreement, with the tolerance of each style;
  - the two styles of written values: decimal() (25 digits) and
    scientific() (30 digits);
  - the table writer, write_table(), command_line() and DATA_DIRECTORY;
  - point grids: neighbours(), both_signs(), log_uniform();
  - bisect(), a bisection at the working precision;
  - ln B(a, b), the binomial probabilities and their running sums, the
    positive-term series of the incomplete beta function with its term
    estimate;
  - the point lists and plans that several tables use: OTHER_TAIL_POINTS,
    BETA_QUANTILE_SEARCH, WORKED_EXAMPLES and LARGE_PLAN, with the
    definitions of a double-sampling plan's acceptance probabilities and
    AOQ (plan_acceptance, outgoing_quality, valid_plan).
"""

import math
import os

import mpmath
from mpmath import mp, mpf

# ---------------------------------------------------------------- precisions

PRECISIONS = (50, 70)  # decimal digits of the two evaluations

# The relative agreement required between the two precisions: five digits
# beyond the digits written, so that the check settles every written digit.
# The 25-digit tables cannot be held to 1e-35: ln B of shapes near DBL_MAX
# keeps about 32 digits at 50 (its ln Gamma terms cancel 18), and the two
# precisions differ there by up to 4.1e-34.
DECIMAL_AGREEMENT = mpf("1e-30")
SCIENTIFIC_AGREEMENT = mpf("1e-35")


class PrecisionsDisagree(ArithmeticError):
    pass


class Agreement:
    """The check that the two precisions agree, with the worst gap seen.

    Two values agree when |low - high| <= tolerance * max(|low|, |high|,
    scale), or when |low - high| <= absolute: scale is the magnitude of
    terms that cancelled in the values, absolute an error known to be
    harmless (a log that the double range holds only to that absolute
    precision). Values may be single numbers or sequences, compared term by
    term. A disagreement raises PrecisionsDisagree.
    """

    def __init__(self, tolerance):
        self.tolerance = tolerance
        self.worst = mpf(0)  # the largest relative gap seen

    def __call__(self, compute, *args, scale=0, absolute=0):
        """compute(*args) at each precision; the value at the higher, once
        the two agree."""
        results = []
        for dps in PRECISIONS:
            with mp.workdps(dps):
                results.append(compute(*args))
        return self.compare(*results, scale=scale, absolute=absolute, what=args)

    def compare(self, low, high, scale=0, absolute=0, what=()):
        """high, once it agrees with low."""
        pairs = zip(low, high) if isinstance(high, (tuple, list)) else [(low, high)]
        with mp.workdps(max(PRECISIONS)):
            for u, v in pairs:
                gap = abs(u - v)
                if gap == 0:
                    continue
                magnitude = max(abs(u), abs(v), scale)
                if not (gap <= self.tolerance * magnitude or gap <= absolute):
                    raise PrecisionsDisagree("precisions disagree for %r: %s vs %s" % (
                        what, mpmath.nstr(u, 40), mpmath.nstr(v, 40)))
                self.worst = max(self.worst, gap / magnitude if magnitude else mpf("inf"))
        return high


# ---------------------------------------------------------------- written values

DECIMAL_DIGITS = 25
SCIENTIFIC_DIGITS = 30


def decimal(value):
    """25 significant digits, trailing zeros kept, positional from 1e-4 to 1e16."""
    return mpmath.nstr(value, DECIMAL_DIGITS, strip_zeros=False, min_fixed=-4, max_fixed=16)


def scientific(value):
    """30 significant digits, trailing zeros dropped, with a decimal exponent
    unless it is 0."""
    return mpmath.nstr(value, SCIENTIFIC_DIGITS, min_fixed=1, max_fixed=0)


# ---------------------------------------------------------------- tables

DATA_DIRECTORY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data")


def command_line(script, *arguments):
    """The command, run from the repository root, that makes a table:
    command_line(__file__, "erf") in tools/make_kernel_references.py gives
    "tools/make_kernel_references.py erf"."""
    return " ".join(["tools/" + os.path.basename(script)] + list(arguments))


def write_table(name, command, columns, rows, directory=DATA_DIRECTORY):
    """Writes directory/name: "# command", the column names, then one line
    per row (a sequence of texts, one per column). Returns the path."""
    path = os.path.join(directory, name)
    with open(path, "w") as out:
        out.write("# %s\n" % command)
        out.write(",".join(columns) + "\n")
        for row in rows:
            assert len(row) == len(columns), (name, row)
            out.write(",".join(row) + "\n")
    return path


# ---------------------------------------------------------------- point grids

def neighbours(x, count=2):
    """x and the count doubles on either side of it."""
    out = [x]
    above = below = x
    for _ in range(count):
        above = math.nextafter(above, math.inf)
        below = math.nextafter(below, -math.inf)
        out += [above, below]
    return out


def both_signs(values):
    return [s * v for v in values for s in (1.0, -1.0)]


def log_uniform(rng, low, high):
    """A double drawn from rng with a uniform logarithm in [low, high]."""
    return math.exp(rng.uniform(math.log(low), math.log(high)))


# ---------------------------------------------------------------- bisection

def bisect(increasing, low, high, tolerance, floor=0):
    """The root of increasing(t) = 0 in [low, high], increasing(low) <= 0 <
    increasing(high), at the working precision: the bracket is halved (its
    end on the side of increasing(middle) > 0 moved to the middle) until its
    width is at most tolerance * max(|low|, |high|, floor); the middle of
    the last bracket."""
    while high - low > tolerance * max(abs(low), abs(high), floor):
        middle = (low + high) / 2
        if increasing(middle) > 0:
            high = middle
        else:
            low = middle
    return (low + high) / 2


# ---------------------------------------------------------------- beta and binomial

def log_beta(a, b):
    """ln B(a, b) = ln Gamma(a) + ln Gamma(b) - ln Gamma(a + b) at the working
    precision, with a + b as the arguments add: exact for mpf shapes that are
    doubles within 2^100 of each other, rounded to double for doubles."""
    return mpmath.loggamma(a) + mpmath.loggamma(b) - mpmath.loggamma(a + b)


def binomial_probabilities(n, p, last=None):
    """[P(D = d) for d = 0..last], D ~ Bin(n, p), at the working precision.

    p is a double strictly between 0 and 1; the probabilities come from the
    ratio b(d + 1) = b(d) (n - d)/(d + 1) * p/(1 - p), starting from
    b(0) = (1 - p)^n (mpmath has no exponent range to leave).
    """
    last = n if last is None else last
    p = mpf(p)
    q = 1 - p
    ratio = p / q
    term = q ** n
    terms = [term]
    for d in range(last):
        term = term * (n - d) / (d + 1) * ratio
        terms.append(term)
    return terms


def running_sums(terms):
    """[t0, t0 + t1, ...]: from point probabilities the lower tails
    P(D <= m), each term added to the sum before it."""
    sums, running = [], mpf(0)
    for term in terms:
        running += term
        sums.append(running)
    return sums


# The positive-term series of the incomplete beta function (Abramowitz and
# Stegun 26.5.23 with 15.3.3):
#   I_x(a, b) = x^a (1 - x)^b / (a B(a, b)) 2F1(a + b, 1; a + 1; x),
# and the other tail I_(1-x)(b, a) = 1 - I_x(a, b) by the same series in
# 1 - x with the shapes exchanged. Its terms rise while their ratio
# y (p + q + n)/(p + 1 + n) is above 1 and fall after, so it is affordable
# only away from the far side of the mean; beta_series_terms estimates its
# length before it is summed.

SERIES_MOST_TERMS = 10 ** 9  # mpmath.hypsum's cap: the estimates keep far below it


def beta_series_terms(y, p, q, digits, most, one_minus_y=None):
    """(terms, ln of the largest term) of 2F1(p + q, 1; p + 1; y) for a double
    y: the terms up to the one 10^-digits below the largest, estimated in
    doubles from math.lgamma. terms is math.inf once it is known to exceed
    most. one_minus_y is 1 - y, where that is known more exactly than
    1.0 - y (by default 1.0 - y)."""
    one_minus_y = 1.0 - y if one_minus_y is None else one_minus_y
    if y <= 0:
        return 1, 0.0  # the first term, 1, alone
    if one_minus_y <= 0:
        return math.inf, math.inf
    log_y = math.log1p(-one_minus_y) if one_minus_y < 0.5 else math.log(y)

    def log_term(n):
        return (math.lgamma(p + q + n) - math.lgamma(p + q)
                - math.lgamma(p + 1 + n) + math.lgamma(p + 1) + n * log_y)

    rise = (y * (p + q) - (p + 1)) / one_minus_y
    if rise > most:
        return math.inf, math.inf
    peak = math.ceil(rise) if rise > 0 else 0  # the largest term's index
    log_largest = log_term(peak)
    target = log_largest - digits * math.log(10.0)
    # Doubling steps past the peak, then halving between the last two.
    step = 1
    while log_term(peak + step) > target:
        step *= 2
        if peak + step // 2 >= most:  # the term at peak + step/2 is still above
            return math.inf, log_largest
    low, high = peak + step // 2, peak + step
    while high - low > 1:
        middle = (low + high) // 2
        if log_term(middle) > target:
            low = middle
        else:
            high = middle
    return high, log_largest


def beta_series_log_prefactor(x, a, b, upper=False):
    """ln(x^a (1 - x)^b / (a B(a, b))) at the working precision, or with
    upper ln((1 - x)^b x^a / (b B(a, b))), the other tail's."""
    x, a, b = mpf(x), mpf(a), mpf(b)
    log_x, log_one_minus_x = mpmath.log(x), mpmath.log1p(-x)
    if upper:
        return b * log_one_minus_x + a * log_x - mpmath.log(b) - log_beta(a, b)
    return a * log_x + b * log_one_minus_x - mpmath.log(a) - log_beta(a, b)


def beta_series(x, a, b, upper=False):
    """(ln of the prefactor, the sum 2F1) of the series of I_x(a, b), or with
    upper of I_(1-x)(b, a), at the working precision (mpmath.hypsum), so that
    the tail is e^prefactor * sum; ln x and ln(1 - x) from x itself."""
    x = mpf(x)
    y, p, q = (1 - x, mpf(b), mpf(a)) if upper else (x, mpf(a), mpf(b))
    # Integral parameters as integers: hypsum's integer path is up to twice
    # as fast on the long series of large integer shapes.
    parameters = [(int(c), "Z") if c == int(c) else (c, "R") for c in (p + q, mpf(1), p + 1)]
    total = mp.hypsum(2, 1, tuple(flag for _, flag in parameters), [c for c, _ in parameters], y,
                      maxterms=SERIES_MOST_TERMS)
    return beta_series_log_prefactor(x, a, b, upper), total


# ---------------------------------------------------------------- shared points

# Points (x, a, b) where the continued fraction of the incomplete beta
# function on the tail that the routine's test chooses does not settle (a
# small first shape, x just above the mean plus two standard deviations or
# tiny), while the other tail's fraction does, and the beta tails' integration
# fails there too: rows of incomplete_beta.csv and beta_tails.csv.
OTHER_TAIL_POINTS = [
    (5.74979645641592e-05, 0.0023507890011756957, 2187.4065030976617),
    (3.446032997358297e-05, 0.0006688721383340351, 1567.8762962354724),
    (6.168862761287801e-06, 3.720501595123705e-05, 3366.1459496501784),
    (0.00016183809653861104, 3.4252819022205926e-06, 182.9356086574738),
    (1.3906134074378475e-05, 0.002341718593853968, 11745.600890894502),
    (3.977839994474671e-10, 0.0022035662179735018, 244856686.17638513),
    (1.1133714029597997e-06, 2.0709468138473626e-07, 1355.6497566989742)]

# The ends of the beta quantile's search interval in x.
BETA_QUANTILE_SEARCH = (2.2250738585072014e-293, 0.9999999999999889)


# ---------------------------------------------------------------- plans

# Double-sampling plans (N, c1, r1, c2, n1, n2), each with its incoming
# fraction defective p: the two worked examples and the large plan of the
# benchmarks.
WORKED_EXAMPLES = [((1000, 1, 4, 4, 50, 100), 0.02), ((500, 2, 5, 6, 32, 64), 0.05)]
LARGE_PLAN = ((100000, 20, 60, 80, 2000, 4000), 0.02)


def valid_plan(N, c1, r1, c2, n1, n2, p):
    """Whether ZELD computes the plan at p: n1 + n2 <= N, r1 >= c1 + 2,
    c1 < n1, r1 - 1 <= c2, c2 - c1 - 1 < n2, n1, n2 >= 1 and 0 < p < 1."""
    return (n1 >= 1 and n2 >= 1 and n1 + n2 <= N and r1 >= c1 + 2 and c2 >= c1 and 0 <= c1 < n1
            and r1 - 1 <= c2 and c2 - c1 - 1 < n2 and 0.0 < p < 1.0)


def plan_acceptance(N, c1, r1, c2, n1, n2, p):
    """(Pa1, Pa2, AOQ with replacement, AOQ without) at the working
    precision, from the binomial probabilities b(n, d) summed directly:
      Pa1 = sum_{d=0}^{c1} b(n1, d)
      Pa2 = sum_{j=c1+1}^{min(r1-1, n1)} b(n1, j) P(D2 <= c2 - j),  D2 ~ Bin(n2, p)
      REP:   AOQ = p ((N - n1) Pa1 + (N - n1 - n2) Pa2) / N
      NOREP: AOQ = p ((N - n1) Pa1 / (N - n1 p) + (N - n1 - n2) Pa2 / (N - (n1 + n2) p))
    Every sum has positive terms only."""
    first = binomial_probabilities(n1, p)
    # P(D2 <= m) for m = 0..c2 - c1 - 1 (c2 - c1 - 1 < n2)
    cumulative = running_sums(binomial_probabilities(n2, p, c2 - c1 - 1))
    pa1 = mpmath.fsum(first[:c1 + 1])
    pa2 = mpmath.fsum(first[j] * cumulative[c2 - j]
                      for j in range(c1 + 1, min(r1 - 1, n1) + 1))
    return (pa1, pa2) + outgoing_quality(N, n1, n2, p, pa1, pa2)


def outgoing_quality(N, n1, n2, p, pa1, pa2):
    """(AOQ with replacement, AOQ without) at p from Pa1 and Pa2:
      REP:   p ((N - n1) Pa1 + (N - n1 - n2) Pa2) / N
      NOREP: p ((N - n1) Pa1 / (N - n1 p) + (N - n1 - n2) Pa2 / (N - (n1 + n2) p)),
    the second quotient 0 where (N - n1 - n2) Pa2 is (at p = 1 with
    N = n1 + n2 it would be 0/0)."""
    p = mpf(p)
    second = (N - n1 - n2) * pa2
    replaced = p * ((N - n1) * pa1 + second) / N
    not_replaced = p * ((N - n1) * pa1 / (N - n1 * p) +
                        (second / (N - (n1 + n2) * p) if second != 0 else 0))
    return replaced, not_replaced
