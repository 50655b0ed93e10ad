#!/usr/bin/env bash
# Builds and starts Ordavio. Without ORDAVIO_API_URL it starts tools/dev_api on
# 127.0.0.1:8787 and points the application at it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --target ordavio dev_api

if [ -z "${ORDAVIO_API_URL:-}" ]; then
  # Extra flags of the stand-in (see dev_api --help), e.g. ORDAVIO_DEV_API_ARGS=--factura-electronica.
  # To stop it and start it again by hand (selling offline in between) and stay signed in, give
  # both runs the same "--sesiones <file>".
  # shellcheck disable=SC2086
  "$BUILD_DIR/tools/dev_api/dev_api" --port 8787 ${ORDAVIO_DEV_API_ARGS:-} &
  DEV_API_PID=$!
  trap 'kill $DEV_API_PID 2>/dev/null || true' EXIT
  export ORDAVIO_API_URL="http://127.0.0.1:8787/api"
  sleep 0.5
fi

run=("$BUILD_DIR/ordavio")
# No display: a virtual one, so the application still starts (and can be screenshot).
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Sin pantalla: uso una virtual (Xvfb)."
  run=(xvfb-run -a "${run[@]}")
fi
# No session bus: a private one with its own unlocked keychain (the session is not kept between runs).
# Only the keychain lives in that throw-away home: the application keeps the user's real data
# folder, so what was queued offline survives the run.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  run=(dbus-run-session -- bash scripts/with_keyring.sh env XDG_DATA_HOME="${XDG_DATA_HOME:-$HOME/.local/share}" "${run[@]}")
fi
"${run[@]}"
