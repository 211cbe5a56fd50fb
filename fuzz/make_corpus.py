#!/usr/bin/python3
"""Writes the hand-made seeds of the fuzz targets, fuzz/corpus/<target>/<name>:
the worked examples, the edge cases of each routine's documentation, and
values of every kind (NaN payloads, infinities, subnormals, -0), encoded as
the targets read their input (fuzz/fuzz_input.hpp and the targets' own
headers). The other seeds there, listed in KEPT with what each exercises,
are inputs of the fuzzer's own that once broke an invariant, kept byte for
byte; this script does not write them, and fails when one is missing or a
seed is neither written nor listed. Run from anywhere:
fuzz/make_corpus.py
"""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

RAW, SMALL_WHOLE = 0, 1


def number(value):
    """A double as the raw-bits kind: any double, exactly."""
    return bytes([RAW]) + struct.pack('<d', value)


def nan_with_payload(payload):
    return struct.unpack('<d', struct.pack('<Q', 0x7FF0000000000000 | payload))[0]


def zeld(option, numbers, flags=bytes(8), repeat_length=None):
    """Flags bytes, text mode and length, seven numbers, then the option."""
    mode = 0 if repeat_length is None else 1
    head = bytes(flags) + bytes([mode]) + struct.pack('<H', repeat_length or 0)
    return head + b''.join(number(x) for x in numbers) + option


FIRST = [1000, 1, 4, 4, 50, 100, 0.02]
SECOND = [500, 2, 5, 6, 32, 64, 0.05]
LARGE = [1e6, 50, 120, 150, 5000, 10000, 0.01]
ZELD = {
    'first_rep': zeld(b'REP', FIRST),
    'first_norep': zeld(b'NOREP', FIRST),
    'second_r': zeld(b'r', SECOND),
    'second_n': zeld(b'n', SECOND),
    'large_plan': zeld(b'NoRep', LARGE),
    'rep_blank': zeld(b'REP ', FIRST),
    'empty_option': zeld(b'', FIRST),
    'no': zeld(b'NO', FIRST),
    'long_option': zeld(b'REP', FIRST, repeat_length=65535),
    'flags_set_on_entry': zeld(b'X', FIRST, flags=b'\xff\x01\xfe\x00\x01\xff\x80\x7f'),
    'p_zero': zeld(b'REP', FIRST[:6] + [0.0]),
    'p_minus_zero': zeld(b'REP', FIRST[:6] + [-0.0]),
    'p_one': zeld(b'NOREP', [150, 1, 4, 4, 50, 100, 1.0]),
    'p_above_one': zeld(b'REP', FIRST[:6] + [1.0000000000000002]),
    'rounded_down': zeld(b'REP', [10.9, 0.5, 1.99, 4, 5, 5, 0.1]),
    'r1_is_n1_plus_1': zeld(b'REP', [1000, 1, 51, 60, 50, 100, 0.3]),
    'r1_beyond_n1': zeld(b'REP', [1000, 1, 58, 60, 50, 100, 0.3]),
    'c1_at_n1': zeld(b'REP', [1000, 60, 62, 70, 50, 100, 0.02]),
    'tiny_p': zeld(b'REP', FIRST[:6] + [5e-324]),
    'p_near_one': zeld(b'NOREP', FIRST[:6] + [1 - 2**-53]),
    'missing_nan': zeld(b'REP', [nan_with_payload(0xDEAD)] + FIRST[1:]),
    'minus_infinity': zeld(b'REP', FIRST[:3] + [-math.inf] + FIRST[4:]),
    'negative': zeld(b'REP', [-1.0] + FIRST[1:]),
    'huge_lot': zeld(b'R', [1e300, 3, 9, 12, 2147483000, 2147483000, 1e-9]),
}


def incomplete_beta(x, a, b):
    return number(x) + number(a) + number(b)


