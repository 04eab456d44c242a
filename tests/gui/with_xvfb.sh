#!/bin/sh
# Runs a test on a display of its own: a private Xvfb drawing with Mesa's
# software renderer, whatever display the developer or the CI machine has.
# Xvfb picks a free display number itself (-displayfd), so tests in parallel
# never race for one. Without Xvfb the test is skipped (exit 77).
#   with_xvfb.sh COMMAND [ARGS...]
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is not installed (Debian: xvfb): skipped"
    exit 77
fi
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
# Xvfb writes its display number once it takes connections.
while [ ! -s "$work/display" ]; do
    if ! kill -0 "$server" 2>/dev/null; then
        echo "Xvfb did not start:"
        cat "$work/log"
        exit 1
    fi
    sleep 0.05
done
DISPLAY=":$(head -n 1 "$work/display")" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 "$@"
