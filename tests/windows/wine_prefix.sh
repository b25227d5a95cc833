#!/bin/sh
# The Wine prefix that the tests of lindra.exe share, and its server.
#   start: makes the prefix when there is none yet (a later run finds it and
#          reuses it) and starts its server, kept until stop;
#   stop:  ends the server.
# Arguments: start or stop, then the wine and wineserver programs and the
# prefix.
set -e
export WINEPREFIX="$4" WINEDEBUG=-all
# No window system: Wine must not try to show anything.
unset DISPLAY WAYLAND_DISPLAY
case "$1" in
  start)
    # The server first, kept for a while after its last program has ended
    # (stop ends it), so that wineboot and every test use the same one.
    # Its output goes nowhere, so that no test waits for it to close a pipe.
    # One that already runs for this prefix is as good.
    mkdir -p "$WINEPREFIX"
    "$3" -p 600 </dev/null >/dev/null 2>&1 || true
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$2" wineboot --init </dev/null >/dev/null 2>&1
    fi
    ;;
  stop)
    "$3" -k </dev/null >/dev/null 2>&1 || true
    ;;
esac
