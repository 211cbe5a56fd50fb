#!/usr/bin/env bash
# Installs what is missing, builds, and evaluates ZELD through the substitute
# host: ./run.sh [OPTION N c1 r1 c2 n1 n2 p]. With no arguments, the first
# worked example. ./run.sh curve [OPTION N c1 r1 c2 n1 n2] [--svg FILE] ...
# passes through to "qexhost curve ZELD" (with no plan, the first worked
# example's); ./run.sh report [PLAN] [options] passes through to "qexhost
# report" (with no plan, the first worked example's, N c1 r1 c2 n1 n2 =
# 1000 1 4 4 50 100); ./run.sh design [PROBLEM options] passes through to
# "qexhost design" (with nothing after it, the first worked example's AOQL
# design, aoql --lot 10000 --process-average 0.01 --aoql 0.02). The host
# runs in the caller's directory, so that relative file names (--csv,
# --svg) mean what they mean there.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
(cd "$root" && scripts/setup && scripts/build)
host=$root/build/native/qexhost
module=(--module "$root/build/native/vorlanx.so")
if [ "${1:-}" = curve ]; then
  shift
  if [ $# -eq 0 ] || [ "${1#--}" != "$1" ]; then
    set -- REP 1000 1 4 4 50 100 "$@"
  fi
  exec "$host" "${module[@]}" curve ZELD "$@"
fi
if [ "${1:-}" = report ]; then
  shift
  if [ $# -eq 0 ] || [ "${1#--}" != "$1" ]; then
    set -- 1000 1 4 4 50 100 "$@"
  fi
  exec "$host" report "$@"
fi
if [ "${1:-}" = design ]; then
  shift
  if [ $# -eq 0 ]; then
    set -- aoql --lot 10000 --process-average 0.01 --aoql 0.02
  fi
  exec "$host" design "$@"
fi
if [ $# -eq 0 ]; then
  set -- REP 1000 1 4 4 50 100 0.02
fi
exec "$host" "${module[@]}" call ZELD "$@"
