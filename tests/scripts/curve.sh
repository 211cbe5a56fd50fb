#!/usr/bin/env bash
# qexhost curve: the first worked example's plan natively and under Wine
# (the same AOQL line, CSV and SVG bit for bit); the CSV's shape; the SVG
# parsed as XML, with one curve, the AOQL marked and the plan in the title;
# rejected plans exit 1 with what call prints and leave no file.
set -euo pipefail
source "$(dirname "$0")/wine.bash"
wine_prepare

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
plan=(REP 1000 1 4 4 50 100)

"$NATIVE_DIR/qexhost" --module "$NATIVE_DIR/vorlanx.so" curve ZELD "${plan[@]}" \
  --csv native.csv --svg native.svg >native.out
grep -qE '^AOQL 0\.0192053677818556[0-9]* at p 0\.03094446[0-9]*$' native.out

module=$(winepath -w "$WINDOWS_DIR/vorlanx.dll" 2>/dev/null)
wine_run "$WINDOWS_DIR/qexhost.exe" --module "$module" curve ZELD "${plan[@]}" \
  --csv wine.csv --svg wine.svg >wine.out
for kind in out csv svg; do
  if ! cmp -s "native.$kind" "wine.$kind"; then
    echo "curve: native and Wine $kind differ (native <, Wine >):" >&2
    diff "native.$kind" "wine.$kind" | head -10 >&2
    exit 1
  fi
done

/usr/bin/python3 - native.csv native.svg native.out <<'EOF'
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

# Rejected plans: at every p (n1 + n2 > N), inside (0, 1) only (c1 >= n1),
# and a range beyond p = 1.
expect_rejected() {
  local expected=$1
  shift
  local status=0
  "$NATIVE_DIR/qexhost" --module "$NATIVE_DIR/vorlanx.so" curve ZELD "$@" \
    --csv rejected.csv --svg rejected.svg >rejected.out 2>/dev/null || status=$?
  if [ "$status" -ne 1 ] || [ "$(cat rejected.out)" != "$expected" ] ||
     [ -e rejected.csv ] || [ -e rejected.svg ]; then
    echo "curve: $* gave exit $status, \"$(cat rejected.out)\", files: $(ls rejected.* | tr '\n' ' ')" >&2
    exit 1
  fi
}
expect_rejected "missing status=120836 flag=1" REP 100 1 4 4 50 100
expect_rejected "missing status=120833 flag=-1" NOREP 1000 5 7 8 5 10
expect_rejected "missing status=120836 flag=7" "${plan[@]}" --to 1.5
echo "curve: $(cat native.out), identical natively and under Wine"
