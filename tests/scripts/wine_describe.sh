#!/usr/bin/env bash
# qexhost.exe under Wine describes vorlanx.dll exactly as the native qexhost
# describes vorlanx.so.
set -euo pipefail
source "$(dirname "$0")/wine.bash"
wine_prepare

native=$("$NATIVE_DIR/qexhost" --module "$NATIVE_DIR/vorlanx.so" describe)
grep -q '^function ZELD: 8 arguments:' <<<"$native" || {
  echo "wine_describe: native describe lists no ZELD:" >&2
  echo "$native" >&2
  exit 1
}
module=$(winepath -w "$WINDOWS_DIR/vorlanx.dll" 2>/dev/null)
windows=$(wine_run "$WINDOWS_DIR/qexhost.exe" --module "$module" describe)
if [ "$native" != "$windows" ]; then
  echo "wine_describe: the outputs differ (native <, Wine >):" >&2
  diff <(echo "$native") <(echo "$windows") >&2 || true
  exit 1
fi
