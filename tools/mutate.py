#!/usr/bin/env python3
"""Mutation pass: shows that the test suites catch deliberate faults.

Each mutation of the table below replaces one exact text (which must occur
exactly once in its file) by a faulty one, and where it has a second edit
(`also`) another text of the same file. For every selected mutation (all by
default, or the ids given) the pass applies it, rebuilds both artifacts
(scripts/build), runs what ./test.sh runs on the native and Windows builds:
`ctest --test-dir build/native -j8 --output-on-failure` (the GoogleTest
suites and the shell tests of tests/scripts, natively and under Wine),
`scripts/accuracy --check` and the golden results `scripts/results
--check`; it notes the suites, the GoogleTest cases and the script tests
that failed, and restores the file exactly (also on an error or Ctrl-C);
the tree is rebuilt at the end. It prints a markdown table
id | subsystem | class | fault | caught by, and keeps each run's output in
build/mutate/ID.log. A mutation that nothing catches is SURVIVED, unless the
table marks it equivalent (no observable change), with the reason.

The classes: a boundary of a check or a limit (a comparison turned from <
into <= or the reverse at a case the tests never hit exactly, a bound's
constant); bits the accuracy bounds let through (the last bits of a
result: a term formed another way, a digit of a coefficient that weighs
little, an iterate of a search that still meets its test); bits a routine
does not own (a flags byte, a caller's field or control word); a host file
or message property (a file's mode, its sync before the rename, the module
check, the digits of a number in a message); and other faults.

    taskset -c 0-7 tools/mutate.py [ID...]
    tools/mutate.py --list          # the table, and every text that is not found once
"""
import os
import re
import subprocess
import sys
from collections import namedtuple

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LOGS = os.path.join(ROOT, "build", "mutate")
TEST_TIMEOUT = 300  # seconds for a whole ctest run; a hang counts as caught

Mutation = namedtuple("Mutation", "id subsystem cls path old new fault equivalent also")

BOUNDARY, BITS, OWNERSHIP, HOST, OTHER = (
    "boundary", "bits", "not owned", "host property", "other")


def m(id, subsystem, cls, path, old, new, fault, equivalent=None, also=None):
    return Mutation(id, subsystem, cls, path, old, new, fault, equivalent, also)


