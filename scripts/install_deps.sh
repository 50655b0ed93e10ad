#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Quiet and quick when everything is already there.
set -euo pipefail
PACKAGES=(
  g++ cmake ninja-build pkg-config lld
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qcoro-qt6-dev qtkeychain-qt6-dev
  qt6-websockets-dev qt6-httpserver-dev qt6-multimedia-dev qt6-translations-l10n qt6-l10n-tools
  libsqlite3-dev libqrencode-dev librlottie-dev nlohmann-json3-dev libbenchmark-dev
  fonts-paratype fonts-material-design-icons-iconfont poppler-utils zbar-tools
  dbus dbus-x11 gnome-keyring libglib2.0-bin libsecret-tools xvfb xauth
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js and npm run the realtime conformance test; a machine may already have them from
# elsewhere, so Debian's are installed only when the commands are missing.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Faltan paquetes (${missing[*]}); corré este script como root." >&2
  exit 1
fi
echo "Instalando: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
