#!/usr/bin/env bash
# Installs what is missing, checks that the C++ sources are formatted as
# .clang-format has them, builds both artifacts and runs every test:
# native, and the Windows build under Wine; checks that docs/accuracy.md is
# what scripts/accuracy writes now and that every result has the bits of
# the golden file (scripts/results --check); then the unit tests again with the
# module's code under AddressSanitizer and UBSan, and every fuzz target for
# 30 seconds from its committed seeds, side by side. The sanitizer and
# fuzzing builds run while the native tests do, and say what failed after
# them.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup
scripts/format --check
scripts/build
jobs=$(scripts/jobs)

# The sanitizer and fuzzing builds, in the background while the native
# tests run, in a process group of their own (set -m) so that a failure of
# the native tests ends them too; what a failing step printed (scripts/quiet
# holds the rest back) is shown after the native tests.
instrumented_log=build/instrumented_builds.log
set -m
{
  scripts/quiet cmake -S . -B build/sanitize -G Ninja -DVORLANX_SANITIZE=ON &&
    scripts/quiet cmake --build build/sanitize -j "$jobs" &&
    scripts/fuzz --build
} >"$instrumented_log" 2>&1 &
instrumented=$!
set +m
trap 'kill -- -"$instrumented" 2>/dev/null || true' EXIT
ctest --test-dir build/native --output-on-failure -j "$jobs"
scripts/accuracy --check
scripts/results --check
if ! wait "$instrumented"; then
  cat "$instrumented_log"
  echo "the sanitizer or fuzzing build failed" >&2
  exit 1
fi
trap - EXIT

ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
scripts/fuzz all 30 -seed=1
