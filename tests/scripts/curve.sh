#!/usr/bin/env bash
# qexhost curve: the first worked example's plan natively and under Wine
# (the same AOQL line, CSV and SVG bit for bit); the AOQL line and a short
# curve's CSV byte for byte, each CSV value reading back to what batch gives
# at its p; the CSV's shape; the SVG parsed as XML, with one curve, the AOQL
# marked and the plan in the title; rejected plans exit 1 with what call
# prints and leave no file; files written all or none; option errors; the
# progress line on a terminal only.
set -euo pipefail
source "$(dirname "$0")/preamble.bash"
source "$(dirname "$0")/wine.bash"
wine_prepare

cd "$work"
plan=(REP 1000 1 4 4 50 100)
host=("$NATIVE_DIR/qexhost" --module "$NATIVE_DIR/vorlanx.so")

"${host[@]}" curve ZELD "${plan[@]}" --csv native.csv --svg native.svg >native.out
# The AOQL to 17 significant digits (its value is checked against mpmath by
# the curve tests; this pins the printed form).
[ "$(cat native.out)" = "AOQL 0.019205367781855623 at p 0.03094446884" ] ||
  fail "AOQL line \"$(cat native.out)\""

module=$(winepath -w "$WINDOWS_DIR/vorlanx.dll" 2>/dev/null)
wine_run "$WINDOWS_DIR/qexhost.exe" --module "$module" curve ZELD "${plan[@]}" \
  --csv wine.csv --svg wine.svg >wine.out
for kind in out csv svg; do
  if ! cmp -s "native.$kind" "wine.$kind"; then
    fail "native and Wine $kind differ (native <, Wine >):"
    diff "native.$kind" "wine.$kind" | head -10 >&2 || true
  fi
done

/usr/bin/python3 - native.csv native.svg native.out <<'EOF' || fail "the CSV or the SVG"
import csv, sys
import xml.etree.ElementTree as ElementTree

csv_path, svg_path, out_path = sys.argv[1:]
aoql = float(open(out_path).read().split()[1])
with open(csv_path, newline="") as f:
    rows = list(csv.reader(f))
assert rows[0] == ["p", "aoq"], rows[0]
points = [(float(p), float(a)) for p, a in rows[1:]]
assert len(points) == 201, len(points)
assert points[0] == (0.0, 0.0), points[0]
assert all(a <= aoql for p, a in points), "a point above the AOQL"
assert points[-1][1] < 0.01 * aoql, points[-1]

svg = "{http://www.w3.org/2000/svg}"
root = ElementTree.parse(svg_path).getroot()          # raises unless well-formed
assert root.tag == svg + "svg", root.tag
curves = [e for e in root.iter(svg + "polyline") if e.get("class") == "curve"]
assert len(curves) == 1 and len(list(root.iter(svg + "polyline"))) == 1, "not one curve"
assert len(curves[0].get("points").split()) == 201
assert any(e.get("class") == "aoql" for e in root.iter(svg + "circle")), "no AOQL point"
texts = ["".join(e.itertext()) for e in root.iter(svg + "text")]
title = "ZELD(REP; N = 1000, c1 = 1, r1 = 4, c2 = 4, n1 = 50, n2 = 100)"
assert any(title in t for t in texts), texts[:2]
for label in ("incoming fraction defective p", "average outgoing quality AOQ"):
    assert label in texts, label
assert sum(t.replace(".", "").isdigit() for t in texts) >= 10, "too few tick labels"
EOF

# A short curve byte for byte, and each of its values read back: batch at
# the p printed gives the bits of the AOQ printed.
expected=$SOURCE_DIR/tests/data/curve_first_example.csv
"${host[@]}" curve ZELD "${plan[@]}" --from 0 --to 0.05 --points 6 --csv short.csv >/dev/null
cmp -s <(grep -v '^#' "$expected") short.csv || fail "the short curve differs from $expected"
tail -n +2 short.csv | sed 's/^\([^,]*\),.*/REP,1000,1,4,4,50,100,\1/' | "${host[@]}" batch >short.batch
/usr/bin/python3 - short.csv short.batch <<'EOF' || fail "a curve value does not read back"
import struct, sys
rows = open(sys.argv[1]).read().split()[1:]
lines = open(sys.argv[2]).read().split()
assert len(rows) == len(lines) == 6, (rows, lines)
for row, line in zip(rows, lines):
    status, flag, result, bits = line.split(",")
    assert status == "0", line
    assert struct.pack(">d", float(row.split(",")[1])).hex() == bits, (row, line)
EOF