MUTATIONS = [
    # ---- kernels
    m("paulson_shapes_swapped", "kernels", OTHER, "kernels/beta_fraction.hpp",
      "const double u = kOneNinth / b;\n  const double v = kOneNinth / a;",
      "const double u = kOneNinth / a;\n  const double v = kOneNinth / b;",
      "Paulson's deviate with the corrections 1/(9b) and 1/(9a) swapped"),
    m("half_integer_constant", "kernels", BITS, "kernels/log_gamma.cpp",
      "kMinusLogGammaThreeHalves = 0.12078223763524522",
      "kMinusLogGammaThreeHalves = 0.12078223763524532",
      "a digit of -ln Gamma(3/2), the half-integer shortcut of log_gamma"),
    m("power_parity_bit", "kernels", OTHER, "kernels/exponential.cpp",
      "return (k & 1) ? -m : m;", "return (k & 2) ? -m : m;",
      "the sign of a negative base's power from the wrong bit of the exponent"),
    m("log_one_plus_minus_one", "kernels", OTHER, "kernels/log_gamma.cpp",
      'return x == -1.0 ? -__builtin_infl() : __builtin_nanl("");',
      'return __builtin_nanl("");',
      "ln(1 + x) at x = -1 NaN instead of -inf (special case dropped)"),
    m("erf_first_interval_boundary", "kernels", BOUNDARY, "kernels/error_function.cpp",
      "} else if (y > kFirstIntervalBound) {", "} else if (y >= kFirstIntervalBound) {",
      "erf at x = +-0.46875 by the second interval's fraction (> as >=)"),
    m("truncation_word_not_restored", "kernels", OWNERSHIP, "kernels/exponential.cpp",
      "saved | x87::kRoundingMask, saved);",
      "saved | x87::kRoundingMask, saved | x87::kRoundingMask);",
      "truncate_to_int32 leaves round-toward-zero in the caller's control word"),
    m("extended_overflow_boundary", "kernels", BOUNDARY, "kernels/exponential.cpp",
      "if (__builtin_isgreaterequal(t, kExtendedOverflowExponent)) return __builtin_infl();",
      "if (__builtin_isgreater(t, kExtendedOverflowExponent)) return __builtin_infl();",
      "2^t scaled at t = 16384 exactly, where it overflows (>= as >)"),
    m("log_one_minus_exp_underflow_boundary", "kernels", BOUNDARY, "kernels/log_scale.cpp",
      "if (rounded < kExponentBelowDouble) return 0.0;",
      "if (rounded <= kExponentBelowDouble) return 0.0;",
      "ln(1 - e^L) at L = -746 taken as below the double range (< as <=)"),
    m("log_gamma_unit_tolerance", "kernels", BOUNDARY, "kernels/log_gamma.cpp",
      "kEqualityTolerance = 0x1.0000000000002p-53;", "kEqualityTolerance = 0x1.0000000000002p-52;",
      "ln Gamma taken as 0 within 2^-52 of 1 and 2 instead of 2^-53"),
    m("double_overflow_threshold", "kernels", BOUNDARY, "kernels/double_range.hpp",
      "if (!__builtin_isgreaterequal(__builtin_fabsl(v), kDoubleOverflowThreshold)) return v;",
      "if (!__builtin_isgreater(__builtin_fabsl(v), kDoubleOverflowThreshold)) return v;",
      "DBL_MAX + half an ulp passed on to a store that overflows (>= as >)"),
    m("end_value_bound", "kernels", BOUNDARY, "kernels/incomplete_beta.cpp",
      "log_density < kLogSmallestNormal ? end_value_below_range(point, a, b, log_density) : -1;",
      "log_density <= kLogSmallestNormal ? end_value_below_range(point, a, b, log_density) : -1;",
      "incomplete_beta's end value taken at a log density of exactly -708.3964185 (< as <=)"),
    m("paulson_large_shape_boundary", "kernels", BOUNDARY, "kernels/beta_fraction.hpp",
      "return (a > kPaulsonLargeShape && b > kPaulsonSmallShape) ||",
      "return (a >= kPaulsonLargeShape && b > kPaulsonSmallShape) ||",
      "Paulson's approximation taken at a shape of exactly 5000 (> as >=)"),
    m("stirling_first_term", "kernels", BITS, "kernels/log_gamma.cpp",
      "return (x - 0.5L) * x87::natural_log(x) - x + kLogSqrtTwoPi + remainder;",
      "return x * x87::natural_log(x) - 0.5L * x87::natural_log(x) - x + kLogSqrtTwoPi + remainder;",
      "Stirling's first term (x - 1/2) ln x formed as x ln x - ln x / 2"),
    m("log_gamma_fit_digit", "kernels", BITS, "kernels/log_gamma.cpp",
      "0.7494577256954738,", "0.7494577256954748,",
      "a digit of a coefficient of ln Gamma's fit near 1 (N1, w^3)"),
    m("power_record_result_written", "kernels", OWNERSHIP, "kernels/exponential.cpp",
      "  math_error_record.operand_2 = x;\n",
      "  math_error_record.operand_2 = x;\n  math_error_record.result_value = x;\n",
      "power's domain error overwrites the record's result value, the host's"),
    # ---- beta
    m("start_value_coefficient", "beta", BITS, "beta/beta_distribution.cpp",
      "constexpr double kC0 = 2.30753;", "constexpr double kC0 = 2.30763;",
      "a digit of the quantile's start-value coefficient c0 (26.2.22)"),
    m("end_density_shape_swapped", "beta", OTHER, "beta/beta_record.cpp",
      "const double shape_one = x == 0.0 ? a : b;", "const double shape_one = x == 0.0 ? b : a;",
      "log density at x = 0 and 1 tests the other shape"),
    m("end_tails_swapped", "beta", OTHER, "beta/beta_log_tails.cpp",
      "r->log_lower = x == 0.0 ? kLogZero : 0.0;", "r->log_lower = x == 0.0 ? 0.0 : kLogZero;",
      "lower log tail at x = 0 and 1 swapped"),
    m("quantile_p_one_rejected", "beta", BOUNDARY, "beta/beta_distribution.cpp",
      "(!(r->p >= 0.0) || !(r->p <= 1.0))", "(!(r->p >= 0.0) || !(r->p < 1.0))",
      "quantile rejects p = 1 (<= as <)"),
    m("trapezoid_interval_ends_swapped", "beta", OTHER, "beta/trapezoid.cpp",
      "x = (w->lower + w->upper * *t) / (1.0 + *t);",
      "x = (w->upper + w->lower * *t) / (1.0 + *t);",
      "interval substitution of the trapezoid maps t to the mirrored point"),
    m("trapezoid_halving_limit", "beta", BOUNDARY, "beta/trapezoid.cpp",
      "if (w->halvings > w->max_halvings || w->overflow) return 1;",
      "if (w->halvings >= w->max_halvings || w->overflow) return 1;",
      "the trapezoid fails at its last allowed halving (> as >=)"),
    m("trapezoid_node_limit", "beta", BOUNDARY, "beta/trapezoid.cpp",
      "if (w->left_count > limit || w->right_count > limit) return 1;",
      "if (w->left_count >= limit || w->right_count >= limit) return 1;",
      "the trapezoid fails where a side's count equals the node limit (> as >=)"),
    m("trapezoid_zero_tolerance", "beta", BOUNDARY, "beta/trapezoid.cpp",
      "if (!(w->tolerance > 0.0) || !(w->initial_step > 0.0)) return false;",
      "if (!(w->tolerance >= 0.0) || !(w->initial_step > 0.0)) return false;",
      "the trapezoid starts with a tolerance of 0 (> as >=)"),
    m("fraction_shifted_at_one", "beta", BITS, "beta/beta_log_tails.cpp",
      "r->shifted = r->a < 1.0;", "r->shifted = r->a <= 1.0;",
      "the beta tails' fraction shifted to a + 1 at a shape of exactly 1"),
    m("trapezoid_interval_weight", "beta", BITS, "beta/trapezoid.cpp",
      "weight = (*t / (1.0 + *t)) / (1.0 + *t);", "weight = *t / ((1.0 + *t) * (1.0 + *t));",
      "the interval's weight t / (1 + t)^2 formed with one division"),
    m("fallback_shape_limit", "beta", BOUNDARY, "beta/beta_distribution.cpp",
      "if (a < kSmallestFallbackShape || b < kSmallestFallbackShape || p > kLargestFallbackP) return 1;",
      "if (a <= kSmallestFallbackShape || b < kSmallestFallbackShape || p > kLargestFallbackP) return 1;",
      "the quantile's search excluded at a shape of exactly 0.001 (< as <=)"),
    m("fallback_probability_limit", "beta", BOUNDARY, "beta/beta_distribution.cpp",
      "if (a < kSmallestFallbackShape || b < kSmallestFallbackShape || p > kLargestFallbackP) return 1;",
      "if (a < kSmallestFallbackShape || b < kSmallestFallbackShape || p >= kLargestFallbackP) return 1;",
      "the quantile's search excluded at p = 0.9999999894632878 (> as >=)",
      equivalent="where the search in u is excluded the search in the log of the side takes "
      "over, and either finds the quantile (QuantileSearchLimitsOnBothSides)"),
    m("probe_low_clamp", "beta", BOUNDARY, "beta/beta_distribution.cpp",
      "  if (x <= r->x_low) {", "  if (x < r->x_low) {",
      "a probe at exactly x_low not reported as clamped (<= as <)"),
    m("tails_clear_reflected", "beta", OWNERSHIP, "beta/beta_log_tails.cpp",
      "  r->saved_x = r->x;\n", "  r->saved_x = r->x;\n  r->reflected = 0;\n",
      "the tails clear the quantile's reflected field, which they do not own"),
    m("trapezoid_limit_written", "beta", OWNERSHIP, "beta/trapezoid.cpp",
      "  *limit = w->evaluation_limit >= kMinEvaluationLimit ? w->evaluation_limit : kMinEvaluationLimit;",
      "  if (w->evaluation_limit < kMinEvaluationLimit) w->evaluation_limit = kMinEvaluationLimit;\n"
      "  *limit = w->evaluation_limit;",
      "the trapezoid raises the caller's evaluation_limit in place"),
    # ---- normal
    m("quantile_central_switch", "normal", OTHER, "normal/normal_quantile.cpp",
      "constexpr double kCentralAbove = 0.01;", "constexpr double kCentralAbove = 0.001;",
      "normal_quantile's central/tail switch at 0.001 instead of 0.01"),
    m("mixture_equal_means_kept", "normal", BOUNDARY, "normal/normal_mixture.cpp",
      "if (!(mu[j] >= mu[j + gap])) break;", "if (!(mu[j] > mu[j + gap])) break;",
      "the mixture sort no longer exchanges components with equal means"),
    m("quantile_at_one_dropped", "normal", OTHER, "normal/normal_quantile.cpp",
      "  if (p == 1) return kQuantileAtOne;\n", "",
      "normal_quantile(1) special case dropped"),
    m("quantile_search_switch", "normal", OTHER, "normal/normal_quantile.cpp",
      "constexpr double kSearchBelow = 1e-16;", "constexpr double kSearchBelow = 1e-15;",
      "normal_quantile's Newton search taken below 1e-15 instead of 1e-16"),
    m("mixture_weight_flag_index", "normal", OTHER, "normal/normal_mixture.cpp",
      "if (!(w > 0 && w <= 1.0)) return k + n;", "if (!(w > 0 && w <= 1.0)) return k;",
      "a bad mixture weight reported with the index of a mean"),
    m("inverse_gaussian_infinity_dropped", "normal", OTHER, "normal/inverse_gaussian.cpp",
      "  if (x == __builtin_inf()) return 1;", "",
      "inverse Gaussian cdf at x = inf special case dropped"),
    m("quantile_half_comparison", "normal", BOUNDARY, "normal/normal_quantile.cpp",
      "const double q = p <= 0.5 ? p : 1 - p;", "const double q = p < 0.5 ? p : 1 - p;",
      "normal_quantile's reflection at p = 0.5 (<= as <)",
      "at p = 0.5 both give q = 0.5 and the sign comes from p > 0.5"),
    m("log_tails_zero_sides", "normal", BOUNDARY, "normal/log_normal_tails.cpp",
      "  if (x > 0) {\n    *log_upper = small_tail;",
      "  if (x >= 0) {\n    *log_upper = small_tail;",
      "log_normal_tails at x = 0 takes the other side (> as >=)",
      "at x = 0 both tails are ln(1/2), the large one as ln(1 - 1/2) exactly"),
    m("mixture_running_sum_bound", "normal", BOUNDARY, "normal/normal_mixture.cpp",
      "    if (sum > kWeightSumHigh) return 10 * n;", "    if (sum >= kWeightSumHigh) return 10 * n;",
      "a running weight sum of exactly 1.000000000000001 refused (> as >=)"),
    m("mixture_total_bound", "normal", BOUNDARY, "normal/normal_mixture.cpp",
      "if (sum < kWeightSumLow || sum > kWeightSumHigh)",
      "if (sum <= kWeightSumLow || sum > kWeightSumHigh)",
      "a weight total of exactly 0.9999999999999989 refused (< as <=)"),
    m("mixture_zero_deviation", "normal", BOUNDARY, "normal/normal_mixture.cpp",
      "if (!(mixture->sds[k] >= 0)) return 2 * n + k;", "if (!(mixture->sds[k] > 0)) return 2 * n + k;",
      "a mixture component with a deviation of 0 refused (>= as >)"),
    m("mixture_model_tolerance", "normal", BITS, "normal/normal_mixture.cpp",
      "constexpr double kModelTolerance = 1e-7;", "constexpr double kModelTolerance = 2e-7;",
      "the mixture quantile's Hermite-model root solved to 2e-7 (iterates that still meet the test)"),
    m("quantile_central_fit_digit", "normal", BITS, "normal/normal_quantile.cpp",
      "3.827787912267809,   1.4756646266356057};", "3.827787912267809,   1.4756646266356067};",
      "the 17th digit of the constant term of normal_quantile's central fit"),
    m("mixture_validated_bit_only", "normal", OWNERSHIP, "normal/normal_mixture.cpp",
      "  mixture->flags |= MIXTURE_VALIDATED;", "  mixture->flags = MIXTURE_VALIDATED;",
      "validation sets the mixture's flags to MIXTURE_VALIDATED, clearing the caller's bits"),
    # ---- function (ZELD)
    m("r1_boundary", "function", BOUNDARY, "function/outgoing_quality.cpp",
      "if (plan.r1 <= plan.c1 + 1.0) return flag(block, kR1);",
      "if (plan.r1 < plan.c1 + 1.0) return flag(block, kR1);",
      "ZELD accepts r1 = c1 + 1 (<= as <)"),
    m("c2_flag_index", "function", OTHER, "function/outgoing_quality.cpp",
      "if (plan.c2 < plan.c1) return flag(block, kC2);",
      "if (plan.c2 < plan.c1) return flag(block, kC1);",
      "c2 below c1 flags argument c1 instead of c2"),
    m("not_finite_argument_passed", "function", OTHER, "function/outgoing_quality.cpp",
      "if ((high_word & kHighExponentField) == kHighExponentField) return STATUS_MISSING_RESULT;",
      "",
      "infinite and NaN numeric arguments no longer give a missing result"),
    m("lot_size_boundary", "function", BOUNDARY, "function/outgoing_quality.cpp",
      "if (plan.n1 + plan.n2 > plan.lot_size) return flag(block, kLotSize);",
      "if (plan.n1 + plan.n2 >= plan.lot_size) return flag(block, kLotSize);",
      "ZELD refuses N = n1 + n2 (> as >=)"),
    m("fraction_boundary", "function", BOUNDARY, "function/outgoing_quality.cpp",
      "if (p > 1.0) return flag(block, kFraction);", "if (p >= 1.0) return flag(block, kFraction);",
      "ZELD refuses p = 1 (> as >=)"),
    m("evaluation_word_double_precision", "function", BITS, "function/outgoing_quality.cpp",
      "x87::load_control_word(x87::kStrictNearest);",
      "x87::load_control_word(x87::kStrictNearest & ~0x0100);",
      "ZELD's strict word with the precision field at 53 bits (0x1272)"),
    m("flag_byte_overwritten", "function", OWNERSHIP, "function/outgoing_quality.cpp",
      "block->arguments[argument].flags |= kArgumentErrorFlag;",
      "block->arguments[argument].flags = kArgumentErrorFlag;",
      "the error flag set with = instead of |=, clearing the flags byte's other bits"),
    # ---- plan (the probabilities and the AOQ that ZELD and the report share)
    m("norep_second_divisor", "plan", OTHER, "plan/acceptance.cpp",
      "t2 / (plan.lot_size - both * p);", "t2 / (plan.lot_size - plan.n2 * p);",
      "NOREP second-sample share divided by N - n2 p instead of N - (n1 + n2) p"),
    m("pa2_lowest_count_skipped", "plan", OTHER, "plan/acceptance.cpp",
      "for (; j >= lowest_; j -= 1.0) {", "for (; j > lowest_; j -= 1.0) {",
      "Pa2 sum leaves out its lowest count c1 + 1 (off by one)"),
    m("aoq_clamp_dropped", "plan", OTHER, "plan/acceptance.cpp",
      "return aoq > p ? p : aoq;", "return aoq;",
      "AOQ no longer capped at p"),
    m("second_sample_domain_boundary", "plan", BOUNDARY, "plan/acceptance.cpp",
      "if (plan.c2 - plan.c1 - 1.0 >= plan.n2) return SumsDomain::kC2BeyondSecondSample;",
      "if (plan.c2 - plan.c1 - 1.0 > plan.n2) return SumsDomain::kC2BeyondSecondSample;",
      "the sums taken at c2 - c1 - 1 = n2, where incomplete_beta's b is 0 (>= as >)"),
    m("shape_limit_boundary", "plan", BOUNDARY, "plan/acceptance.cpp",
      "if (plan.c2 - plan.c1 > kBetaParameterLimit ||",
      "if (plan.c2 - plan.c1 >= kBetaParameterLimit ||",
      "the sums refused at a shape of exactly 2147483647 (> as >=)"),
    m("first_term_by_exponential", "plan", BITS, "plan/acceptance.cpp",
      "term = j == n1 ? static_cast<double>(power(p, n1))\n"
      "                       : static_cast<double>(exponential(static_cast<double>(log_first)));",
      "term = static_cast<double>(exponential(static_cast<double>(log_first)));",
      "the first term of Pa2 at j = n1 formed as e^ln b instead of p^n1"),
    m("replaced_aoq_sum_order", "plan", BITS, "plan/acceptance.cpp",
      "aoq = (t2 / plan.lot_size + t1 / plan.lot_size) * p;",
      "aoq = (t1 + t2) / plan.lot_size * p;",
      "the REP AOQ formed as (t1 + t2) / N p"),
    m("pass_loads_strict_word", "plan", OWNERSHIP, "plan/acceptance.cpp",
      "SharedLogs shared_logs(double p) {\n",
      "SharedLogs shared_logs(double p) {\n  x87::load_control_word(x87::kStrictNearest);\n",
      "the plan's pass loads the strict control word, changing its caller's"),
    # ---- module (spine, registration)
    m("use_flag_index", "module", OTHER, "module/host_services.cpp",
      "host->table_use_flags[table] = 1;", "host->table_use_flags[slot] = 1;",
      "the use flag of the service's slot set instead of its table's"),
    m("entry_list_offset", "module", OTHER, "module/registration.cpp",
      "list[i + 1] = entries[i];", "list[i] = entries[i];",
      "entry list without its leading word (entries one slot early)"),
    m("missing_value_short_copy", "module", OTHER, "module/host_services.cpp",
      "for (int i = 0; i < 8; ++i) to[i] = from[i];", "for (int i = 0; i < 7; ++i) to[i] = from[i];",
      "the missing value copied without its last byte"),
    m("host_word_328_wrong_source", "module", OTHER, "module/entry.cpp",
      "stored_host_words.context_word_328 = host->word_328;",
      "stored_host_words.context_word_328 = *host->environment->copied_word;",
      "mcn_main records the environment word as context word 328"),
    m("minimum_argument_count", "module", OTHER, "module/registration.cpp",
      '"ZELD", kZeldArgumentCount, kZeldArgumentCount,',
      '"ZELD", kZeldArgumentCount - 1, kZeldArgumentCount,',
      "ZELD registered with seven arguments as its minimum"),
    # ---- host (qexhost)
    m("csv_crlf", "host", OTHER, "host/csv_reader.cpp",
      "if (c == '\\r' && (peek() == '\\n' || peek() == kEndOfInput)) {",
      "if (c == '\\r' && peek() == kEndOfInput) {",
      "the CSV reader no longer takes CRLF as the end of a record"),
    m("bits_not_zero_padded", "host", OTHER, "host/number_text.cpp",
      "text[i] = kDigits[bits & 15];",
      "text[i] = bits != 0 || i == 15 ? kDigits[bits & 15] : ' ';",
      "result bits padded with blanks (%16llx) instead of zeros"),
    m("fifteen_digits", "host", HOST, "host/number_text.cpp",
      "constexpr int kWrittenDigits = 17;", "constexpr int kWrittenDigits = 15;",
      "results written with 15 significant digits instead of 17"),
    m("curve_csv_six_digits", "host", OTHER, "host/curve.cpp",
      'csv += format_double(point.p) + "," + format_double(point.aoq) + "\\n";',
      'csv += formatted("%g", point.p) + "," + formatted("%g", point.aoq) + "\\n";',
      "the curve CSV written with 6 significant digits"),
    m("quoted_line_breaks_uncounted", "host", OTHER, "host/csv_reader.cpp",
      "    if (c == '\\n') ++line_;\n    append(record, static_cast<char>(c));",
      "    append(record, static_cast<char>(c));",
      "line breaks inside quoted fields not counted in batch line numbers"),
    m("header_anywhere", "host", OTHER, "host/batch.cpp",
      "const bool header = first && is_header(record);",
      "const bool header = is_header(record);",
      "batch skips a header line anywhere, not only first"),
    m("number_read_in_part", "host", OTHER, "host/number_text.cpp",
      "  return stop == end;", "  return stop != text;",
      "a field that strtod reads only in part taken as a number"),
    m("missing_result_printed", "host", OTHER, "host/batch.cpp",
      "if (evaluation.status == vorlanx::STATUS_OK) end = format_double(evaluation.result, end);",
      "end = format_double(evaluation.result, end);",
      "batch prints the result field of a rejected evaluation"),
    m("record_limit_off_by_one", "host", BOUNDARY, "host/csv_reader.cpp",
      "if (record->bytes_.size() >= kMaxRecordBytes) {",
      "if (record->bytes_.size() > kMaxRecordBytes) {",
      "a record one byte over 1 MiB accepted (>= as >)"),
    m("curve_points_limit", "host", BOUNDARY, "host/qexhost_main.cpp",
      "return number >= kMinCurvePoints && number <= kMaxCurvePoints &&",
      "return number >= kMinCurvePoints && number < kMaxCurvePoints &&",
      "curve and report refuse --points 1000000 (<= as <)"),
    m("report_risk_point_open_end", "host", BOUNDARY, "host/qexhost_main.cpp",
      "if (open ? !(value > low && value < high) : !(value >= low && value <= high)) return false;",
      "if (open ? !(value >= low && value < high) : !(value >= low && value <= high)) return false;",
      "report takes --pa 0, where no p solves Pa = 0 (> as >=)"),
    m("report_from_alone_boundary", "host", BOUNDARY, "host/qexhost_main.cpp",
      "if (request.from_given && !request.to_given && !(request.from < 1)) {",
      "if (request.from_given && !request.to_given && !(request.from <= 1)) {",
      "report takes --from 1 with no --to (< as <=)"),
    m("solver_slow_steps", "host", BITS, "host/plan_solvers.cpp",
      "if (slow_steps >= 3) {", "if (slow_steps >= 4) {",
      "the plan solvers bisect after four slow steps instead of three (iterates that meet the test)"),
    m("solver_illinois_factor", "host", BITS, "host/plan_solvers.cpp",
      "f0 *= 0.5;  // x0 kept once more", "f0 *= 0.6;  // x0 kept once more",
      "the Illinois step scales the kept end's value by 0.6 instead of 0.5"),
    m("umask_not_restored", "host", OWNERSHIP, "host/atomic_file.cpp",
      "  const mode_t mask = umask(0);\n  umask(mask);\n",
      "  const mode_t mask = umask(0);\n",
      "the process umask left at 0 after reading it (the next file gets 0666)"),
    m("output_mode_private", "host", HOST, "host/atomic_file.cpp",
      "  fchmod(fd, 0666 & ~mask);\n", "",
      "output files keep mkstemp's mode 0600 whatever the umask"),
    m("output_not_synced", "host", HOST, "host/atomic_file.cpp",
      "if (sync_file(fd) != 0 || close_file(fd) != 0) {", "if (close_file(fd) != 0) {",
      "output files renamed into place without an fsync of their data"),
    m("executable_taken_for_dll", "host", HOST, "host/module_file.cpp",
      "if ((characteristics & kExecutableImage) == 0 || (characteristics & kDll) == 0) {",
      "if ((characteristics & kExecutableImage) == 0) {",
      "the module check takes a PE executable (IMAGE_FILE_DLL clear) for a DLL"),
    m("report_pa_twelve_digits", "host", HOST, "host/plan_report.cpp",
      'text += "  Pa " + shortest(pa) + role + ": ";',
      'text += "  Pa " + summary_number(pa) + role + ": ";',
      "the report's summary names a --pa value with 12 digits (%.12g)"),
    m("design_bound_twelve_digits", "host", HOST, "host/design_command.cpp",
      ") of at most \" + shortest(problem.aoql) +", ") of at most \" + n(problem.aoql) +",
      "the design's summary names its AOQL bound with 12 digits (%.12g)"),
    m("message_fifteen_digits", "host", HOST, "host/number_text.cpp",
      "for (int digits = 1; digits <= 17; ++digits) {", "for (int digits = 1; digits <= 15; ++digits) {",
      "numbers in messages written with at most 15 digits (%.15g), not always reading back"),
    # ---- plan design
    m("design_probability_closed", "design", BOUNDARY, "host/design_command.cpp",
      "if (rule.takes == Takes::kProbability && !(number < 1)) return false;",
      "if (rule.takes == Takes::kProbability && !(number <= 1)) return false;",
      "design takes a probability option of 1 (< as <=)"),
    m("design_lot_limit", "design", BOUNDARY, "host/design_command.cpp",
      "if (!whole_in(value, 2, kLargestLot, &number)) return false;",
      "if (!whole_in(value, 2, kLargestLot - 1, &number)) return false;",
      "design refuses --lot 2147483647 (the range's end one short)"),
    m("design_points_ordered", "design", BOUNDARY, "host/design_command.cpp",
      "if (problem.kind == DesignProblemKind::kRisks && !(problem.p1 < problem.p2)) {",
      "if (problem.kind == DesignProblemKind::kRisks && !(problem.p1 <= problem.p2)) {",
      "design risks takes p1 = p2 (< as <=)"),
    m("design_least_n1_only", "design", OTHER, "host/plan_design.cpp",
      "if (ati <= level_ && !outranked(ati) && constraint(n) <= bound && !halted()) keep(n);",
      "if (ati <= level_ && !outranked(ati) && constraint(n) <= bound && !halted()) {\n"
      "        keep(n);\n        break;\n      }",
      "a family's scan ends at its least feasible n1 (the top lists lose the later plans)"),
    m("design_bisection_one_past", "design", BOUNDARY, "host/plan_design.cpp",
      "first_true([&](int64_t n) { return !(constraint(n) > above); }, 1, last, last);",
      "first_true([&](int64_t n) { return !(constraint(n) > above); }, 1, last, last) + 1;",
      "the AOQL and LTPD scans start one past the least feasible n1"),
    m("design_margin_inward", "design", BOUNDARY, "host/plan_design.cpp",
      "const double short_of = producer * (1 - kMonotoneMargin);",
      "const double short_of = producer * (1 + kMonotoneMargin);",
      "the producer's point cut inside its margin: plans with Pa(P1) just above 1 - A dropped"),
    m("design_consumer_margin_inward", "design", BOUNDARY, "host/plan_design.cpp",
      "const double above = problem_.beta * (1 + kMonotoneMargin);",
      "const double above = problem_.beta * (1 - kMonotoneMargin);",
      "the consumer's point cut inside its margin: plans with Pa(P2) just below B dropped"),
    m("design_bound_margin_inward", "design", BOUNDARY, "host/plan_design.cpp",
      "const double above = bound * (1 + kMonotoneMargin);",
      "const double above = bound * (1 - kMonotoneMargin);",
      "an AOQL or LTPD bound cut inside its margin: plans at the bound dropped"),
    m("design_outranked_by_one", "design", OTHER, "host/plan_design.cpp",
      "if (static_cast<int>(own_.size()) < top_) return false;",
      "if (own_.empty()) return false;",
      "a later plan passed over once one plan of its family has an objective no larger"),
    m("design_ties_by_n1_first", "design", OTHER, "host/plan_design.cpp",
      "const double key_a[] = {a.n1 + a.n2, a.n1, a.c2, a.c1, a.r1};\n"
      "  const double key_b[] = {b.n1 + b.n2, b.n1, b.c2, b.c1, b.r1};",
      "const double key_a[] = {a.n1, a.n1 + a.n2, a.c2, a.c1, a.r1};\n"
      "  const double key_b[] = {b.n1, b.n1 + b.n2, b.c2, b.c1, b.r1};",
      "ties decided by n1 before n1 + n2"),
]


