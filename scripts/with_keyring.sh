#!/usr/bin/env bash
# Runs a command with a fresh, unlocked Secret Service in a throw-away home.
# Call it inside `dbus-run-session --`.
set -euo pipefail
export HOME="$(mktemp -d)"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_RUNTIME_DIR="$HOME/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'clave-de-prueba' | gnome-keyring-daemon --unlock --daemonize --components=secrets >/dev/null
# The daemon may take its bus name only after it returns; a call before that would start a
# second, locked keyring through D-Bus activation.
gdbus wait --session --timeout 60 org.freedesktop.secrets
trap 'rm -rf "$HOME"' EXIT
"$@"