INCOMPLETE_BETA = {
    'binomial': incomplete_beta(0.3, 2, 3),
    'uniform': incomplete_beta(0.25, 1, 1),
    'arcsine': incomplete_beta(0.3, 0.5, 0.5),
    'underflow': incomplete_beta(0.999, 1, 2000),
    'fallback': incomplete_beta(0.5, 1e6, 1e6),
    'no_fallback': incomplete_beta(0.5, 6000, 50),
    'at_zero': incomplete_beta(0.0, 2, 3),
    'at_one': incomplete_beta(1.0, 2, 3),
    'limit': incomplete_beta(0.5, 2147483647.0, 3),
    'beyond_limit': incomplete_beta(0.5, 2147483648.0, 3),
    'outside': incomplete_beta(1.5, 2, 3),
    'nan': incomplete_beta(math.nan, 2, 3),
    'subnormal_x': incomplete_beta(3 * 2**-1074, 1, 5),
    'density_beyond_range': incomplete_beta(2**-1074, 0.01, 1),
    'tiny_equal_shapes': incomplete_beta(0.5, 1e-308, 1e-308),
    'tiny_unequal_shapes': incomplete_beta(0.3, 1e-308, 3e-308),
    'tiny_shape_mass_at_zero': incomplete_beta(0.5, 5e-309, 0.5),
    'fallback_unequal_shapes': incomplete_beta(0.9995002498750625, 2e9, 1e6),
}


def kernels(x, y, mode=0, scale=0):
    """x, y, the error function kernel's mode and the scale byte of the
    log probability x 2^(64 scale)."""
    return number(x) + number(y) + struct.pack('<i', mode) + struct.pack('<b', scale)


KERNELS = {
    'ordinary': kernels(0.3, 2.5),
    'exponential_overflow': kernels(11356.6, 2.0),
    'power_overflow': kernels(1e300, 100.0),
    'power_infinite_exponent': kernels(2.0, math.inf),
    'power_of_infinity_to_zero': kernels(math.inf, 0.0),
    'power_one_to_infinity': kernels(1.0, -math.inf),
    'negative_base_odd_power': kernels(-2.0, 3.0),
    'negative_base_domain_error': kernels(-8.0, 1 / 3),
    'zero_base_domain_error': kernels(0.0, 0.0),
    'reciprocal_beyond_range': kernels(1e-310, 1e-310),
    'shapes_near_the_top': kernels(1e308, 1e308),
    'infinite_shape': kernels(math.inf, 1.0),
    'nan': kernels(math.nan, 1.0),
    'minus_one': kernels(-1.0, -1.0),
    'subnormal': kernels(2**-1074, -2**-1074),
    'int32_edges': kernels(2147483647.5, -2147483648.5),
    'erf_interval_bounds': kernels(0.46875, 4.0, mode=7),
    'erfc_underflow': kernels(26.7, -26.7, mode=1),
    'log_probability_beyond_range': kernels(1.5, 0.0, scale=16),
    'log_probability_far_below': kernels(-1.5, 0.0, scale=16),
}


def word(value):
    return struct.pack('<i', value)


def beta(flags, x=0.0, a=1.0, b=1.0, p=0.0, tolerance=0.0, record=None):
    """Mode, flags, x, a, b, p, tolerance; with `record`, its bytes fill the
    record's other fields."""
    mode = 0 if record is None else 1
    head = bytes([mode]) + word(flags) + b''.join(number(v) for v in (x, a, b, p, tolerance))
    return head + (record or b'')


TAILS, DENSITY, QUANTILE = 1, 2, 4
BETA_DISTRIBUTION = {
    'uniform_tails': beta(TAILS, x=0.3),
    'shifted_tails': beta(TAILS, x=0.25, a=0.5, b=1),
    'equal_shapes_at_half': beta(TAILS, x=0.5, a=7, b=7),
    'integration': beta(TAILS, x=0.49989216621613863, a=1e8, b=1e8),
    'normal_approximation': beta(TAILS, x=0.5004666904744164, a=1e8, b=1e8),
    'no_method': beta(TAILS, x=0.52, a=6000, b=50),
    'x_zero_a_two': beta(TAILS, x=0.0, a=2, b=3),
    'flags_zero': beta(0, x=0.3, a=2, b=3),
    'shape_limit': beta(TAILS, x=0.3, a=2147483648.0, b=3),
    'tails_and_quantile': beta(TAILS | QUANTILE, x=0.3, a=2, b=3, p=1.5),
    'density_outside': beta(DENSITY, x=1.5, a=2, b=2),
    'density_at_zero': beta(DENSITY, x=0.0, a=2, b=3),
    'no_request': beta(8, x=0.3, a=2, b=3),
    'quantile_uniform': beta(QUANTILE, a=1, b=1, p=0.3),
    'quantile_reflected': beta(QUANTILE, a=2, b=5, p=0.7),
    'quantile_below_x_low': beta(QUANTILE, a=0.01, b=1, p=0.001),
    'quantile_tiny_shape': beta(QUANTILE, a=0.0005, b=3, p=0.4),
    'quantile_large': beta(QUANTILE, a=1e6, b=3e6, p=1e-30),
    'raw_record': beta(TAILS, x=0.3, a=2, b=3, record=bytes([0xA5]) * 300),
}


