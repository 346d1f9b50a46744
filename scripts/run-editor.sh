#!/usr/bin/env bash
# Builds the editor if needed and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec ./build/nordightml "$@"
