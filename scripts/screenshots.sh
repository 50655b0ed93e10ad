#!/usr/bin/env bash
# Starts the stand-in API and the application, signs in as the demo administrator and the demo
# employee, visits every section and the main dialogs, and leaves the pictures in docs/screens/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
BUILD_DIR="${BUILD_DIR:-build-tests}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" >/dev/null
cmake --build "$BUILD_DIR" --target recorrido_de_pantallas dev_api
OUT="${1:-docs/screens}"
rm -f "$OUT"/*.png
# Offscreen draws exactly what a screen would; pictures do not need a display.
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" ORDAVIO_BIN_DIR="$PWD/$BUILD_DIR" \
  "$BUILD_DIR/tests/recorrido_de_pantallas" "$OUT"
