#!/usr/bin/env bash
# qexhost batch as a data tool. A table of careful and hostile inputs, each
# checked for its exit status, for one output line per record in order (E an
# evaluated record, U the unparsable form) and for the line numbers that
# standard error names; a sample of the table under Wine gives the same
# bytes and statuses. Then: CRLF records give the bytes that LF records
# give; the edge cases' output byte for byte; every printed result reads
# back to its bit column; lines come out while the input is still open; a
# 2.2 GB line in bounded memory; failed reads and writes.
set -euo pipefail
source "$(dirname "$0")/preamble.bash"
source "$(dirname "$0")/wine.bash"

host=("$NATIVE_DIR/qexhost" --module "$NATIVE_DIR/vorlanx.so")

# E: status,flag,result,16 hex digits; U: the unparsable form.
classify() {
  awk -F, '{ if ($0 == "unparsable,,,") printf "U";
             else if (NF == 4 && $1 ~ /^-?[0-9]+$/ && $2 ~ /^-?[0-9]+$/ &&
                      $4 ~ /^[0-9a-f]+$/ && length($4) == 16) printf "E";
             else printf "?" }'
}
# The line numbers that standard error names, blank-separated.
error_lines() {
  sed -n 's/^qexhost: line \([0-9]*\): .*/\1/p' | tr '\n' ' ' | sed 's/ $//'
}

h='option,N,c1,r1,c2,n1,n2,p'
r='REP,1000,1,4,4,50,100,0.02'
bom='\xef\xbb\xbf'
# name | input (printf %b) | output lines | exit status | lines named on standard error
cases=(
  "empty input|||0|"
  "the header alone|$h\n||0|"
  "a record without a header|$r\n|E|0|"
  "no final line break|$h\n$r|E|0|"
  "CRLF|$h\r\n$r\r\n$r\r\n|EE|0|"
  "a byte order mark and CRLF|$bom$h\r\n$r\r\n|E|0|"
  "a quoted option with a comma|\"R,EP\",1000,1,4,4,50,100,0.02\n|E|0|"
  "an option beginning with #|#REP,1000,1,4,4,50,100,0.02\n|E|0|"
  "a first option beginning with option|optionX,1000,1,4,4,50,100,0.02\n|E|0|"
  "a blank line|$h\n$r\n\n$r\n|EUE|1|3"
  "a blank CRLF line|$r\r\n\r\n$r\r\n|EUE|1|2"
  "a lone line break|\n|U|1|1"
  "seven and nine fields|REP,1000,1,4,4,50,100\n$r,1\n$r\n|UUE|1|1 2"
  "a field that is not a number|REP,1000,x,4,4,50,100,0.02\n|U|1|1"
  "numbers that strtod reads in part|$r""x\nREP,12abc,1,4,4,50,100,0.02\nREP,1e,1,4,4,50,100,0.02\n|UUU|1|1 2 3"
  "an empty number|REP,1000,,4,4,50,100,0.02\n|U|1|1"
  "a blank after a number|$r \n|U|1|1"
  "a zero byte in a number|REP,10\x000,1,4,4,50,100,0.02\n$r\n|UE|1|1"
  "text after a closing quote|\"REP\"x,1000,1,4,4,50,100,0.02\n$r\n|UE|1|1"
  "an unterminated quote|$r\n\"REP,1000\n$r\n$r\n|EU|1|2"
  "a quoted line break before an error|\"R\nEP\",1000,1,4,4,50,100,0.02\n$r\nbad\n$r\n|EEUE|1|4"
  "CR alone ends no record|$r\r$r\r|U|1|1"
  "the header on a later line|$r\n$h\n|EU|1|2"
  "the header twice|$h\n$h\n$r\n|UE|1|2"
  "a quoted header|\"option\",N,c1,r1,c2,n1,n2,p\n$r\n|UE|1|1"
  "a header in other case|Option,N,c1,r1,c2,n1,n2,p\n$r\n|UE|1|1"
  "a header with a trailing blank|$h \n$r\n|UE|1|1"
  "a comment line|# plans\n$r\n|UE|1|1"
)
# The cases that also run under Wine.
wine_sample=("CRLF" "a byte order mark and CRLF" "a blank line" "a zero byte in a number"
             "an unterminated quote" "a quoted line break before an error")

run_case() {  # run_case DIR NAME INPUT -> DIR/{out,err,status}
  local dir=$1 input=$3
  mkdir -p "$dir"
  printf '%b' "$input" >"$dir/in"
  local code=0
  "${host[@]}" batch <"$dir/in" >"$dir/out" 2>"$dir/err" || code=$?
  echo "$code" >"$dir/status"
}

i=0
for c in "${cases[@]}"; do
  IFS='|' read -r name input lines code errors <<<"$c"
  dir=$work/case$((i++))
  run_case "$dir" "$name" "$input"
  seen_lines=$(classify <"$dir/out")
  seen_code=$(cat "$dir/status")
  seen_errors=$(error_lines <"$dir/err")
  if [ "$seen_lines" != "$lines" ] || [ "$seen_code" != "$code" ] || [ "$seen_errors" != "$errors" ]; then
    fail "$name: lines '$seen_lines' (expected '$lines'), exit $seen_code (expected $code)," \
      "errors on lines '$seen_errors' (expected '$errors'); standard error: $(head -c 300 "$dir/err")"
  fi
  if [ "$(grep -c '^qexhost: line ' "$dir/err" || true)" != "$(tr -cd U <<<"$seen_lines" | wc -c)" ]; then
    fail "$name: not one message per unparsable record"
  fi
