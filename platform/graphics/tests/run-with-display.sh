#!/bin/sh
# Runs a test program on a virtual X display. Where none can be started, the program runs without a
# display and its tests skip themselves. The search for a free display starts at a number taken from the
# process id, so that runs started side by side do not race for the same one.
first=$((100 + $$ % 400))
if command -v xvfb-run >/dev/null 2>&1 && xvfb-run -a -n "$first" true >/dev/null 2>&1; then
  exec xvfb-run -a -n "$first" -s "-screen 0 640x480x24" "$@"
fi
echo "no virtual X display can be started" >&2
exec env -u DISPLAY "$@"
