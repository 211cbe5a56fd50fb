#!/usr/bin/env bash
# Every number that a message of qexhost names reads back as the double it
# names: the arguments of a rejected call (and what the checks took them
# as), the plan's own numbers in its reasons, a report's plan that is not a
# plan, the grid's bounds in a usage error, the Pa and the process average
# of a report's summary, the bounds and points of a design's summary and
# of its usage errors. The values are awkward ones: sums
# that need 17 digits (0.1 + 0.2), the next double above 1, a subnormal,
# whole numbers above 2^53, values just below a whole number. Each message's
# numbers are read back (correctly rounded, as strtod reads them) and every
# value the case names must be among them, bit for bit.
set -euo pipefail
/usr/bin/python3 - "$NATIVE_DIR/qexhost" "$NATIVE_DIR/vorlanx.so" <<'EOF'
import re, struct, subprocess, sys

host, module = sys.argv[1:]
bits = lambda x: struct.pack("<d", x)
two53 = 2.0 ** 53

# (the command's arguments, the values its message names)
cases = [
    ("call ZELD REP 1000 1 4 4 50 100 1.0000000000000002", [1.0000000000000002]),
    ("call ZELD REP 1000 1 4 4 50 100 -1e-320", [-1e-320]),
    ("call ZELD REP 1000 1 4 4 50 100 -0.30000000000000004", [-0.30000000000000004]),
    ("call ZELD REP 0.30000000000000004 1 4 4 50 100 0.02", [0.30000000000000004, 0, 150]),
    ("call ZELD REP 149.99999999999997 1 4 4 50 100 0.02", [149.99999999999997, 149, 150]),
    ("call ZELD REP 1000 1 4 4 50 1e-320 0.02", [1e-320, 0]),
    ("call ZELD REP 1000 1 4 4 50 0.99999999999999989 0.02", [0.99999999999999989, 0]),
    ("call ZELD REP 1e300 9007199254740994 9007199254740996 9007199254741000 100 200 0.02",
     [9007199254740996, 9007199254740994 + 1.0]),
    ("call ZELD REP 1e300 3.0000000000000004 5 2.9999999999999996 10 20 0.02",
     [2.9999999999999996, 2, 3]),
    ("call ZELD REP 1e300 9007199254740994 9007199254740998 9007199254741000 100 200 0.02",
     [9007199254740994, 100]),
    ("call ZELD REP 1e300 1 9007199254740998 9007199254740994 100 200 0.02",
     [9007199254740998 - 1.0, 9007199254740994]),
    ("call ZELD REP 1e300 1 3 9007199254741000 100 200 0.02", [9007199254741000.0 - 1 - 1, 200]),
    ("report 1000 1.0000000000000002 4 4 50 100", [1.0000000000000002]),
    ("report 1e-320 1 4 4 50 100", [1e-320]),
    ("report 9007199254740994 9007199254740996 1", [9007199254740994, 9007199254740996]),
    ("report 1000 1 4 4 50 100 --from 0.30000000000000004 --to 0.3",
     [0.30000000000000004, 0.3]),
    ("curve ZELD REP 1000 1 4 4 50 100 --from 2.2250738585072014e-308 --to 5e-324",
     [2.2250738585072014e-308, 5e-324]),
    ("curve ZELD REP 1000 1 4 4 50 100 --from 0.30000000000000004 --to 0.3",
     [0.30000000000000004, 0.3]),
    ("report 1000 1 4 4 50 100 --pa 0.30000000000000004 --process-average 0.020000000000000004"
     " --points 2", [0.30000000000000004, 0.020000000000000004]),
    ("design aoql --lot 10000 --process-average 0.010000000000000002 --aoql 0.020000000000000004",
     [0.010000000000000002, 0.020000000000000004]),
    ("design ltpd --lot 2000 --process-average 0.005 --ltpd 0.05000000000000001"
     " --consumer-risk 0.10000000000000002", [0.05000000000000001, 0.10000000000000002]),
    ("design risks --p1 0.010000000000000002 --alpha 0.050000000000000003 --p2 0.05000000000000001"
     " --beta 0.10000000000000002",
     [0.010000000000000002, 1 - 0.050000000000000003, 0.05000000000000001, 0.10000000000000002]),
    ("design risks --p1 0.30000000000000004 --alpha 0.05 --p2 0.3 --beta 0.1",
     [0.30000000000000004, 0.3]),
]

failed = 0
for arguments, values in cases:
    run = subprocess.run([host, "--module", module] + arguments.split(),
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    message = run.stdout
    read = []
    for token in re.split(r"[\s,()\":]+", message):
        try:
            read.append(bits(float(token)))
        except ValueError:
            pass
    absent = [repr(v) for v in values if bits(float(v)) not in read]
    if absent:
        failed += 1
        print(f"message_numbers: {arguments}: exit {run.returncode}, \"{message.strip()}\" does"
              " not name " + ", ".join(absent), file=sys.stderr)
if failed:
    sys.exit(1)
print(f"message_numbers: the numbers of {len(cases)} messages read back")
EOF
