#!/usr/bin/env bash
# qexhost call and the command line: each result reads back to the bits
# that batch prints for the same arguments (17 significant digits); a
# rejected call names the argument that the status and flag point at and
# exits 1; usage errors exit 2, --help exits 0 with the usage; writing to a
# full device exits 3.
set -euo pipefail
source "$(dirname "$0")/preamble.bash"
host=("$NATIVE_DIR/qexhost" --module "$NATIVE_DIR/vorlanx.so")

# Results: the worked examples, a result below 1e-5, p at 0.
results=(
  "REP 1000 1 4 4 50 100 0.02" "NOREP 500 2 5 6 32 64 0.05"
  "NOREP 100000 20 60 80 2000 4000 0.02" "REP 1000 1 4 4 50 100 0"
)
for arguments in "${results[@]}"; do
  # shellcheck disable=SC2086  # the arguments split into words
  printed=$("${host[@]}" call ZELD $arguments)
  bits=$(tr ' ' ',' <<<"$arguments" | "${host[@]}" batch | cut -d, -f4)
  read_back=$(/usr/bin/python3 -c 'import struct, sys; print(struct.pack(">d", float(sys.argv[1])).hex())' "$printed")
  [ "$read_back" = "$bits" ] || fail "$arguments: \"$printed\" reads back as $read_back, batch gives $bits"
done

# Rejected calls: the argument named (numbered from 1, the option first)
# is the flagged one, or the line names no argument when none is flagged.
rejected=(
  "REP 1000 1 4 4 50 100 1.5|argument 8 \(p = 1\.5\)|120836, flag 7"
  "REP 1000 1 4 4 50 100 -0.5|argument 8 \(p = -0\.5\)|120836, flag 7"
  "REPX 1000 1 4 4 50 100 0.02|argument 1 \(option = \"REPX\"\)|120836, flag 0"
  "REP 149.5 1 4 4 50 100 0.02|argument 2 \(N = 149\.5, taken as 149\)|120836, flag 1"
  "REP 1000 1 2 4 50 100 0.02|argument 4 \(r1 = 2\)|120836, flag 3"
  "REP 1000 3 5 2 50 100 0.02|argument 5 \(c2 = 2\)|120836, flag 4"
  "REP 1000 0 2 1 0 100 0.02|argument 6 \(n1 = 0\)|120836, flag 5"
  "REP 1000 0 2 1 10 0.5 0.02|argument 7 \(n2 = 0\.5, taken as 0\)|120836, flag 6"
  "REP 1000 1 inf 4 50 100 0.02|argument 4 \(r1 = inf\)|120833, flag -1"
  "NOREP 1000 5 7 8 5 10 0.5|c1 = 5 is not below n1 = 5|120833, flag -1"
  "REP 1000 1 10 4 50 100 0.02|r1 - 1 = 9 is above c2 = 4|120833, flag -1"
  "REP 1e10 0 2 2147483648 1 2147483648 0.5|a second-sample shape exceeds 2147483647|120833, flag -1"
)
for c in "${rejected[@]}"; do
  IFS='|' read -r arguments named tail <<<"$c"
  code=0
  # shellcheck disable=SC2086
  printed=$("${host[@]}" call ZELD $arguments) || code=$?
  if [ "$code" != 1 ] || ! grep -qE "^missing: $named .*\(status $tail\)$" <<<"$printed"; then
    fail "$arguments: exit $code, \"$printed\""
  fi
done

# The command line: usage errors exit 2 with a message and nothing on
# standard output.
usage_cases=(
  "" "frobnicate" "call ZELD REP 1000 1 4 4 50 100" "call ZELD REP 1000 1 4 4 50 100 0.02 1"
  "call ZELD REP 1000 x 4 4 50 100 0.02" "call NOSUCH REP 1000 1 4 4 50 100 0.02"
  "describe extra" "batch extra" "curve ZELD REP 1000"
)
for arguments in "${usage_cases[@]}"; do
  code=0
  # shellcheck disable=SC2086
  "${host[@]}" $arguments >"$work/out" 2>"$work/err" </dev/null || code=$?
  [ "$code" = 2 ] && [ ! -s "$work/out" ] && [ -s "$work/err" ] ||
    fail "\"$arguments\": exit $code, output \"$(head -c 100 "$work/out")\""
done
code=0
"$NATIVE_DIR/qexhost" --module >/dev/null 2>&1 || code=$?
[ "$code" = 2 ] || fail "--module without a path: exit $code"
for help in --help -h; do
  "$NATIVE_DIR/qexhost" "$help" >"$work/help" || fail "$help: exit $?"
  grep -q '^usage: qexhost' "$work/help" && grep -q 'exit status' "$work/help" ||
    fail "$help does not print the usage with the exit statuses"
done

# Writing standard output fails: exit status 3 for every command.
for arguments in "describe" "call ZELD REP 1000 1 4 4 50 100 0.02" "--help"; do
  code=0
  # shellcheck disable=SC2086
  if [ "$arguments" = --help ]; then
    "$NATIVE_DIR/qexhost" --help >/dev/full 2>/dev/null || code=$?
  else
    "${host[@]}" $arguments >/dev/full 2>/dev/null || code=$?
  fi
  [ "$code" = 3 ] || fail "$arguments on a full device: exit $code"
done

[ "$status" = 0 ] && echo "call: ${#results[@]} results read back, ${#rejected[@]} rejections named," \
  "${#usage_cases[@]} usage errors"
exit $status
