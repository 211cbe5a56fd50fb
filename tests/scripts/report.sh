#!/usr/bin/env bash
# qexhost report: the first worked example's summary line by line, natively
# and under Wine (the summary, CSV and SVG bit for bit); the CSV's columns,
# its default grid that of curve (REP) and its AOQ columns those of batch
# (ZELD) bit for bit; --p in the order given; a single plan; a plan that
# ZELD refuses, evaluated with a note; bad plans and options exit 2 naming
# the argument and the rule; files written all or none.
set -euo pipefail
source "$(dirname "$0")/preamble.bash"
source "$(dirname "$0")/wine.bash"
wine_prepare

cd "$work"
plan=(1000 1 4 4 50 100)
host=("$NATIVE_DIR/qexhost")

"${host[@]}" report "${plan[@]}" --process-average 0.02 --csv native.csv --svg native.svg >native.out
cat >expected.out <<'END'
plan: double sampling in lots of N = 1000: inspect n1 = 50 items; accept with at most c1 = 1 defectives, reject with r1 = 4 or more; otherwise inspect n2 = 100 more and accept with at most c2 = 4 defectives in both
risk points, the p at which Pa is:
  Pa 0.95 (producer's quality level): p = 0.0153283160733
  Pa 0.5 (indifference quality): p = 0.0389851330325
  Pa 0.1 (consumer's quality, LTPD): p = 0.0763222010503
AOQL REP:   0.0192053677819 at p = 0.0309444691281
AOQL NOREP: 0.0192455829812 at p = 0.0309771462374
largest ASN: 98.1185342534 at p = 0.0490419184791
at the process average p = 0.02: Pa 0.885966523808, ASN 74.647052484 (curtailed 71.0465868217), ATI 173.351315317, AOQ REP 0.0165329736937, NOREP 0.0165546503444
END
cmp -s expected.out native.out || { fail "the summary differs (expected <, got >):"; diff expected.out native.out >&2 || true; }

wine_run "$WINDOWS_DIR/qexhost.exe" report "${plan[@]}" --process-average 0.02 \
  --csv wine.csv --svg wine.svg >wine.out
for kind in out csv svg; do
  cmp -s "native.$kind" "wine.$kind" || fail "native and Wine $kind differ"
done

# The default grid is curve's for REP, and the AOQ columns are ZELD's bits.
"${host[@]}" curve ZELD REP "${plan[@]}" --csv curve.csv >/dev/null
cut -d, -f1 native.csv | tail -n +2 >report_p
cut -d, -f1 curve.csv | tail -n +2 >curve_p
cmp -s report_p curve_p || fail "the default grid is not curve's"
for option in REP NOREP; do
  column=$([ "$option" = REP ] && echo 8 || echo 9)
  sed "s/^/$option,$(IFS=,; echo "${plan[*]}"),/" report_p | "${host[@]}" batch | cut -d, -f4 >zeld_bits
  tail -n +2 native.csv | cut -d, -f"$column" | /usr/bin/python3 -c '
import struct, sys
for line in sys.stdin:
    print(struct.pack(">d", float(line)).hex())' >report_bits
  cmp -s zeld_bits report_bits || fail "the $option AOQ column differs from ZELD's bits"
done

/usr/bin/python3 - native.csv native.svg <<'PY' || fail "the CSV or the SVG"
import csv, sys
import xml.etree.ElementTree as ElementTree
rows = list(csv.reader(open(sys.argv[1], newline="")))
assert rows[0] == ["p", "pa1", "pa2", "pa", "asn", "asn_curtailed", "ati", "aoq_rep",
                   "aoq_norep"], rows[0]
assert len(rows) == 202, len(rows)
for row in rows[1:]:
    p, pa1, pa2, pa, asn, asnc, ati, rep, norep = map(float, row)
    assert abs(pa1 + pa2 - pa) <= 1e-15 and 50 <= asnc <= asn <= 150 and 50 <= ati <= 1000, row
    assert rep <= norep <= p, row
svg = "{http://www.w3.org/2000/svg}"
root = ElementTree.parse(sys.argv[2]).getroot()
curves = [e for e in root.iter(svg + "polyline") if e.get("class") == "curve"]
assert len(curves) == 6 and all(len(c.get("points").split()) == 201 for c in curves), len(curves)
texts = ["".join(e.itertext()) for e in root.iter(svg + "text")]
for label in ("Operating characteristic (OC)", "Average sample number (ASN)",
              "Average outgoing quality (AOQ)", "Average total inspection (ATI)",
              "incoming fraction defective p", "N = 1000", "curtailed on rejection"):
    assert label in texts, label
assert sum(e.get("class") == "mark" for e in root.iter(svg + "circle")) == 6, "marks"
PY

# --p: exactly those p, in that order; --pa adds risk points.
"${host[@]}" report "${plan[@]}" --p 0.05,0,0.02,1 --pa 0.99,0.01 --csv given.csv >given.out
[ "$(cut -d, -f1 given.csv | tr '\n' ' ')" = "p 0.050000000000000003 0 0.02 1 " ] ||
  fail "--p order: $(cut -d, -f1 given.csv | tr '\n' ' ')"
grep -q '^  Pa 0.99: p = ' given.out && grep -q '^  Pa 0.01: p = ' given.out ||
  fail "--pa: $(cat given.out)"

# A single plan; a plan that ZELD refuses (c1 >= n1), evaluated by the
# definitions with a note; one that accepts every lot.
"${host[@]}" report 1000 50 1 --csv single.csv >single.out
grep -q '^plan: single sampling in lots of N = 1000: inspect n = 50 items' single.out &&
  grep -q '^ASN: 50 at every p$' single.out && [ "$(cut -d, -f3 single.csv | sort -u)" = "$(printf '0\npa2')" ] ||
  fail "single plan: $(cat single.out)"
"${host[@]}" report 1000 1 6 3 50 100 >refused.out
grep -q '^ZELD gives no value for this plan: r1 - 1 = 5 is above c2 = 3, ' refused.out ||
  fail "refused plan: $(cat refused.out)"
"${host[@]}" report 100 5 8 6 5 10 >every.out
grep -q '^  Pa 0.95 (producer.s quality level): none, every lot is accepted$' every.out ||
  fail "every lot accepted: $(cat every.out)"

# Bad plans and options: exit 2, nothing on standard output, the message
# naming the argument and the rule.
bad() {
  local message=$1
  shift
  local code=0
  "${host[@]}" report "$@" --csv bad.csv >bad.out 2>bad.err || code=$?
  if [ "$code" != 2 ] || [ -s bad.out ] || [ -e bad.csv ] || ! grep -qF "qexhost: $message" bad.err; then
    fail "$*: exit $code, \"$(head -1 bad.err)\""
  fi
}
bad 'argument 1 (N = 100) is below n1 + n2 = 150' 100 1 4 4 50 100
bad 'argument 3 (r1 = 2) is not above c1 + 1 = 2' 1000 1 2 4 50 100
bad 'argument 4 (c2 = 0) is below c1 = 1' 1000 1 4 0 50 100
bad 'argument 5 (n1 = 0) is below 1' 1000 1 4 4 0 100
bad 'argument 6 (n2 = 0) is below 1' 1000 1 4 4 50 0
bad 'argument 2 (c1 = 1.5) is not a whole number' 1000 1.5 4 4 50 100
bad 'argument 2 (c1 = -1) is negative' 1000 -1 4 4 50 100
bad 'argument 1 (N = inf) is not a finite number' inf 1 4 4 50 100
bad 'argument 1 (N = 10) is below n = 50' 10 50 1
bad 'argument 2 (n = 0) is below 1' 10 0 1
bad 'argument 3 (c) is not a number: "x"' 10 5 x
bad 'report takes N c1 r1 c2 n1 n2' 1000 1 4 4 50
bad '--process-average takes a number from 0 to 1, not "1.5"' "${plan[@]}" --process-average 1.5
bad '--pa takes numbers between 0 and 1, comma-separated, not "0.5,1"' "${plan[@]}" --pa 0.5,1
bad '--p takes numbers from 0 to 1, comma-separated, not "0.1,,0.2"' "${plan[@]}" --p 0.1,,0.2
bad '--p gives the table' "${plan[@]}" --p 0.1 --points 5
bad '--from (0.5) must be below --to (0.2)' "${plan[@]}" --from 0.5 --to 0.2

# Each limit of the plan and the options at its boundary and one step
# either side (the next double, or the next whole number): exit status 2
# beyond it, 0 within (--from alone below 1 for a plan whose table ends at
# p = 1, every lot being accepted; at 1 refused by that check itself).
limits=(
  "1000 50 -0|0" "1000 50 -4.9406564584124654e-324|2" "1000 50 4.9406564584124654e-324|2"
  "1000 50 1.7976931348623157e308|0" "1000 50 inf|2"
  "1000 50 1.9999999999999998|2" "1000 50 2|0" "1000 50 2.0000000000000004|2"
  "1000 999 1|0" "1000 1000 1|0" "1000 1001 1|2" "1000 0 1|2" "1000 1 1|0" "1000 2 1|0"
  "1000 1 4 4 50 100 --points 1|2" "1000 1 4 4 50 100 --points 2|0"
  "1000 1 4 4 50 100 --points 3|0" "1000 1 4 4 50 100 --points 999999|0"
  "1000 1 4 4 50 100 --points 1000000|0" "1000 1 4 4 50 100 --points 1000001|2"
  "1000 1 4 4 50 100 --process-average -4.9406564584124654e-324|2"
  "1000 1 4 4 50 100 --process-average 0|0"
  "1000 1 4 4 50 100 --process-average 4.9406564584124654e-324|0"
  "1000 1 4 4 50 100 --process-average 0.99999999999999989|0"
  "1000 1 4 4 50 100 --process-average 1|0"
  "1000 1 4 4 50 100 --process-average 1.0000000000000002|2"
  "1000 1 4 4 50 100 --pa -4.9406564584124654e-324|2" "1000 1 4 4 50 100 --pa 0|2"
  "1000 1 4 4 50 100 --pa 4.9406564584124654e-324|0" "1000 1 4 4 50 100 --pa 0.99999999999999989|0"
  "1000 1 4 4 50 100 --pa 1|2" "1000 1 4 4 50 100 --pa 1.0000000000000002|2"
  "1000 1 4 4 50 100 --p -4.9406564584124654e-324|2" "1000 1 4 4 50 100 --p 0|0"
  "1000 1 4 4 50 100 --p 1|0" "1000 1 4 4 50 100 --p 1.0000000000000002|2"
  "1000 1 4 4 50 100 --from 0.29999999999999999 --to 0.3 --points 2|2"
  "1000 1 4 4 50 100 --from 0.29999999999999993 --to 0.3 --points 2|0"
  "1000 1 4 4 50 100 --from 0.30000000000000004 --to 0.3 --points 2|2"
  "100 5 8 6 5 10 --from 0.99999999999999989 --points 2|0"
  "100 5 8 6 5 10 --from 1 --points 2|2|--from (1) must be below 1"
  "100 5 8 6 5 10 --from 1.0000000000000002 --points 2|2"
)
for c in "${limits[@]}"; do
  IFS='|' read -r arguments expected message <<<"$c"
  code=0
  # shellcheck disable=SC2086  # the arguments split into words
  "${host[@]}" report $arguments >limit.out 2>limit.err || code=$?
  if [ "$code" != "$expected" ] || { [ -n "$message" ] && ! grep -qF -- "$message" limit.err; }; then
    fail "report $arguments: exit $code, \"$(head -1 limit.err)\""
  fi
done

# All files or none.
echo old >kept.csv
code=0
"${host[@]}" report "${plan[@]}" --csv kept.csv --svg /nonexistent/x.svg >/dev/null 2>err || code=$?
[ "$code" = 3 ] && [ "$(cat kept.csv)" = old ] || fail "--svg in a missing directory: exit $code"
code=0
"${host[@]}" report "${plan[@]}" --csv new.csv --svg /nonexistent/x.svg >/dev/null 2>err || code=$?
[ "$code" = 3 ] && [ ! -e new.csv ] || fail "--svg in a missing directory left new.csv (exit $code)"

[ "$status" = 0 ] && echo "report: the first worked example's summary, identical natively and under Wine"
exit $status
