#!/usr/bin/env bash
# qexhost design: the three worked examples' summaries line by line,
# natively and under Wine (summary, CSV and report files bit for bit); the
# CSV's header and rows, its first double row given straight to call,
# curve and report, whose figures are the design's; --report-csv and
# --report-svg the report's own files; the edge of the space; no plan in
# the space (exit 1, the nearest plans); bad options (exit 2, naming the
# option and its range); files all or none; progress on a terminal only;
# Ctrl-C (exit 130, no file).
set -euo pipefail
source "$(dirname "$0")/preamble.bash"
source "$(dirname "$0")/wine.bash"
wine_prepare

cd "$work"
host=("$NATIVE_DIR/qexhost")
# same_summary NAME: NAME.out against the expected text on standard input.
same_summary() {
  cat >"$1.expected"
  cmp -s "$1.expected" "$1.out" ||
    { fail "the $1 summary differs (expected <, got >):"; diff "$1.expected" "$1.out" >&2 || true; }
}

aoql=(aoql --lot 10000 --process-average 0.01 --aoql 0.02)
"${host[@]}" design "${aoql[@]}" --csv aoql.csv --report-csv report.csv --report-svg report.svg \
  >aoql.out
same_summary aoql <<'END'
design aoql: least ATI at the process average p = 0.01 with an AOQL (REP) of at most 0.02, in lots of N = 10000
space: double plans with n2 = k n1 for k = 1 and 2, 0 <= c1 < c2 <= 20, r1 = c2 + 1, n1 + n2 <= N; single plans with c <= 20, n <= N
                      double plan (N c1 r1 c2 n1 n2)      single plan (N n c)
plan                  10000 2 8 7 85 170                  10000 157 5
AOQL REP              0.0199975203255                     0.019905345368
  at p                0.0270343942999                     0.0276154827175
