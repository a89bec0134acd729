#!/usr/bin/env bash
# Starts market-server-sim with an access id on a free port and runs market-server-probe against it
# for 2 s; the probe must print Shanghai rows with Chinese names and at least one pushed tick.
# Usage: probe_smoke.sh BIN_DIR
set -euo pipefail
bin="$1"
work=$(mktemp -d)
sim=""
stop() {
  if [ -n "$sim" ]; then
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop EXIT

printf 'smoke-secret\n' > "$work/secret"
"$bin/market-server-sim" --listen 127.0.0.1:0 --access-id smoke --secret-file "$work/secret" --tick-ms 100 \
  > "$work/sim.out" &
sim=$!
for _ in $(seq 200); do
  [ -s "$work/sim.out" ] && break
  sleep 0.05
done
port=$(head -1 "$work/sim.out" | sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p')
if [ -z "$port" ]; then
  echo "market-server-sim did not say its port:"
  cat "$work/sim.out"
  exit 1
fi

"$bin/market-server-probe" "127.0.0.1:$port" --access-id smoke --secret-file "$work/secret" \
  --list SH --subscribe 600000.SH.S --seconds 2 > "$work/probe.out"

# A row's name holds at least one character outside ASCII.
if ! LC_ALL=C grep -Eq $'^row [0-9]{6}\\.SH\\.S [^ ]*[\x80-\xff][^ ]* last [0-9]+\\.[0-9]{3} ' "$work/probe.out"; then
  echo "no Shanghai row with a Chinese name in:"
  cat "$work/probe.out"
  exit 1
fi
if LC_ALL=C grep -Eq '^row [0-9]{6}\.SZ\.' "$work/probe.out"; then
  echo "a Shenzhen row in the Shanghai list:"
  cat "$work/probe.out"
  exit 1
fi
if ! grep -Eq '^tick 600000\.SH\.S last [0-9]+\.[0-9]{3} volume [0-9]+ time ' "$work/probe.out"; then
  echo "no pushed tick in:"
  cat "$work/probe.out"
  exit 1
fi