# Rejected plans: at every p (n1 + n2 > N), inside (0, 1) only (c1 >= n1),
# and a range beyond p = 1. The line names the argument (or the plan's
# fault), the status and the flag.
expect_rejected() {
  local pattern=$1
  shift
  local code=0
  "${host[@]}" curve ZELD "$@" --csv rejected.csv --svg rejected.svg >rejected.out 2>/dev/null ||
    code=$?
  if [ "$code" -ne 1 ] || ! grep -qE "$pattern" rejected.out || [ "$(wc -l <rejected.out)" != 1 ] ||
    [ -e rejected.csv ] || [ -e rejected.svg ]; then
    fail "$* gave exit $code, \"$(cat rejected.out)\", files: $(ls rejected.* | tr '\n' ' ')"
  fi
}
expect_rejected '^missing: argument 2 \(N = 100\) .*\(status 120836, flag 1\)$' REP 100 1 4 4 50 100
expect_rejected '^missing: c1 .* n1 .*\(status 120833, flag -1\)$' NOREP 1000 5 7 8 5 10
expect_rejected '^missing: argument 8 \(p = 1\.[0-9]+\) is above 1 .*\(status 120836, flag 7\)$' "${plan[@]}" --to 1.5

# All files or none: a file that cannot be written leaves the other
# unwritten, an existing file unchanged, and no temporary file behind.
mkdir -p all_or_none && cd all_or_none
echo old >kept.csv
code=0
"${host[@]}" curve ZELD "${plan[@]}" --csv kept.csv --svg /nonexistent/x.svg >/dev/null 2>err ||
  code=$?
[ "$code" = 3 ] && [ "$(cat kept.csv)" = old ] && [ "$(ls -A | sort | tr '\n' ' ')" = "err kept.csv " ] ||
  fail "--svg in a missing directory: exit $code, files $(ls -A | tr '\n' ' ')"
code=0
"${host[@]}" curve ZELD "${plan[@]}" --csv new.csv --svg /nonexistent/x.svg >/dev/null 2>err ||
  code=$?
[ "$code" = 3 ] && [ ! -e new.csv ] || fail "--svg in a missing directory left new.csv (exit $code)"
# A write that fails part way (the file size limit, its signal ignored).
code=0
(trap '' XFSZ; ulimit -f 4; "${host[@]}" curve ZELD "${plan[@]}" --csv big.csv --svg big.svg) \
  >/dev/null 2>err || code=$?
[ "$code" = 3 ] && [ "$(ls -A | sort | tr '\n' ' ')" = "err kept.csv " ] ||
  fail "a write cut short: exit $code, files $(ls -A | tr '\n' ' ')"
cd ..

# Option errors: exit status 2 with a message, nothing on standard output, no file.
option_cases=(
  "--points 0" "--points 1" "--points 1000001" "--points abc" "--points 2.5" "--points"
  "--to inf" "--to nan" "--from -inf" "--from" "--from 0.5 --to 0.2" "--csv" "--bogus 1"
  "--points 10 --svg"
)
for options in "${option_cases[@]}"; do
  code=0
  # shellcheck disable=SC2086  # the options split into words
  "${host[@]}" curve ZELD "${plan[@]}" $options --csv opt.csv >opt.out 2>opt.err || code=$?
  if [ "$code" != 2 ] || [ -s opt.out ] || [ ! -s opt.err ] || [ -e opt.csv ]; then
    fail "$options: exit $code, output \"$(cat opt.out)\", message \"$(head -1 opt.err)\""
  fi
done

# Each limit of the options at its boundary and one step either side (the
# next double, or the next whole number): exit status 2 beyond it, 0
# within; the largest finite --to is a grid beyond p = 1, whose evaluations
# the module rejects (exit 1).
limits=(
  "--points 1|2" "--points 2|0" "--points 3|0" "--points 999999|0" "--points 1000000|0"
  "--points 1000001|2" "--from 0 --to 1.7976931348623157e308 --points 2|1" "--to inf|2"
  "--from 0.29999999999999999 --to 0.3|2" "--from 0.29999999999999993 --to 0.3|0"
  "--from 0.30000000000000004 --to 0.3|2"
)
for c in "${limits[@]}"; do
  code=0
  # shellcheck disable=SC2086  # the options split into words
  "${host[@]}" curve ZELD "${plan[@]}" ${c%|*} >limit.out 2>limit.err || code=$?
  [ "$code" = "${c#*|}" ] || fail "${c%|*}: exit $code, \"$(head -1 limit.err)\""
done

# Writing standard output fails: exit status 3.
code=0
"${host[@]}" curve ZELD "${plan[@]}" >/dev/full 2>/dev/null || code=$?
[ "$code" = 3 ] || fail "standard output on a full device: exit $code"

# Progress: on a terminal (script(1) gives one) once the curve has run for
# QEXHOST_PROGRESS_AFTER seconds, and never when standard error is a file.
QEXHOST_PROGRESS_AFTER=0 script -qec "$(printf '%q ' "${host[@]}") curve ZELD ${plan[*]}" \
  /dev/null >tty.out </dev/null
grep -q 'evaluations' tty.out || fail "no progress on a terminal: $(head -c 200 tty.out)"
grep -q '^AOQL ' <(tr '\r' '\n' <tty.out) || fail "no AOQL line on a terminal"
QEXHOST_PROGRESS_AFTER=0 "${host[@]}" curve ZELD "${plan[@]}" >/dev/null 2>progress.err
[ ! -s progress.err ] || fail "progress written to a file: $(head -c 200 progress.err)"

[ "$status" = 0 ] && echo "curve: $(cat native.out), identical natively and under Wine"
exit $status
