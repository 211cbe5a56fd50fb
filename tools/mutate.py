#!/usr/bin/env python3
"""Mutation pass: shows that the test suites catch deliberate faults.

Each mutation of the table below replaces one exact text (which must occur
exactly once in its file) by a faulty one. For every selected mutation (all
by default, or the ids given) the pass applies it, rebuilds (scripts/build),
runs `ctest --test-dir build/native -j8 --output-on-failure` and
`scripts/accuracy --check`, notes the suites, the GoogleTest cases and the
script tests that failed, and restores the file exactly (also on an error
or Ctrl-C); the tree is rebuilt at the end. It prints a markdown table
id | subsystem | fault | caught by, and keeps each run's output in
build/mutate/ID.log. A mutation that nothing catches is SURVIVED, unless the
table marks it equivalent (no observable change), with the reason.

    taskset -c 0-7 tools/mutate.py [ID...]
    tools/mutate.py --list          # the table, and whether each text is found
"""
import os
import re
import subprocess
import sys
from collections import namedtuple

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LOGS = os.path.join(ROOT, "build", "mutate")
TEST_TIMEOUT = 300  # seconds for a whole ctest run; a hang counts as caught

Mutation = namedtuple("Mutation", "id subsystem path old new fault equivalent")


def m(id, subsystem, path, old, new, fault, equivalent=None):
    return Mutation(id, subsystem, path, old, new, fault, equivalent)