def mixture(components, point=0.0, probability=0.5, options=0, flags=0, count=None,
            normalise=False):
    """Mode, flags, options, search mode, count byte and word, point, target,
    probability, then (weight, mean, sd) per component."""
    n = len(components) if count is None else count
    head = bytes([1 if normalise else 0]) + word(flags) + word(options) + word(0)
    head += bytes([n % 256 if n > 0 else 0]) + word(1 if n > 0 else n)
    head += number(point) + number(0.0) + number(probability)
    return head + b''.join(number(w) + number(mu) + number(sd) for w, mu, sd in components)


QUANTILE_MODE = 2
STANDARD = [(1.0, 0.0, 1.0)]
SEPARATED = [(0.5, -10.0, 1.0), (0.5, 10.0, 1.0)]
NORMAL_MIXTURE = {
    'standard_at_zero': mixture(STANDARD),
    'standard_far_out': mixture(STANDARD, point=-40.0),
    'equal_halves': mixture([(0.5, 0.0, 1.0), (0.5, 0.0, 1.0)], point=1.0),
    'zero_sd': mixture([(0.4, 1.0, 0.0), (0.6, 0.0, 2.0)], point=1.0),
    'weights_sum_off': mixture([(0.3, 0.0, 1.0), (0.71, 1.0, 1.0)]),
    'weight_zero': mixture([(0.0, 0.0, 1.0), (1.0, 1.0, 1.0)]),
    'negative_sd': mixture([(0.5, 0.0, -1.0), (0.5, 1.0, 1.0)]),
    'no_components': mixture([]),
    'negative_count': mixture([], count=-3),
    'normalised': mixture([(3.0, 0.0, 1.0), (1.0, 5.0, 2.0), (2.0, -4.0, 0.5)], normalise=True),
    'quantile_below': mixture(STANDARD, probability=0.3, options=QUANTILE_MODE),
    'quantile_above': mixture(STANDARD, probability=0.7, options=QUANTILE_MODE),
    'quantile_half': mixture(STANDARD, probability=0.5, options=QUANTILE_MODE),
    'quantile_between': mixture(SEPARATED, probability=0.3, options=QUANTILE_MODE),
    'quantile_middle': mixture(SEPARATED, probability=0.5, options=QUANTILE_MODE),
    'quantile_sorting': mixture([(0.2, 3.0, 1.0), (0.3, 1.0, 0.5), (0.5, 2.0, 2.0)],
                                probability=0.6, options=QUANTILE_MODE),
    'quantile_tiny_p': mixture(SEPARATED, probability=1e-200, options=QUANTILE_MODE),
    'quantile_p_near_one': mixture(SEPARATED, probability=1 - 1e-15, options=QUANTILE_MODE),
    'quantile_p_one': mixture(STANDARD, probability=1.0, options=QUANTILE_MODE),
    'validated_already': mixture([(0.3, 0.0, 1.0), (0.71, 1.0, 1.0)], point=0.5, flags=1),
    # The quantile search's guards: a model step stalling at a bracket end
    # by a narrow component, Newton's cycle between a step and its far tail
    # (lower and upper tail), and the cap where no double meets the test.
    'quantile_narrow_step_stalls': mixture([(0.4, 0.0, 1.0), (0.6, 1.0, 1.053671212772351e-08)],
                                           probability=0.5, options=QUANTILE_MODE),
    'quantile_two_steps_stall': mixture([(0.5, 0.0, 0.0), (0.5, 1.0, 0.0)], probability=0.7,
                                        options=QUANTILE_MODE),
    'quantile_lower_tail_cycle': mixture([(0.5, -9.0, 0.0), (0.5, 1.5, 0.125)], probability=1e-55,
                                         options=QUANTILE_MODE),
    'quantile_upper_tail_cycle': mixture([(0.25, -1.0, 0.5), (0.35, 0.3, 1e-09), (0.4, 1.2, 0.0)],
                                         probability=0.999, options=QUANTILE_MODE),
    'quantile_no_double_meets_the_test': mixture([(1.0, 1000.0, 0.0)], probability=1e-20,
                                                 options=QUANTILE_MODE),
    # Hostile components and points under the strict control word: beyond
    # sqrt(2 DBL_MAX), infinite and huge deviations and means, refused
    # weights in a record marked as validated.
    'point_beyond_the_double_density': mixture(STANDARD, point=1.8961503816218355e154),
    'huge_and_infinite_sds': mixture([(0.5, 0.0, 1.7976931348623157e308), (0.5, 1.0, math.inf)],
                                     point=1e300),
    'infinite_means': mixture([(0.5, -math.inf, 1.0), (0.5, math.inf, 1.0)], probability=0.3,
                              options=QUANTILE_MODE),
    'validated_zero_and_negative_weights': mixture([(0.0, 0.0, 1.0), (-0.5, 1.0, 1.0), (1.5, 2.0, 0.0)],
                                                   probability=0.4, options=QUANTILE_MODE, flags=1),
}