def run(command, timeout=None):
    try:
        done = subprocess.run(command, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=timeout)
        return done.returncode, done.stdout.decode(errors="replace")
    except subprocess.TimeoutExpired as e:
        out = e.stdout.decode(errors="replace") if e.stdout else ""
        return "timeout", out + "\n(timed out)\n"


def replaced_once(text, old, new, where):
    if text.count(old) != 1:
        raise SystemExit(f"{where}: the old text occurs {text.count(old)} times")
    return text.replace(old, new)


def mutated_text(mutation, original):
    text = replaced_once(original, mutation.old, mutation.new, f"{mutation.id} ({mutation.path})")
    if mutation.also:
        old, new = mutation.also
        text = replaced_once(text, old, new, f"{mutation.id} ({mutation.path}, second edit)")
    return text


def failures(ctest_output):
    """The ctest suites and GoogleTest cases that failed, as test names."""
    cases = []
    for case in re.findall(r"^\[  FAILED  \] ([\w/]+\.[\w/]+)", ctest_output, re.M):
        case = re.sub(r"/\d+$", "", case)  # one name for a table's instances
        if case not in cases:
            cases.append(case)
    listed = ctest_output.partition("The following tests FAILED:")[2]
    suites = re.findall(r"^\s+\d+ - (\S+) \(", listed, re.M)
    return suites, cases


