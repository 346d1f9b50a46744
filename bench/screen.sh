#!/bin/bash
# Measures editors side by side on a real X display (see bench/README.md).
#   bash bench/screen.sh [--runs N] [--keys N] [--idle SECONDS] [--only RUN] [LABEL=COMMAND...]
# With no LABEL=COMMAND, this build against featherpad and mousepad where installed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bench="${BENCH_SCREEN:-$root/build/bench/bench_screen}"

for tool in Xvfb openbox dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
[ -x "$bench" ] || { echo "$bench is not built (needs libx11-dev, libxdamage-dev, libxtst-dev)" >&2; exit 1; }
: "${NORDIG_PAGE:=$root/../shared/pages/rust-book-print.html.gz}"
[ -f "$NORDIG_PAGE" ] || NORDIG_PAGE=/work/shared/pages/rust-book-print.html.gz
export NORDIG_PAGE

options=() editors=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs|--keys|--idle|--page|--only) options+=("$1" "$2"); shift 2 ;;
    *=*) editors+=("$1"); shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ ${#editors[@]} -eq 0 ]; then
  editors=("nordightml=$root/build/nordightml")
  for other in featherpad mousepad; do
    command -v "$other" >/dev/null && editors+=("$other=$other")
  done
fi
exec "$bench" "${options[@]}" "${editors[@]}"
