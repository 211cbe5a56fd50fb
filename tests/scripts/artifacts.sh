#!/usr/bin/env bash
# Both artifacts are freestanding: vorlanx.so has no NEEDED entry and no
# undefined dynamic symbol, vorlanx.dll an empty import table; each exports
# mcn_main and nothing else. The DLL carries the version resource.
set -euo pipefail
so="$NATIVE_DIR/vorlanx.so"
dll="$WINDOWS_DIR/vorlanx.dll"
status=0
fail() { echo "artifacts: $*" >&2; status=1; }
for f in "$so" "$dll"; do
  [ -f "$f" ] || { echo "artifacts: missing $f" >&2; exit 1; }
done

# ---- vorlanx.so
header=$(readelf -hW "$so")
grep -q 'Class: *ELF32' <<<"$header" || fail "$so is not ELF32"
grep -q 'Machine: *Intel 80386' <<<"$header" || fail "$so is not i386"
needed=$(readelf -dW "$so" | grep '(NEEDED)' || true)
[ -z "$needed" ] || fail "$so has NEEDED entries: $needed"
# Rows of the dynamic symbol table: Num Value Size Type Bind Vis Ndx Name.
symbols=$(readelf --dyn-syms -W "$so" | awk '$1 ~ /^[0-9]+:$/ && $8 != ""')
undefined=$(awk '$7 == "UND" {print $8}' <<<"$symbols")
[ -z "$undefined" ] || fail "$so has undefined dynamic symbols: $undefined"
defined=$(awk '$7 != "UND" {print $8}' <<<"$symbols" | sort | tr '\n' ' ')
[ "$defined" = "mcn_main " ] || fail "$so exports '$defined', not exactly mcn_main"

# ---- vorlanx.dll
pe=$(i686-w64-mingw32-objdump -p "$dll")
grep -q 'file format pei-i386' <<<"$pe" || fail "$dll is not PE32 i386"
grep -q '^architecture: i386' < <(i686-w64-mingw32-objdump -f "$dll") || fail "$dll is not i386"
imports=$(grep 'DLL Name:' <<<"$pe" || true)
[ -z "$imports" ] || fail "$dll imports: $imports"
exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next}
               on && NF == 0 {on = 0}
               on {print $NF}' <<<"$pe" | tr '\n' ' ')
[ "$exports" = "mcn_main " ] || fail "$dll exports '$exports', not exactly mcn_main"

# The version resource: each key followed by its value (UTF-16 strings in
# the order of the resource), the values from module/version.h.
version_text() {
  printf '#include "version.h"\n%s\n' "$1" |
    cpp -P -I "$SOURCE_DIR/module" - | sed 's/" *"//g; s/^ *"//; s/" *$//'
}
resource=$(strings -el "$dll")
expect_value() {
  local key=$1 value=$2
  grep -qx -- "$key" <<<"$resource" || { fail "$dll: no version key $key"; return; }
  local found
  found=$(grep -x -A1 -- "$key" <<<"$resource" | sed -n 2p)
  [ "$found" = "$value" ] || fail "$dll: $key is '$found', expected '$value'"
}
expect_value CompanyName "$(version_text VORLANX_COMPANY)"
expect_value FileDescription "$(version_text VORLANX_DESCRIPTION)"
expect_value FileVersion "$(version_text VORLANX_FILE_VERSION)"
expect_value InternalName "$(version_text VORLANX_MODULE_NAME)"
expect_value LegalCopyright OriginalFilename   # an empty value: the next key follows
expect_value OriginalFilename "$(version_text VORLANX_FILE_NAME)"
expect_value ProductName "$(version_text VORLANX_PRODUCT)"
expect_value ProductVersion "$(version_text VORLANX_FILE_VERSION)"
[ "$(version_text VORLANX_MODULE_NAME)" = vorlanx ] || fail "module name is not vorlanx"
[ "$(version_text VORLANX_FILE_NAME)" = vorlanx.dll ] || fail "file name is not vorlanx.dll"

exit $status