def caught_by(suites, cases, accuracy_failed, results_failed):
    gtest_suites = {"module", "function", "plan", "kernels", "normal", "beta", "tools"}
    names = list(cases)
    if len(names) > 4:
        names = names[:4] + [f"and {len(cases) - 4} more"]
    names += [s for s in suites if s not in gtest_suites]
    names += [f"{s} (suite)" for s in suites if s in gtest_suites and not cases]
    if accuracy_failed:
        names.append("accuracy --check")
    if results_failed:
        names.append("results --check")
    return ", ".join(names)


def evaluate(mutation):
    path = os.path.join(ROOT, mutation.path)
    with open(path, "rb") as f:
        original = f.read()
    log = []
    try:
        with open(path, "wb") as f:
            f.write(mutated_text(mutation, original.decode()).encode())
        status, out = run(["scripts/build"])
        log.append(out)
        if status != 0:
            return "DOES NOT COMPILE"
        status, out = run(["ctest", "--test-dir", "build/native", "-j8", "--output-on-failure"],
                          timeout=TEST_TIMEOUT)
        log.append(out)
        suites, cases = failures(out)
        if status == "timeout":
            suites.append("ctest timeout")
        accuracy_status, out = run(["scripts/accuracy", "--check"], timeout=TEST_TIMEOUT)
        log.append(out)
        results_status, out = run(["scripts/results", "--check"], timeout=TEST_TIMEOUT)
        log.append(out)
        names = caught_by(suites, cases, accuracy_status != 0, results_status != 0)
        if not names and status not in (0, "timeout"):
            names = "ctest (unparsed failure)"
        if names:
            return names
        return f"equivalent: {mutation.equivalent}" if mutation.equivalent else "SURVIVED"
    finally:
        with open(path, "wb") as f:
            f.write(original)
        os.makedirs(LOGS, exist_ok=True)
        with open(os.path.join(LOGS, mutation.id + ".log"), "w") as f:
            f.write("\n".join(log))


def main(arguments):
    by_id = {x.id: x for x in MUTATIONS}
    if arguments == ["--list"]:
        missing = 0
        for x in MUTATIONS:
            with open(os.path.join(ROOT, x.path)) as f:
                try:
                    mutated_text(x, f.read())
                except SystemExit as e:
                    print(e, file=sys.stderr)
                    missing += 1
            print(f"{x.id:36} {x.subsystem:9} {x.cls:14} {x.fault}")
        return 1 if missing else 0
    unknown = [a for a in arguments if a not in by_id]
    if unknown:
        print("unknown mutation: " + " ".join(unknown), file=sys.stderr)
        return 2
    selected = [by_id[a] for a in arguments] if arguments else MUTATIONS
    rows = []
    try:
        for x in selected:
            result = evaluate(x)
            rows.append(f"| {x.id} | {x.subsystem} | {x.cls} | {x.fault} | {result} |")
            print(f"{x.id}: {result}", file=sys.stderr, flush=True)
    finally:
        if run(["scripts/build"])[0] != 0:
            print("the rebuild of the restored tree failed", file=sys.stderr)
        print("| id | subsystem | class | fault | caught by |")
        print("|---|---|---|---|---|")
        print("\n".join(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
