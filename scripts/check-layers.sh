#!/usr/bin/env bash
# Fails when a layer below the shell reaches up into it: a file in commands/, editor/, colour/,
# platform/ or browser/ that includes an app/ header or asks for the main window itself.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
status=0
for layer in commands editor colour platform browser; do
    [ -d "$layer" ] || continue
    if grep -rnE '#include[[:space:]]*"app/' "$layer"; then
        echo "error: $layer/ includes a header from app/" >&2
        status=1
    fi
    if grep -rn 'frmMain::instance()' "$layer"; then
        echo "error: $layer/ asks for the main window by frmMain::instance()" >&2
        status=1
    fi
done
exit "$status"
