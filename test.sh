#!/usr/bin/env bash
# Installs what is missing, checks that the C++ sources are formatted as
# .clang-format has them, builds both artifacts and runs every test:
# native, and the Windows build under Wine; checks that docs/accuracy.md is
# what scripts/accuracy writes now; then the unit tests again with the
# module's code under AddressSanitizer and UBSan, and each fuzz target for
# 30 seconds from its committed seeds.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup
scripts/format --check
scripts/build
ctest --test-dir build/native --output-on-failure -j "$(nproc)"
scripts/accuracy --check

scripts/quiet cmake -S . -B build/sanitize -G Ninja -DVORLANX_SANITIZE=ON
scripts/quiet cmake --build build/sanitize -j "$(nproc)"
ctest --test-dir build/sanitize --output-on-failure -j "$(nproc)"

mkdir -p build/fuzz
for source in fuzz/*.cpp; do
  target=$(basename "$source" .cpp)
  log=build/fuzz/$target.log
  if ! scripts/fuzz "$target" 30 -seed=1 >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz_$target broke an invariant; the input is in build/fuzz/findings/$target" >&2
    exit 1
  fi
  echo "fuzz_$target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log")"
done
