#!/usr/bin/env bash
# Runs a command the way it runs beside a screen reader: a session bus of its
# own with the accessibility bus on it, an X display, and Qt's AT-SPI bridge on.
set -euo pipefail
if [ -z "${VELTO_ACCESSIBILITY_BUS:-}" ]; then
  export VELTO_ACCESSIBILITY_BUS=1
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
trap 'kill "$bus" 2>/dev/null || true' EXIT
sleep 0.5
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$@"