def routine(which, x, lam=0.0):
    """fuzz/normal_routines.cpp: the routine byte, then x (or p) and lambda."""
    return bytes([which]) + number(x) + number(lam)


LOG_TAILS, MILLS, QUANTILE_OF_P, INVERSE_GAUSSIAN = 0, 1, 2, 3
NORMAL_ROUTINES = {
    'tails_at_zero': routine(LOG_TAILS, 0.0),
    'tails_at_five': routine(LOG_TAILS, 5.0),
    'tails_last_finite_density': routine(LOG_TAILS, -1.8961503816218352e154),
    'tails_beyond_the_double_density': routine(LOG_TAILS, 1.8961503816218355e154),
    'tails_at_infinity': routine(LOG_TAILS, -math.inf),
    'tails_nan': routine(LOG_TAILS, math.nan),
    'mills_last_finite': routine(MILLS, -37.6527229921072),
    'mills_beyond_the_double_range': routine(MILLS, -37.65272299210721),
    'mills_continued_fraction': routine(MILLS, 5.0),
    'mills_at_infinity': routine(MILLS, math.inf),
    'quantile_central': routine(QUANTILE_OF_P, 0.3),
    'quantile_tail': routine(QUANTILE_OF_P, 0.005),
    'quantile_search': routine(QUANTILE_OF_P, 5e-324),
    'quantile_at_one': routine(QUANTILE_OF_P, 1.0),
    'quantile_above_one': routine(QUANTILE_OF_P, 1.0000000000000002),
    'quantile_negative': routine(QUANTILE_OF_P, -0.5),
    'inverse_gaussian_worked': routine(INVERSE_GAUSSIAN, 1.0, 1.0),
    'inverse_gaussian_large_shape': routine(INVERSE_GAUSSIAN, 1.0, 1000.0),
    'inverse_gaussian_shape_beyond_half_max': routine(INVERSE_GAUSSIAN, 1.0, 1.7976931348623157e308),
    'inverse_gaussian_tiny_point': routine(INVERSE_GAUSSIAN, 5e-324, 1e300),
    'inverse_gaussian_infinite_point_zero_shape': routine(INVERSE_GAUSSIAN, math.inf, 0.0),
    'inverse_gaussian_infinite_shape': routine(INVERSE_GAUSSIAN, 1.0, math.inf),
    'inverse_gaussian_negative_shape': routine(INVERSE_GAUSSIAN, 1.0, -1.0),
}


