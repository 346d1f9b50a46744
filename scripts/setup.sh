#!/usr/bin/env bash
# Installs what the build needs (once), then configures and builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

# libqt6svg6 draws the SVG window icon; desktop-file-utils and appstream validate the desktop
# file and the metainfo that cmake --install puts in place (tests/app/tst_install.cpp).
# qt6-base-private-dev gives the text document's private header, through which the control
# bounds its undo history (platform/UndoTrim.cpp).
# libhunspell-dev (found through pkg-config) checks the spelling of a page's text, with the
# English (US) dictionary of hunspell-en-us as the one used when the page's language has none.
# libtidy-dev (HTML Tidy) checks the page as it is typed (editor/Validation.cpp).
packages=(cmake g++ make qt6-base-dev qt6-base-private-dev qt6-webengine-dev qt6-tools-dev
          libbenchmark-dev fonts-dejavu-core libqt6svg6 desktop-file-utils appstream
          pkg-config libhunspell-dev hunspell-en-us libtidy-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build -j "$jobs"
