#!/usr/bin/env bash
# The files that curve, report and design write (host/atomic_file): each
# gets the mode that a plain create under the caller's umask gives (umasks
# 022 and 077, against a file made by touch); each file's data is forced to
# the disk before the rename that puts it in place (a system-call trace:
# the temporary file's last write, then fsync or fdatasync of it, then its
# rename); and where that fails (fsync made to fail by strace's fault
# injection) the command exits 3 and no file appears, neither a target nor
# a temporary file, and a file that was there keeps its contents.
set -euo pipefail
source "$(dirname "$0")/preamble.bash"
cd "$work"

module=(--module "$NATIVE_DIR/vorlanx.so")
# Each command writes out.csv and out.svg.
commands=(
  "curve ZELD REP 1000 1 4 4 50 100 --points 21 --csv out.csv --svg out.svg"
  "report 1000 1 4 4 50 100 --points 21 --csv out.csv --svg out.svg"
  "design aoql --lot 10000 --process-average 0.01 --aoql 0.02 --csv out.csv --report-svg out.svg"
)
outputs=(out.csv out.svg)

for command in "${commands[@]}"; do
  name=${command%% *}
  # shellcheck disable=SC2206  # the command splits into words
  words=($command)
  for mask in 022 077; do
    rm -rf files && mkdir files
    (
      cd files && umask "$mask" && touch plain &&
        "$NATIVE_DIR/qexhost" "${module[@]}" "${words[@]}" >/dev/null
    ) || fail "$name under umask $mask: exit $?"
    expected=$(stat -c %a files/plain)
    for file in "${outputs[@]}"; do
      mode=$(stat -c %a "files/$file" 2>/dev/null || echo none)
      [ "$mode" = "$expected" ] ||
        fail "$name under umask $mask: $file has mode $mode, a plain create gives $expected"
    done
  done

  # The order of the system calls on each file.
  rm -rf files && mkdir files
  (cd files && strace -f -qq -o ../trace \
    -e trace=open,openat,write,fsync,fdatasync,close,rename,renameat,renameat2 "$NATIVE_DIR/qexhost" "${module[@]}" "${words[@]}" \
    >/dev/null) || fail "$name traced: exit $?"
  /usr/bin/python3 - trace "${outputs[@]}" <<'EOF' || fail "$name: a file renamed before its data is on disk"
import re, sys
trace, outputs = sys.argv[1], sys.argv[2:]
paths = {}      # open descriptor -> path
state = {}      # path -> "written" or "synced" (synced after its last write)
renamed = {}    # target -> whether its source was synced when renamed
for line in open(trace):
    call = re.match(r'\d+ +(\w+)\((.*)\) += (-?\d+)', line)
    if not call:
        continue
    name, arguments, result = call.group(1), call.group(2), int(call.group(3))
    texts = re.findall(r'"((?:[^"\\]|\\.)*)"', arguments)
    number = re.match(r'(\d+)', arguments)
    if name in ("open", "openat") and result >= 0:
        paths[result] = texts[0]
    elif name == "write" and number and int(number.group(1)) in paths:
        state[paths[int(number.group(1))]] = "written"
    elif name in ("fsync", "fdatasync") and result == 0 and int(number.group(1)) in paths:
        state[paths[int(number.group(1))]] = "synced"
    elif name == "close" and number:
        paths.pop(int(number.group(1)), None)
    elif name.startswith("rename") and result == 0:
        source, target = texts[0], texts[1]
        renamed[target] = state.get(source) == "synced"
for output in outputs:
    if output not in renamed:
        sys.exit(f"{output}: no rename puts it in place")
    if not renamed[output]:
        sys.exit(f"{output}: renamed without an fsync after its last write")
EOF

  # fsync fails: no file, no temporary file, the existing file kept.
  rm -rf files && mkdir files && echo old >files/out.csv
  code=0
  (cd files && strace -f -qq -o /dev/null -e trace=fsync,fdatasync \
    -e inject=fsync,fdatasync:error=EIO "$NATIVE_DIR/qexhost" "${module[@]}" "${words[@]}" \
    >/dev/null 2>../err) || code=$?
  listing=$(ls -A files | tr '\n' ' ')
  if [ "$code" != 3 ] || [ "$listing" != "out.csv " ] || [ "$(cat files/out.csv)" != old ] ||
    ! grep -q 'no file written' err; then
    fail "$name with a failing fsync: exit $code, files $listing, \"$(head -1 err)\""
  fi
done

[ "$status" = 0 ] && echo "output_files: modes as a plain create gives, data on disk before each rename"
exit $status
