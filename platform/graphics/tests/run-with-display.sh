#!/bin/sh
# Runs a test program on a virtual X display. Where none can be started, the program runs without a
# display and its tests skip themselves.
if command -v xvfb-run >/dev/null 2>&1 && xvfb-run -a true >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 640x480x24" "$@"
fi
echo "no virtual X display can be started" >&2
exec env -u DISPLAY "$@"