def trapezoid(integrand=0, tolerance=1e-13, lower=0.0, upper=0.0, centre=0.0, step=1.0,
              base=0.0, value=0.0, shape_sum=0.0, log_beta=0.0, kind=1, test=0, halvings=12,
              limit=0, exponent=0, sum_exponent=0, scaled=0, absolute=0, tight=0, endpoint=0,
              overflow=0, working=None):
    """Integrand byte, nine numbers, eleven integer fields, then the working
    fields' bits (zero unless `working` gives their bytes)."""
    head = bytes([integrand]) + b''.join(
        number(v) for v in (tolerance, lower, upper, centre, step, base, value, shape_sum,
                            log_beta))
    head += b''.join(word(v) for v in (kind, test, halvings, limit, exponent, sum_exponent,
                                        scaled, absolute, tight, endpoint, overflow))
    return head + (working or b'')


POSITIVE, CONSTANT, EXPONENT_MOVER, BETA_PRIME = range(4)
# Beta(2, 3) as the beta-prime density of s = (1 - X) / X: b' - 1 = 2,
# a' + b' = 5, ln B(2, 3) = ln(1/12).
BETA_PRIME_2_3 = dict(integrand=BETA_PRIME, value=2.0, shape_sum=5.0, log_beta=-math.log(12))
TRAPEZOID = {
    'whole_line': trapezoid(),
    'half_line': trapezoid(kind=2, lower=0.5, centre=1.0),
    'interval': trapezoid(kind=3, lower=0.5, upper=2.0, centre=1.0),
    'interval_reversed': trapezoid(kind=3, lower=2.0, upper=0.5, centre=1.0),
    'relative_test': trapezoid(kind=2, lower=0.5, centre=1.0, test=1),
    'tight': trapezoid(tight=1234567),
    'never_converging': trapezoid(test=2, halvings=5),
    'node_limit': trapezoid(test=2, halvings=23, limit=60000),
    'constant_nan': trapezoid(integrand=CONSTANT, value=math.nan),
    'constant_huge': trapezoid(integrand=CONSTANT, kind=3, lower=0.0, upper=1.0, centre=0.5,
                               value=1e300),
    'endpoint_status': trapezoid(kind=2, lower=1.0, centre=1.0, endpoint=7),
    'scaled_beta_prime': trapezoid(kind=2, lower=0.5, centre=1.1, tolerance=1e-13, test=1,
                                   halvings=10, base=math.e, scaled=1, exponent=-2147483647,
                                   sum_exponent=-2147483647, **BETA_PRIME_2_3),
    'scaled_exponent_moving': trapezoid(integrand=EXPONENT_MOVER, value=1000.0, base=0.5,
                                        scaled=1),
    'tolerance_zero': trapezoid(tolerance=0.0),
    'step_negative': trapezoid(step=-1.0),
    'step_overflowing': trapezoid(kind=2, lower=0.5, centre=1.0, step=12000.0),
    'base_one': trapezoid(scaled=1, base=1.0),
    'working_fields_set': trapezoid(kind=3, lower=0.5, upper=2.0, centre=1.0,
                                    working=bytes([0xA5]) * 100),
}


TEXT, DECIMAL, DOUBLE = range(3)
# Texts as plan tables hold them, the forms at the limits of exact double
# arithmetic (15, 17 and 19 digits, 10^22, a product of digits and a power
# of ten above 2^53, ties and midpoints), and doubles to write.
NUMBER_TEXT = {
    'plain': bytes([TEXT]) + b'0.02',
    'whole': bytes([TEXT]) + b'1000',
    'minus_zero': bytes([TEXT]) + b'-0',
    'exponent': bytes([TEXT]) + b'2.5e-7',
    'nineteen_digits': bytes([TEXT]) + b'1234567890123456789e-5',
    'twenty_digits': bytes([TEXT]) + b'12345678901234567890',
    'power_22': bytes([TEXT]) + b'1e22',
    'power_23': bytes([TEXT]) + b'1e23',
    'midpoint': bytes([TEXT]) + b'9007199254740993',
    'product_above_2_53': bytes([TEXT]) + b'2.3982997731151e+35',
    'hex': bytes([TEXT]) + b'0x1p-3',
    'blank_before': bytes([TEXT]) + b' 12',
    'partial': bytes([TEXT]) + b'12abc',
    'decimal': bytes([DECIMAL, 0x06, 18, 3]) + bytes(range(10)) * 2 + bytes([60]),
    'write_fraction': bytes([DOUBLE]) + number(0.016532973693659650),
    'write_small': bytes([DOUBLE]) + number(1.0000000000000002e-11),
    'write_large': bytes([DOUBLE]) + number(9.999999999999998e16),
    'write_tie': bytes([DOUBLE]) + number(0.5),
    'write_subnormal': bytes([DOUBLE]) + number(5e-324),
}


