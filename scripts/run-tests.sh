#!/usr/bin/env bash
# Builds everything if needed and runs every test on the offscreen platform.
# Arguments go to ctest, e.g. -R colour/ to run one subsystem's tests. The layering check
# (scripts/check-layers.sh) is one of them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" "$@"