done

# CRLF records are the records that LF gives.
printf '%s\r\n%s\r\n' "$r" "NOREP,500,2,5,6,32,64,0.05" | "${host[@]}" batch >"$work/crlf.out" ||
  fail "CRLF records: exit $?"
printf '%s\n%s\n' "$r" "NOREP,500,2,5,6,32,64,0.05" | "${host[@]}" batch >"$work/lf.out"
cmp -s "$work/crlf.out" "$work/lf.out" || fail "CRLF records give other lines than LF records"

# The edge cases, byte for byte (the values themselves are checked against
# mpmath by the function tests; this pins the output's form).
expected=$SOURCE_DIR/tests/data/zeld_edge_cases_batch.csv
grep -v '^#' "$SOURCE_DIR/tests/data/zeld_edge_cases.csv" | "${host[@]}" batch >"$work/edge.out" ||
  fail "the edge cases: exit $?"
if ! cmp -s <(grep -v '^#' "$expected") "$work/edge.out"; then
  fail "the edge cases' output differs from $expected (expected <, seen >):"
  diff <(grep -v '^#' "$expected") "$work/edge.out" | head -10 >&2 || true
fi

# Every result reads back to its bits, on the reference plans and the edge
# cases: 17 significant digits, bits zero-padded to 16 hex digits.
{
  echo "$h"
  cut -d, -f1-8 "$SOURCE_DIR/tests/data/zeld_plans.csv" | grep -v -E '^(#|option,)'
  grep -v -E '^(#|option,)' "$SOURCE_DIR/tests/data/zeld_edge_cases.csv"
} | "${host[@]}" batch >"$work/all.out" || fail "the plans and edge cases: exit $?"
/usr/bin/python3 - "$work/all.out" <<'EOF' || fail "a result does not read back to its bits"
import re, struct, sys
bad = 0
for number, line in enumerate(open(sys.argv[1]), 1):
    status, flag, result, bits = line.rstrip("\n").split(",")
    if not re.fullmatch(r"[0-9a-f]{16}", bits):
        print("line %d: bits %r" % (number, bits)); bad += 1; continue
    if status != "0":
        if result != "": print("line %d: a result with status %s" % (number, status)); bad += 1
        continue
    if struct.pack(">d", float(result)).hex() != bits:
        print("line %d: %s does not read back as %s" % (number, result, bits)); bad += 1
sys.exit(1 if bad else 0)
EOF

# Streaming: each line comes out while the input is still open, the
# unparsable form included.
coproc batch_process { "${host[@]}" batch 2>/dev/null; }
for record in "$r" "bad" "NOREP,500,2,5,6,32,64,0.05"; do
  echo "$record" >&"${batch_process[1]}"
  line=""
  if ! read -r -t 60 line <&"${batch_process[0]}"; then
    fail "no line for \"$record\" while the input stays open"
    break
  fi
done
batch_pid=$batch_process_PID
eval "exec ${batch_process[1]}>&-"
code=0
wait "$batch_pid" || code=$?
[ "$code" = 1 ] || fail "streaming: exit $code after the input closed, not 1 (one record unparsable)"

# A single 2.2 GB line, in 100 MB of address space: one unparsable line and
# the next record still evaluated.
code=0
{ head -c 2200000000 /dev/zero; printf '\n%s\n' "$r"; } |
  (ulimit -v 100000; "${host[@]}" batch) >"$work/huge.out" 2>"$work/huge.err" || code=$?
[ "$code" = 1 ] && [ "$(classify <"$work/huge.out")" = UE ] &&
  [ "$(error_lines <"$work/huge.err")" = 1 ] ||
  fail "a 2.2 GB line: exit $code, lines '$(classify <"$work/huge.out")', $(head -c 200 "$work/huge.err")"

# Reading and writing failures: exit status 3, with a message.
code=0
"${host[@]}" batch <"$work" >/dev/null 2>"$work/dir.err" || code=$?
[ "$code" = 3 ] && [ -s "$work/dir.err" ] || fail "a directory as standard input: exit $code"
code=0
printf '%s\n' "$r" | "${host[@]}" batch >/dev/full 2>"$work/full.err" || code=$?
[ "$code" = 3 ] && [ "$(wc -l <"$work/full.err")" = 1 ] ||
  fail "standard output on a full device: exit $code, $(wc -l <"$work/full.err") lines on standard error"

# The sample under Wine: the same bytes and the same exit status.
wine_prepare
module=$(winepath -w "$WINDOWS_DIR/vorlanx.dll" 2>/dev/null)
i=0
for c in "${cases[@]}"; do
  IFS='|' read -r name input lines code errors <<<"$c"
  dir=$work/case$((i++))
  for sampled in "${wine_sample[@]}"; do
    [ "$sampled" = "$name" ] || continue
    wine_code=0
    timeout "$wine_timeout" wine "$WINDOWS_DIR/qexhost.exe" --module "$module" batch \
      <"$dir/in" >"$dir/wine.out" 2>/dev/null || wine_code=$?
    if ! cmp -s "$dir/out" "$dir/wine.out" || [ "$wine_code" != "$(cat "$dir/status")" ]; then
      fail "$name under Wine: exit $wine_code (native $(cat "$dir/status")), output:" \
        "$(head -c 200 "$dir/wine.out" | od -c | head -3)"
    fi
  done
done

[ "$status" = 0 ] && echo "batch: ${#cases[@]} inputs, CRLF, the edge cases, read-back," \
  "streaming, a 2.2 GB line, I/O failures; ${#wine_sample[@]} under Wine"
exit $status