ATI at p = 0.01       119.080511665                       208.63974731
saving of the double plan: ATI 89.5592356445 (42.9 % of the single plan's)
search: 36676 evaluations of the measures
END

"${host[@]}" design ltpd --lot 2000 --process-average 0.005 --ltpd 0.05 >ltpd.out
same_summary ltpd <<'END'
design ltpd: least ATI at the process average p = 0.005 with Pa at most 0.1 at the LTPD p = 0.05, in lots of N = 2000
space: double plans with n2 = k n1 for k = 1 and 2, 0 <= c1 < c2 <= 20, r1 = c2 + 1, n1 + n2 <= N; single plans with c <= 20, n <= N
                      double plan (N c1 r1 c2 n1 n2)      single plan (N n c)
plan                  2000 0 4 3 52 104                   2000 105 2
Pa at PT = 0.05       0.0980155329514                     0.0991872624851
ATI at p = 0.005      88.1158646102                       135.42074029
saving of the double plan: ATI 47.3048756796 (34.9 % of the single plan's)
search: 5383 evaluations of the measures
END

"${host[@]}" design risks --p1 0.01 --alpha 0.05 --p2 0.05 --beta 0.1 --csv risks.csv >risks.out
same_summary risks <<'END'
design risks: least ASN at p1 = 0.01 with Pa at least 0.95 there and at most 0.1 at p2 = 0.05
space: double plans with n2 = k n1 for k = 1 and 2, 0 <= c1 < c2 <= 20, r1 = c2 + 1, n1 + n2 <= 2147483647; single plans with c <= 20, n <= 2147483647
                      double plan (c1 r1 c2 n1 n2)        single plan (n c)
plan                  0 4 3 69 69                         132 3
Pa at p1 = 0.01       0.951981029315                      0.955747494174
Pa at p2 = 0.05       0.0949269906537                     0.0992283044258
ASN at p1 = 0.01      103.155276929                       132
saving of the double plan: ASN 28.844723071 (21.9 % of the single plan's)
search: 5332 evaluations of the measures
END

# Under Wine, on the Windows build's threads: the same bytes.
wine_run "$WINDOWS_DIR/qexhost.exe" design "${aoql[@]}" --csv wine.csv --report-csv wine_report.csv \
  --report-svg wine_report.svg >wine.out
cmp -s aoql.out wine.out || fail "native and Wine summaries differ"
for pair in aoql.csv:wine.csv report.csv:wine_report.csv report.svg:wine_report.svg; do
  cmp -s "${pair%%:*}" "${pair##*:}" || fail "native and Wine ${pair%%:*} differ"
done

# The CSV: the header, five plans of each kind best first, a single plan's
# r1, n2 and c2 empty; without a lot N empty.
/usr/bin/python3 - aoql.csv risks.csv <<'PY' || fail "the CSV"
import csv, sys
for name, lot in ((sys.argv[1], "10000"), (sys.argv[2], "")):
    rows = list(csv.reader(open(name, newline="")))
    assert rows[0] == ["stages", "N", "n1", "c1", "r1", "n2", "c2", "objective", "constraint"], rows[0]
    assert [r[0] for r in rows[1:]] == ["2"] * 5 + ["1"] * 5, rows
    for r in rows[1:]:
        assert r[1] == lot, r
        assert (r[4:7] == ["", "", ""]) == (r[0] == "1"), r
    for kind in ("2", "1"):
        objectives = [float(r[7]) for r in rows[1:] if r[0] == kind]
        assert objectives == sorted(objectives), (name, objectives)
PY

# The first double row to call, curve and report: the report's AOQL and ATI
# are the design's, and its table's ATI at the process average (%.17g) is
# the CSV's objective.
IFS=, read -r _ lot n1 c1 r1 n2 c2 objective constraint < <(sed -n 2p aoql.csv)
plan=("$lot" "$c1" "$r1" "$c2" "$n1" "$n2")
"${host[@]}" call ZELD REP "${plan[@]}" 0.01 >call.out || fail "call on the first row: $(cat call.out)"
"${host[@]}" curve ZELD REP "${plan[@]}" >curve.out || fail "curve on the first row: $(cat curve.out)"
"${host[@]}" report "${plan[@]}" --process-average 0.01 --p 0.01 --csv row.csv >row.out ||
  fail "report on the first row: $(cat row.out)"
grep -q "^AOQL REP:   0.0199975203255 at p = 0.0270343942999$" row.out ||
  fail "the report's AOQL: $(grep AOQL row.out)"
grep -q ", ATI 119.080511665, " row.out || fail "the report's ATI: $(grep ATI row.out)"
[ "$(sed -n 2p row.csv | cut -d, -f7)" = "$objective" ] ||
  fail "the report's ATI $(sed -n 2p row.csv | cut -d, -f7), the CSV's $objective"
/usr/bin/python3 -c '
import sys
curve, constraint = float(sys.argv[1].split()[1]), float(sys.argv[2])
assert abs(curve - constraint) <= 1e-9 * constraint, (curve, constraint)' "$(cat curve.out)" \
  "$constraint" || fail "curve's AOQL $(cat curve.out), the CSV's $constraint"

# --report-csv and --report-svg: what report writes for the chosen plan.
"${host[@]}" report "${plan[@]}" --process-average 0.01 --csv own.csv --svg own.svg >/dev/null
cmp -s report.csv own.csv && cmp -s report.svg own.svg || fail "the chosen plan's report files"

# --top, the free r1, other ratios: the space line says what was searched.
"${host[@]}" design "${aoql[@]}" --top 2 --free-r1 --n2-ratio 3,1 --max-c2 9 --csv top.csv >top.out
[ "$(cut -d, -f1 top.csv | tr '\n' ' ')" = "stages 2 2 1 1 " ] || fail "--top 2: $(cat top.csv)"
grep -q '^space: double plans with n2 = k n1 for k = 3 and 1, 0 <= c1 < c2 <= 9, r1 from c1 + 2 to c2 + 1, n1 + n2 <= N; single plans with c <= 9, n <= N$' top.out ||
  fail "the space line: $(sed -n 2p top.out)"

# The edge of the space: c2 at its bound; samples that take the whole lot.
"${host[@]}" design "${aoql[@]}" --max-c2 2 >edge.out
grep -q "^the double plan's c2 = 2 is the space's bound: a larger --max-c2 may give a better plan$" edge.out &&
  grep -q "^the single plan's c = 2 is the space's bound" edge.out || fail "c2 at its bound: $(cat edge.out)"
"${host[@]}" design aoql --lot 200 --process-average 0.005 --aoql 0.00185 >whole.out
grep -q "^the double plan's samples n1 + n2 = 200 take the whole lot: other ratios (--n2-ratio) or --free-r1 may give a better plan$" whole.out ||
  fail "samples that take the lot: $(cat whole.out)"

# No plan in the space: exit 1, the reason and the nearest plan of each kind,
# no file.
code=0
"${host[@]}" design ltpd --lot 200 --process-average 0.01 --ltpd 0.004 --csv none.csv >none.out || code=$?
[ "$code" = 1 ] && [ ! -e none.csv ] || fail "no plan: exit $code"
same_summary none <<'END'
design ltpd: least ATI at the process average p = 0.01 with Pa at most 0.1 at the LTPD p = 0.004, in lots of N = 200
space: double plans with n2 = k n1 for k = 1 and 2, 0 <= c1 < c2 <= 20, r1 = c2 + 1, n1 + n2 <= N; single plans with c <= 20, n <= N
no double plan in the space has Pa at most 0.1 at p = 0.004: the least is 0.849946704919 (N c1 r1 c2 n1 n2 = 200 0 2 1 100 100)
no single plan in the space has Pa at most 0.1 at p = 0.004: the least is 0.448608692781 (N n c = 200 200 0)
search: 441 evaluations of the measures
END
code=0
"${host[@]}" design risks --p1 0.05 --alpha 0.05 --p2 0.06 --beta 0.1 >close.out || code=$?
[ "$code" = 1 ] && grep -q '^no double plan in the space has Pa at most 0.1 at p2 = 0.06 with Pa at least 0.95 at p1 = 0.05: the least is ' close.out ||
  fail "risks too close: exit $code, $(cat close.out)"

# Bad options: exit 2, nothing on standard output, no file, the message
# naming the option and what it takes.
bad() {
  local message=$1
  shift
  local code=0
  "${host[@]}" design "$1" --csv bad.csv "${@:2}" >bad.out 2>bad.err || code=$?
  if [ "$code" != 2 ] || [ -s bad.out ] || [ -e bad.csv ] || ! grep -qF "qexhost: $message" bad.err; then
    fail "$*: exit $code, \"$(head -1 bad.err)\""
  fi
}
bad 'design takes aoql, ltpd or risks, then options' aoqls --lot 100
bad 'design aoql needs --process-average and --aoql' aoql --lot 100
bad 'design risks needs --p1, --alpha, --p2 and --beta' risks --lot 100
bad '--lot takes a whole number from 2 to 2147483647, not "1"' "${aoql[@]}" --lot 1
bad '--lot takes a whole number from 2 to 2147483647, not "99.5"' "${aoql[@]}" --lot 99.5
bad '--process-average takes a number strictly between 0 and 1, not "0"' "${aoql[@]}" --process-average 0
bad '--aoql takes a number above 0, not "-0.1"' "${aoql[@]}" --aoql -0.1
bad '--option takes REP or NOREP, not "rep"' "${aoql[@]}" --option rep
bad '--ltpd takes a number strictly between 0 and 1, not "1"' ltpd --lot 100 --process-average 0.01 --ltpd 1
bad '--consumer-risk takes a number strictly between 0 and 1, not "nan"' ltpd --lot 100 --process-average 0.01 --ltpd 0.1 --consumer-risk nan
bad '--alpha takes a number strictly between 0 and 1, not "1.5"' risks --p1 0.01 --alpha 1.5 --p2 0.05 --beta 0.1
bad '--p1 (0.05) must be below --p2 (0.05)' risks --p1 0.05 --alpha 0.05 --p2 0.05 --beta 0.1
bad '--n2-ratio takes distinct whole numbers from 1 to 1000, comma-separated, not "1,0"' "${aoql[@]}" --n2-ratio 1,0
bad '--n2-ratio takes distinct whole numbers from 1 to 1000, comma-separated, not "2,2"' "${aoql[@]}" --n2-ratio 2,2
bad '--max-c2 takes a whole number from 1 to 100, not "0"' "${aoql[@]}" --max-c2 0
bad '--top takes a whole number from 1 to 1000, not "2.5"' "${aoql[@]}" --top 2.5
bad '--top needs a value: a whole number from 1 to 1000' "${aoql[@]}" --top
bad 'design ltpd has no option "--aoql"' ltpd --lot 100 --process-average 0.01 --ltpd 0.1 --aoql 0.02
bad '--report-csv and --report-svg need --lot' risks --p1 0.01 --alpha 0.05 --p2 0.05 --beta 0.1 --report-svg x.svg

# Each option's range at its boundary and one step either side (the next
# double, or the next whole number): a usage error (exit 2) beyond it, a
# design (exit 0, or 1 where no plan meets the constraint) within.
small=(aoql --lot 100 --process-average 0.01 --aoql 0.02)
limits=(
  "--lot 1|2" "--lot 2|ok" "--lot 3|ok" "--lot 2147483646|ok" "--lot 2147483647|ok"
  "--lot 2147483648|2" "--process-average -0|2" "--process-average 0|2"
  "--process-average 4.9406564584124654e-324|ok" "--process-average 0.99999999999999989|ok"
  "--process-average 1|2" "--aoql 0|2" "--aoql 4.9406564584124654e-324|ok"
  "--aoql 1.7976931348623157e308|ok" "--aoql inf|2" "--n2-ratio 0|2" "--n2-ratio 1|ok"
  "--n2-ratio 1000|ok" "--n2-ratio 1001|2" "--max-c2 0|2" "--max-c2 1|ok" "--max-c2 100|ok"
  "--max-c2 101|2" "--top 0|2" "--top 1|ok" "--top 1000|ok" "--top 1001|2"
)
for c in "${limits[@]}"; do
  code=0
  # shellcheck disable=SC2086  # the option and its value split into words
  "${host[@]}" design "${small[@]}" ${c%|*} >limit.out 2>limit.err || code=$?
  case "${c#*|}:$code" in
    2:2 | ok:0 | ok:1) ;;
    *) fail "design ${small[*]} ${c%|*}: exit $code, \"$(head -1 limit.err)\"" ;;
  esac
done
for p1 in 0.049999999999999996 0.05 0.05000000000000001; do
  code=0
  "${host[@]}" design risks --p1 "$p1" --alpha 0.05 --p2 0.05 --beta 0.1 >limit.out 2>limit.err ||
    code=$?
  [ "$code" = "$([ "$p1" = 0.049999999999999996 ] && echo 1 || echo 2)" ] ||
    fail "design risks --p1 $p1 --p2 0.05: exit $code, \"$(head -1 limit.err)\""
done

# All files or none.
echo old >kept.csv
code=0
"${host[@]}" design "${aoql[@]}" --csv kept.csv --report-svg /nonexistent/x.svg >/dev/null 2>err || code=$?
[ "$code" = 3 ] && [ "$(cat kept.csv)" = old ] || fail "--report-svg in a missing directory: exit $code"
code=0
"${host[@]}" design "${aoql[@]}" --csv new.csv --report-csv /nonexistent/x.csv >/dev/null 2>err || code=$?
[ "$code" = 3 ] && [ ! -e new.csv ] || fail "--report-csv in a missing directory left new.csv (exit $code)"

# Progress on a terminal (script(1) gives one), none when standard error
# is a file.
QEXHOST_PROGRESS_AFTER=0 script -qec "$(printf '%q ' "${host[@]}" design "${aoql[@]}")" \
  /dev/null >tty.out </dev/null
grep -q 'plan families' tty.out || fail "no progress on a terminal: $(head -c 200 tty.out)"
grep -q '^plan ' <(tr '\r' '\n' <tty.out) || fail "no summary on a terminal"
QEXHOST_PROGRESS_AFTER=0 "${host[@]}" design "${aoql[@]}" >/dev/null 2>progress.err
[ ! -s progress.err ] || fail "progress written to a file: $(head -c 200 progress.err)"

# Ctrl-C during a search of many seconds (c2 up to 100, every r1, N =
# 10^6): exit status 130, a message, no file.
code=0
timeout --preserve-status -s INT 1 "${host[@]}" design aoql --lot 1000000 --process-average 0.01 \
  --aoql 0.02 --max-c2 100 --free-r1 --csv stopped.csv >stopped.out 2>stopped.err || code=$?
[ "$code" = 130 ] && [ ! -s stopped.out ] && [ -z "$(ls -A | grep stopped.csv || true)" ] &&
  [ "$(cat stopped.err)" = "qexhost: design stopped by Ctrl-C; no file written" ] ||
  fail "Ctrl-C: exit $code, \"$(cat stopped.err)\""

[ "$status" = 0 ] && echo "design: the worked examples' summaries, identical natively and under Wine"
exit $status