# The fuzzer's inputs kept beside the hand-made seeds, by target: what each
# exercises (the values it decodes to).
KEPT = {
    'zeld': {
        'huge_lot_aoq_near_p': 'NOREP with N = 1.3e160 far above n1 + n2 and P(reject) '
                               'about 1e-300: the AOQ at p to double precision, never above',
        'huge_lot_p_over_n_subnormal': 'R with N = 1e300 and p = 1e-9: p / N below the '
                                       'normal range',
        'huge_first_sample_subnormal_terms': 'R with n1 = 2147483000 at p = 0.24: the '
                                             'first-sample sum into subnormal terms below '
                                             'the mode',
    },
    'incomplete_beta': {
        'tiny_shapes_where_one_minus_x_rounds_to_one': 'x = 5.4e-20, a = 5e-324, b = 7e-304: '
                                                       '1 - x rounds to 1, the mass at 0',
    },
    'beta_distribution': {
        'density_at_zero_of_an_infinite_shape': 'the log density at x = 0 with a = 1 and '
                                                'b = inf: ln b is +inf',
        'density_of_an_infinite_shape_at_a_subnormal_x': 'the log density at x = 2.1e-314 '
                                                         'with a = 0.3 and b = inf',
        'log_tail_of_nearly_one': 'tails at x = 6e-317 with a = 5.6e-308 and b = 33: the '
                                  'lower tail 1 - O(a ln x), its log at most 0',
    },
    'normal_mixture': {
        'huge_negative_count': 'a count of -1431655766: its code saturated at INT32_MIN',
        'quantile_bisection_with_an_infinite_side': 'a record marked as validated with a '
                                                    'weight of 10753 and a deviation of -132, '
                                                    'p = 2e-289: the bisection after the cap '
                                                    'has an infinite side, which is no bracket',
        'quantile_jump_between_adjacent_doubles': 'a record marked as validated, p = 1/2, a '
                                                  'deviation of DBL_MAX beside a narrow one at '
                                                  '6e256: F jumps over p between two adjacent '
                                                  'doubles, the one at the mean within 1e-5 '
                                                  'of the target',
        'quantile_newton_step_beyond_the_extended_range': 'a record marked as validated '
                                                          'whose weights sum far below 1, p = '
                                                          '2e-289: a Newton step beyond the '
                                                          'extended range',
        'tails_far_beyond_the_components': 'tails at 9.2e252 of zero-deviation components: '
                                           'every far tail\'s log -inf',
    },
}


def write(target, seeds):
    directory = os.path.join(HERE, 'corpus', target)
    os.makedirs(directory, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(directory, name), 'wb') as f:
            f.write(data)
    kept = KEPT.get(target, {})
    present = set(os.listdir(directory))
    for name in sorted(set(kept) - present):
        sys.exit('fuzz/corpus/%s/%s: a kept input is missing' % (target, name))
    for name in sorted(present - set(seeds) - set(kept)):
        sys.exit('fuzz/corpus/%s/%s: neither written here nor listed in KEPT' % (target, name))


write('zeld', ZELD)
write('incomplete_beta', INCOMPLETE_BETA)
write('kernels', KERNELS)
write('beta_distribution', BETA_DISTRIBUTION)
write('normal_mixture', NORMAL_MIXTURE)
write('normal_routines', NORMAL_ROUTINES)
write('trapezoid', TRAPEZOID)
write('number_text', NUMBER_TEXT)