MUTATIONS = [
    # ---- kernels
    m("paulson_shapes_swapped", "kernels", "kernels/beta_fraction.hpp",
      "const double u = kOneNinth / b;\n  const double v = kOneNinth / a;",
      "const double u = kOneNinth / a;\n  const double v = kOneNinth / b;",
      "Paulson's deviate with the corrections 1/(9b) and 1/(9a) swapped"),
    m("half_integer_constant", "kernels", "kernels/log_gamma.cpp",
      "kMinusLogGammaThreeHalves = 0.12078223763524522",
      "kMinusLogGammaThreeHalves = 0.12078223763524532",
      "a digit of -ln Gamma(3/2), the half-integer shortcut of log_gamma"),
    m("power_parity_bit", "kernels", "kernels/exponential.cpp",
      "return (k & 1) ? -m : m;", "return (k & 2) ? -m : m;",
      "the sign of a negative base's power from the wrong bit of the exponent"),
    m("log_one_plus_minus_one", "kernels", "kernels/log_gamma.cpp",
      'return x == -1.0 ? -__builtin_infl() : __builtin_nanl("");',
      'return __builtin_nanl("");',
      "ln(1 + x) at x = -1 NaN instead of -inf (special case dropped)"),
    m("erf_first_interval_boundary", "kernels", "kernels/error_function.cpp",
      "} else if (y > kFirstIntervalBound) {", "} else if (y >= kFirstIntervalBound) {",
      "erf at x = +-0.46875 by the second interval's fraction (> as >=)"),
    m("truncation_word_not_restored", "kernels", "kernels/exponential.cpp",
      "saved | x87::kRoundingMask, saved);",
      "saved | x87::kRoundingMask, saved | x87::kRoundingMask);",
      "truncate_to_int32 leaves round-toward-zero in the control word"),
    # ---- beta
    m("start_value_coefficient", "beta", "beta/beta_distribution.cpp",
      "constexpr double kC0 = 2.30753;", "constexpr double kC0 = 2.30763;",
      "a digit of the quantile's start-value coefficient c0 (26.2.22)"),
    m("end_density_shape_swapped", "beta", "beta/beta_record.cpp",
      "const double shape_one = x == 0.0 ? a : b;", "const double shape_one = x == 0.0 ? b : a;",
      "log density at x = 0 and 1 tests the other shape"),
    m("end_tails_swapped", "beta", "beta/beta_log_tails.cpp",
      "r->log_lower = x == 0.0 ? kLogZero : 0.0;", "r->log_lower = x == 0.0 ? 0.0 : kLogZero;",
      "lower log tail at x = 0 and 1 swapped"),
    m("quantile_p_one_rejected", "beta", "beta/beta_distribution.cpp",
      "(!(r->p >= 0.0) || !(r->p <= 1.0))", "(!(r->p >= 0.0) || !(r->p < 1.0))",
      "quantile rejects p = 1 (<= as <)"),
    m("trapezoid_interval_ends_swapped", "beta", "beta/trapezoid.cpp",
      "x = (w->lower + w->upper * *t) / (1.0 + *t);",
      "x = (w->upper + w->lower * *t) / (1.0 + *t);",
      "interval substitution of the trapezoid maps t to the mirrored point"),
    # ---- normal
    m("quantile_central_switch", "normal", "normal/normal_quantile.cpp",
      "constexpr double kCentralAbove = 0.01;", "constexpr double kCentralAbove = 0.001;",
      "normal_quantile's central/tail switch at 0.001 instead of 0.01"),
    m("mixture_equal_means_kept", "normal", "normal/normal_mixture.cpp",
      "if (!(mu[j] >= mu[j + gap])) break;", "if (!(mu[j] > mu[j + gap])) break;",
      "the mixture sort no longer exchanges components with equal means"),
    m("quantile_at_one_dropped", "normal", "normal/normal_quantile.cpp",
      "  if (p == 1) return kQuantileAtOne;\n", "",
      "normal_quantile(1) special case dropped"),
    m("quantile_search_switch", "normal", "normal/normal_quantile.cpp",
      "constexpr double kSearchBelow = 1e-16;", "constexpr double kSearchBelow = 1e-15;",
      "normal_quantile's Newton search taken below 1e-15 instead of 1e-16"),
    m("mixture_weight_flag_index", "normal", "normal/normal_mixture.cpp",
      "if (!(w > 0 && w <= 1.0)) return k + n;", "if (!(w > 0 && w <= 1.0)) return k;",
      "a bad mixture weight reported with the index of a mean"),
    m("inverse_gaussian_infinity_dropped", "normal", "normal/inverse_gaussian.cpp",
      "  if (x == __builtin_inf()) return 1;", "",
      "inverse Gaussian cdf at x = inf special case dropped"),
    m("quantile_half_comparison", "normal", "normal/normal_quantile.cpp",
      "const double q = p <= 0.5 ? p : 1 - p;", "const double q = p < 0.5 ? p : 1 - p;",
      "normal_quantile's reflection at p = 0.5 (<= as <)",
      "at p = 0.5 both give q = 0.5 and the sign comes from p > 0.5"),
    m("log_tails_zero_sides", "normal", "normal/log_normal_tails.cpp",
      "  if (x > 0) {\n    *log_upper = small_tail;",
      "  if (x >= 0) {\n    *log_upper = small_tail;",
      "log_normal_tails at x = 0 takes the other side (> as >=)",
      "at x = 0 both tails are ln(1/2), the large one as ln(1 - 1/2) exactly"),
    # ---- function (ZELD)
    m("r1_boundary", "function", "function/outgoing_quality.cpp",
      "if (plan.r1 <= plan.c1 + 1.0) return flag(block, kR1);",
      "if (plan.r1 < plan.c1 + 1.0) return flag(block, kR1);",
      "ZELD accepts r1 = c1 + 1 (<= as <)"),
    m("c2_flag_index", "function", "function/outgoing_quality.cpp",
      "if (plan.c2 < plan.c1) return flag(block, kC2);",
      "if (plan.c2 < plan.c1) return flag(block, kC1);",
      "c2 below c1 flags argument c1 instead of c2"),
    m("norep_second_divisor", "function", "function/outgoing_quality.cpp",
      "t2 / (plan.lot_size - both * p);", "t2 / (plan.lot_size - plan.n2 * p);",
      "NOREP second-sample share divided by N - n2 p instead of N - (n1 + n2) p"),
    m("pa2_lowest_count_skipped", "function", "function/outgoing_quality.cpp",
      "for (double j = highest; j >= lowest; j -= 1.0) {",
      "for (double j = highest; j > lowest; j -= 1.0) {",
      "Pa2 sum leaves out its lowest count c1 + 1 (off by one)"),
    m("aoq_clamp_dropped", "function", "function/outgoing_quality.cpp",
      "  if (*aoq > p) *aoq = p;\n", "",
      "AOQ no longer capped at p"),
    m("not_finite_argument_passed", "function", "function/outgoing_quality.cpp",
      "if ((high_word & kHighExponentField) == kHighExponentField) return STATUS_MISSING_RESULT;",
      "",
      "infinite and NaN numeric arguments no longer give a missing result"),
    # ---- module (spine, registration)
    m("use_flag_index", "module", "module/host_services.cpp",
      "host->table_use_flags[table] = 1;", "host->table_use_flags[slot] = 1;",
      "the use flag of the service's slot set instead of its table's"),
    m("entry_list_offset", "module", "module/registration.cpp",
      "list[i + 1] = entries[i];", "list[i] = entries[i];",
      "entry list without its leading word (entries one slot early)"),
    m("missing_value_short_copy", "module", "module/host_services.cpp",
      "for (int i = 0; i < 8; ++i) to[i] = from[i];", "for (int i = 0; i < 7; ++i) to[i] = from[i];",
      "the missing value copied without its last byte"),
    m("host_word_328_wrong_source", "module", "module/entry.cpp",
      "stored_host_words.context_word_328 = host->word_328;",
      "stored_host_words.context_word_328 = *host->environment->copied_word;",
      "mcn_main records the environment word as context word 328"),
    m("minimum_argument_count", "module", "module/registration.cpp",
      '"ZELD", kZeldArgumentCount, kZeldArgumentCount,',
      '"ZELD", kZeldArgumentCount - 1, kZeldArgumentCount,',
      "ZELD registered with seven arguments as its minimum"),
    # ---- host (qexhost)
    m("csv_crlf", "host", "host/csv_reader.cpp",
      "if (c == '\\r' && (peek() == '\\n' || peek() == kEndOfInput)) {",
      "if (c == '\\r' && peek() == kEndOfInput) {",
      "the CSV reader no longer takes CRLF as the end of a record"),
    m("bits_not_zero_padded", "host", "host/number_text.cpp",
      "text[i] = kDigits[bits & 15];",
      "text[i] = bits != 0 || i == 15 ? kDigits[bits & 15] : ' ';",
      "result bits padded with blanks (%16llx) instead of zeros"),
    m("fifteen_digits", "host", "host/number_text.cpp",
      "  if (magnitude >= kFastLow && magnitude < kFastHigh) {",
      "  if (false) {",
      # the C library's call below it is mutated with it: see APPLY_ALSO
      "results written with 15 significant digits instead of 17"),
    m("curve_csv_six_digits", "host", "host/curve.cpp",
      'csv += format_double(point.p) + "," + format_double(point.aoq) + "\\n";',
      'csv += formatted("%g", point.p) + "," + formatted("%g", point.aoq) + "\\n";',
      "the curve CSV written with 6 significant digits"),
    m("quoted_line_breaks_uncounted", "host", "host/csv_reader.cpp",
      "    if (c == '\\n') ++line_;\n    append(record, static_cast<char>(c));",
      "    append(record, static_cast<char>(c));",
      "line breaks inside quoted fields not counted in batch line numbers"),
    m("header_anywhere", "host", "host/batch.cpp",
      "const bool header = first && is_header(record);",
      "const bool header = is_header(record);",
      "batch skips a header line anywhere, not only first"),
    m("number_read_in_part", "host", "host/number_text.cpp",
      "return end == text + size;", "return end != text;",
      "a field that strtod reads only in part taken as a number"),
    m("exponent_layout_threshold", "host", "host/number_text.cpp",
      "if (x < -4 || x >= 17) {", "if (x < -5 || x >= 17) {",
      "fast %.17g writes 1e-5 .. 1e-4 without an exponent"),
    m("missing_result_printed", "host", "host/batch.cpp",
      "if (evaluation.status == vorlanx::STATUS_OK) end = format_double(evaluation.result, end);",
      "end = format_double(evaluation.result, end);",
      "batch prints the result field of a rejected evaluation"),
    m("record_limit_off_by_one", "host", "host/csv_reader.cpp",
      "if (record->bytes_.size() >= kMaxRecordBytes) {",
      "if (record->bytes_.size() > kMaxRecordBytes) {",
      "a record one byte over 1 MiB accepted (>= as >)"),
    # ---- plan design
    m("design_least_n1_only", "design", "host/plan_design.cpp",
      "if (ati <= level_ && !outranked(ati) && constraint(n) <= bound && !halted()) keep(n);",
      "if (ati <= level_ && !outranked(ati) && constraint(n) <= bound && !halted()) {\n"
      "        keep(n);\n        break;\n      }",
      "a family's scan ends at its least feasible n1 (the top lists lose the later plans)"),
    m("design_bisection_one_past", "design", "host/plan_design.cpp",
      "first_true([&](int64_t n) { return !(constraint(n) > above); }, 1, last, last);",
      "first_true([&](int64_t n) { return !(constraint(n) > above); }, 1, last, last) + 1;",
      "the AOQL and LTPD scans start one past the least feasible n1"),
    m("design_margin_inward", "design", "host/plan_design.cpp",
      "const double short_of = producer * (1 - kMonotoneMargin);",
      "const double short_of = producer * (1 + kMonotoneMargin);",
      "the producer's point cut inside its margin: plans with Pa(P1) just above 1 - A dropped"),
    m("design_consumer_margin_inward", "design", "host/plan_design.cpp",
      "const double above = problem_.beta * (1 + kMonotoneMargin);",
      "const double above = problem_.beta * (1 - kMonotoneMargin);",
      "the consumer's point cut inside its margin: plans with Pa(P2) just below B dropped"),
    m("design_bound_margin_inward", "design", "host/plan_design.cpp",
      "const double above = bound * (1 + kMonotoneMargin);",
      "const double above = bound * (1 - kMonotoneMargin);",
      "an AOQL or LTPD bound cut inside its margin: plans at the bound dropped"),
    m("design_outranked_by_one", "design", "host/plan_design.cpp",
      "if (static_cast<int>(own_.size()) < top_) return false;",
      "if (own_.empty()) return false;",
      "a later plan passed over once one plan of its family has an objective no larger"),
    m("design_ties_by_n1_first", "design", "host/plan_design.cpp",
      "const double key_a[] = {a.n1 + a.n2, a.n1, a.c2, a.c1, a.r1};\n"
      "  const double key_b[] = {b.n1 + b.n2, b.n1, b.c2, b.c1, b.r1};",
      "const double key_a[] = {a.n1, a.n1 + a.n2, a.c2, a.c1, a.r1};\n"
      "  const double key_b[] = {b.n1, b.n1 + b.n2, b.c2, b.c1, b.r1};",
      "ties decided by n1 before n1 + n2"),
]

