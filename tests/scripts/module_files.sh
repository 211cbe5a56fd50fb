#!/usr/bin/env bash
# qexhost --module with files that are not a complete module of the right
# kind (cut short at many lengths, another class, machine or file type,
# headers pointing past the end, text, a directory, a missing file, the
# other build's module): exit status 4 with a message and nothing on
# standard output, never a crash. A bare file name is the file in the
# current directory. Under Wine the same for the DLL, and a DLL whose
# import is missing is refused with the reason in words.
set -euo pipefail
source "$(dirname "$0")/preamble.bash"
source "$(dirname "$0")/wine.bash"

cd "$work"

# expect_refused NAME COMMAND...: exit 4, a message, no output.
expect_refused() {
  local name=$1
  shift
  local code=0
  "$@" describe >refused.out 2>refused.err || code=$?
  if [ "$code" != 4 ] || [ -s refused.out ] || [ ! -s refused.err ]; then
    fail "$name: exit $code, output $(head -c 80 refused.out | od -c | head -1)," \
      "message \"$(head -c 200 refused.err)\""
  fi
}
# patched SOURCE OFFSET HEX-BYTES > FILE: a copy with bytes replaced.
patched() {
  /usr/bin/python3 - "$@" <<'EOF'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
offset, replacement = int(sys.argv[2]), bytes.fromhex(sys.argv[3])
data[offset:offset + len(replacement)] = replacement
sys.stdout.buffer.write(data)
EOF
}

so=$NATIVE_DIR/vorlanx.so
size=$(stat -c %s "$so")
for length in 0 3 4 40 52 100 1000 $((size / 2)) $((size - 1)); do
  head -c "$length" "$so" >cut.so
  expect_refused "vorlanx.so cut to $length bytes" "$NATIVE_DIR/qexhost" --module ./cut.so
done
patched "$so" 4 02 >class64.so
expect_refused "a 64-bit class" "$NATIVE_DIR/qexhost" --module ./class64.so
patched "$so" 5 02 >big_endian.so
expect_refused "big-endian" "$NATIVE_DIR/qexhost" --module ./big_endian.so
patched "$so" 18 3e00 >x86_64.so
expect_refused "machine x86-64" "$NATIVE_DIR/qexhost" --module ./x86_64.so
patched "$so" 16 0200 >executable.so
expect_refused "an executable" "$NATIVE_DIR/qexhost" --module ./executable.so
patched "$so" 28 00ffffff >program_headers.so
expect_refused "program headers past the end" "$NATIVE_DIR/qexhost" --module ./program_headers.so
patched "$so" 32 00ffffff >section_headers.so
expect_refused "section headers past the end" "$NATIVE_DIR/qexhost" --module ./section_headers.so
echo "not a module" >text.so
expect_refused "a text file" "$NATIVE_DIR/qexhost" --module ./text.so
mkdir directory.so
expect_refused "a directory" "$NATIVE_DIR/qexhost" --module ./directory.so
expect_refused "a missing file" "$NATIVE_DIR/qexhost" --module ./missing.so
expect_refused "the Windows DLL" "$NATIVE_DIR/qexhost" --module "$WINDOWS_DIR/vorlanx.dll"
# A bare name is looked for here only, not on the loader's search path.
expect_refused "a bare name not here" "$NATIVE_DIR/qexhost" --module libc.so.6

mkdir here && cp "$so" here/vorlanx.so
(cd here && "$NATIVE_DIR/qexhost" --module vorlanx.so describe >describe.out) ||
  fail "a bare name in the current directory is not loaded"
grep -q '^function ZELD:' here/describe.out || fail "a bare name: no ZELD described"

# Under Wine.
wine_prepare
exe=$WINDOWS_DIR/qexhost.exe
dll=$WINDOWS_DIR/vorlanx.dll
dll_size=$(stat -c %s "$dll")
for length in 0 64 $((dll_size / 2)) $((dll_size - 1)); do
  head -c "$length" "$dll" >cut.dll
  expect_refused "vorlanx.dll cut to $length bytes, under Wine" timeout "$wine_timeout" wine "$exe" \
    --module cut.dll
done
patched "$dll" "$(($(od -An -tu4 -j60 -N4 "$dll") + 4))" 6486 >x86_64.dll
expect_refused "a DLL for x86-64, under Wine" timeout "$wine_timeout" wine "$exe" --module x86_64.dll
# Executables are not modules: qexhost.exe itself, and vorlanx.dll with
# IMAGE_FILE_DLL (0x2000) cleared in the file header's characteristics,
# which a loader would map as an executable. The check refuses them before
# the loader sees them, in its own words.
characteristics=$(($(od -An -tu4 -j60 -N4 "$dll") + 4 + 18))
patched "$dll" "$characteristics" \
  "$(printf '%04x' $(($(od -An -tu2 -j"$characteristics" -N2 "$dll") & ~0x2000)) |
    sed 's/\(..\)\(..\)/\2\1/')" >executable.dll
cp "$exe" qexhost_itself.exe
for file in executable.dll qexhost_itself.exe; do
  expect_refused "$file under Wine" timeout "$wine_timeout" wine "$exe" --module "$file"
  grep -q "^qexhost: .*$file: not a DLL"$'\r'"\?$" refused.err ||
    fail "$file under Wine: \"$(head -c 200 refused.err)\", not the check's refusal"
done
cp "$so" native.so
expect_refused "vorlanx.so under Wine" timeout "$wine_timeout" wine "$exe" --module native.so
cp "$dll" here/vorlanx.dll
(cd here && timeout "$wine_timeout" wine "$exe" --module vorlanx.dll describe >wine_describe.out) ||
  fail "a bare name in the current directory is not loaded under Wine"
grep -q '^function ZELD:' <(tr -d '\r' <here/wine_describe.out) || fail "a bare name under Wine"

# A complete DLL whose import cannot be found (ERROR_MOD_NOT_FOUND, 126):
# the loader's error in words beside its number.
echo 'int vorlanx_absent_function(void) { return 1; }' >absent.c
echo 'int vorlanx_absent_function(void); int mcn_main(void) { return vorlanx_absent_function(); }' \
  >needs.c
i686-w64-mingw32-gcc -shared -o vorlanx_absent.dll absent.c
i686-w64-mingw32-gcc -shared -o needs.dll needs.c vorlanx_absent.dll
rm vorlanx_absent.dll
expect_refused "a DLL whose import is missing, under Wine" timeout "$wine_timeout" wine "$exe" \
  --module needs.dll
grep -q '126' refused.err && grep -qE '[a-z]{4,} [a-z]{4,}' refused.err ||
  fail "the missing import is not explained: \"$(cat refused.err)\""

[ "$status" = 0 ] && echo "module_files: every damaged or foreign file refused, natively and under Wine"
exit $status
