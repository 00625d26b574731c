#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)"
