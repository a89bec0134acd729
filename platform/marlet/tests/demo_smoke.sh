#!/usr/bin/env bash
# Runs marlet-sim-demo for 2 s, against marlet-sim-server started on free ports or (with
# "embedded") against the exchange inside its own process, and looks for a ten-gear book line
# and a trade line in what it prints.
# Usage: demo_smoke.sh BIN_DIR server|embedded
set -euo pipefail
bin="$1"
mode="$2"
work=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

if [ "$mode" = embedded ]; then
  "$bin/marlet-sim-demo" --embedded --seconds 2 > "$work/out"
else
  "$bin/marlet-sim-server" --sites "SH_L2=0;SZ_L2=0" --tick-ms 100 > "$work/ports" &
  server=$!
  for _ in $(seq 200); do
    [ -s "$work/ports" ] && break
    sleep 0.05
  done
  sites=$(head -1 "$work/ports")  # SH_L2=PPPP;SZ_L2=QQQQ
  shanghai=${sites#SH_L2=}
  shanghai=${shanghai%%;*}
  shenzhen=${sites##*SZ_L2=}
  "$bin/marlet-sim-demo" "127.0.0.1:$shanghai" "127.0.0.1:$shenzhen" --seconds 2 > "$work/out"
fi

gear='[0-9]+\.[0-9]+x[0-9]+'
if ! grep -Eq "^book 600000\.SH .+ last [0-9.]+ \| bid( $gear){10} \| ask( $gear){10}$" "$work/out"; then
  echo "no ten-gear book line in:"
  cat "$work/out"
  exit 1
fi
if ! grep -Eq '^trade 600000\.SH .+ [0-9]+\.[0-9]+ x [0-9]+ (buy|sell) #[0-9]+$' "$work/out"; then
  echo "no trade line in:"
  cat "$work/out"
  exit 1
fi
