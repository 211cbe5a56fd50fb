#!/usr/bin/env bash
# The whole ZELD case set (the reference plans and the hand-written edge
# cases) through qexhost batch with vorlanx.so and through qexhost.exe batch
# with vorlanx.dll under Wine: one output line per case, identical bit for bit.
set -euo pipefail
source "$(dirname "$0")/wine.bash"
wine_prepare

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One header line first (the batch skips it there only), then the cases
# without the tables' comment and header lines.
{
  echo "option,N,c1,r1,c2,n1,n2,p"
  cut -d, -f1-8 "$SOURCE_DIR/tests/data/zeld_plans.csv" | grep -v -E '^(#|option,)'
  grep -v -E '^(#|option,)' "$SOURCE_DIR/tests/data/zeld_edge_cases.csv"
} >"$work/cases.csv"
cases=$(($(wc -l <"$work/cases.csv") - 1))

"$NATIVE_DIR/qexhost" --module "$NATIVE_DIR/vorlanx.so" batch <"$work/cases.csv" >"$work/native.out"
module=$(winepath -w "$WINDOWS_DIR/vorlanx.dll" 2>/dev/null)
wine_run "$WINDOWS_DIR/qexhost.exe" --module "$module" batch <"$work/cases.csv" >"$work/wine.out"

lines=$(wc -l <"$work/native.out")
if [ "$lines" -ne "$cases" ]; then
  echo "zeld_batch: $cases cases in, $lines lines out" >&2
  exit 1
fi
if ! cmp -s "$work/native.out" "$work/wine.out"; then
  echo "zeld_batch: native and Wine results differ (native <, Wine >):" >&2
  diff "$work/native.out" "$work/wine.out" | head -20 >&2
  exit 1
fi
# Both worked examples of the first lines, to the digits the plan gives.
grep -q '^0,-1,0.016532973693659' "$work/native.out"
echo "zeld_batch: $cases cases, identical natively and under Wine"
