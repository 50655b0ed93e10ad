#!/usr/bin/env bash
# Installs what is missing, builds everything from scratch (application, tests, benchmarks,
# dev_api) and runs every test on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
BUILD_DIR="${BUILD_DIR:-build-tests}"
# -O1 without debug info: the tests need no more, and it keeps a 2-core build short.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" -DORDAVIO_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR"
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
