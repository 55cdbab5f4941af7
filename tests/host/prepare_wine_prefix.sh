#!/bin/sh
# Makes the tests' own wine prefix (WINEPREFIX) on first use; later runs reuse it.
set -eu
: "${WINEPREFIX:?}"
if [ -f "$WINEPREFIX/system.reg" ] && [ -f "$WINEPREFIX/.velto-ready" ]; then
  exit 0
fi
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb-run -a wineboot -i >/dev/null 2>&1
wineserver -w
touch "$WINEPREFIX/.velto-ready"
