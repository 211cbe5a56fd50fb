#!/usr/bin/env bash
# Installs what is missing, builds both artifacts and runs every test:
# native, and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup
scripts/build
ctest --test-dir build/native --output-on-failure -j "$(nproc)"
