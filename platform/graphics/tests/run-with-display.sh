#!/bin/sh
# Runs a test program on a virtual X display of its own and passes on its exit status. The X server
# picks a free display number itself and reports it once it takes connections, so runs started side by
# side never race for a number and a slow start under load is waited for; it does not reset when its
# last client leaves, so a test connecting right after another one finds it up. Only where no virtual X
# server is installed does the program run without a display, and its tests skip themselves. The screen
# is XVFB_SCREEN ("WxHxD"), 640x480x24 when it is not set.
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "no virtual X server (Xvfb) is installed: the tests that need a display skip themselves" >&2
  exec env -u DISPLAY "$@"
fi
screen=${XVFB_SCREEN:-640x480x24}
case "$screen" in
  *[!0-9x]* | x* | *x | *xx* | *x*x*x*) screen_ok=no ;;
  *x*x*) screen_ok=yes ;;
  *) screen_ok=no ;;
esac
if [ "$screen_ok" != yes ]; then
  echo "XVFB_SCREEN is WxHxD, such as 1280x1024x24, not '$screen'" >&2
  exit 2
fi
work=$(mktemp -d) || exit 1
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "$screen" 3>"$work/display" 2>"$work/log" &
server=$!
waited=0
until grep -q . "$work/display" 2>/dev/null && [ "$(wc -l <"$work/display")" -ge 1 ]; do
  if ! kill -0 "$server" 2>/dev/null; then
    echo "the virtual X server did not start:" >&2
    cat "$work/log" >&2
    exit 1
  fi
  waited=$((waited + 1))
  if [ "$waited" -gt 1200 ]; then
    echo "the virtual X server did not take connections within 120 s" >&2
    exit 1
  fi
  sleep 0.1
done
DISPLAY=":$(head -n 1 "$work/display")" "$@"