# Second edits of a mutation, in the same file: (old, new).
APPLY_ALSO = {
    "fifteen_digits": ('"%.17g", value);', '"%.15g", value);'),
}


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
    if mutation.id in APPLY_ALSO:
        old, new = APPLY_ALSO[mutation.id]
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


def caught_by(suites, cases, accuracy_failed):
    gtest_suites = {"module", "function", "kernels", "normal", "beta"}
    names = list(cases)
    if len(names) > 4:
        names = names[:4] + [f"and {len(cases) - 4} more"]
    names += [s for s in suites if s not in gtest_suites]
    names += [f"{s} (suite)" for s in suites if s in gtest_suites and not cases]
    if accuracy_failed:
        names.append("accuracy --check")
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
        names = caught_by(suites, cases, accuracy_status != 0)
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
        for x in MUTATIONS:
            with open(os.path.join(ROOT, x.path)) as f:
                mutated_text(x, f.read())
            print(f"{x.id:36} {x.subsystem:9} {x.fault}")
        return 0
    unknown = [a for a in arguments if a not in by_id]
    if unknown:
        print("unknown mutation: " + " ".join(unknown), file=sys.stderr)
        return 2
    selected = [by_id[a] for a in arguments] if arguments else MUTATIONS
    rows = []
    try:
        for x in selected:
            result = evaluate(x)
            rows.append(f"| {x.id} | {x.subsystem} | {x.fault} | {result} |")
            print(f"{x.id}: {result}", file=sys.stderr, flush=True)
    finally:
        if run(["scripts/build"])[0] != 0:
            print("the rebuild of the restored tree failed", file=sys.stderr)
        print("| id | subsystem | fault | caught by |")
        print("|---|---|---|---|")
        print("\n".join(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
