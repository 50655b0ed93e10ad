#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole suite.
# Any report fails the run. Not part of CI: it takes several times longer than scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ="$PWD"
bash scripts/install_deps.sh
BUILD_DIR="${BUILD_DIR:-build-sanitize}"
FLAGS="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all"
# Every test program holds the whole library with its debug information: compressed, each takes
# about 290 MB instead of 470 (the whole build still wants about 40 GB of disk).
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="$FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined -Wl,--compress-debug-sections=zlib" >/dev/null
cmake --build "$BUILD_DIR"
cd "$BUILD_DIR"
# Leaks inside Qt's and the system's own libraries (fontconfig, dbus) at exit are not ours.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$RAIZ/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
estado=0
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" "$@" || estado=$?
# A report after a test's last line (at exit, in another thread) does not always change its exit code.
if grep -E -n "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" Testing/Temporary/LastTest.log; then
  echo "Hubo informes de los sanitizadores (Testing/Temporary/LastTest.log)." >&2
  estado=1
fi
exit "$estado"
