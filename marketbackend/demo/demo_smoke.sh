#!/usr/bin/env bash
# Runs marketbackend-demo 600000 SH --embedded until its first ten-gear book, checks the book's shape
# (ten gears a side, every bid below every ask), then stops the demo.
# Usage: demo_smoke.sh DEMO_PROGRAM
set -euo pipefail
work=$(mktemp -d)
demo=""
cleanup() {
  [ -n "$demo" ] && kill "$demo" 2>/dev/null && wait "$demo" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
"$1" 600000 SH --embedded --seconds 30 > out &
demo=$!
for _ in $(seq 400); do
  grep -q '^book ' out 2>/dev/null && break
  sleep 0.05
done
book=$(grep -m1 '^book ' out || true)
gear='[0-9]+\.[0-9]+x[0-9]+'
if ! [[ "$book" =~ ^book\ 600000\.SH\ last\ [0-9.]+\ \|\ bid(\ $gear){10}\ \|\ ask(\ $gear){10}$ ]]; then
  echo "no ten-gear book line in:"
  cat out
  exit 1
fi
bids=$(sed -E 's/.*\| bid (.*) \| ask.*/\1/' <<< "$book" | tr ' ' '\n' | cut -dx -f1)
asks=$(sed -E 's/.*\| ask (.*)$/\1/' <<< "$book" | tr ' ' '\n' | cut -dx -f1)
best_bid=$(sort -g <<< "$bids" | tail -1)
best_ask=$(sort -g <<< "$asks" | head -1)
if ! awk -v b="$best_bid" -v a="$best_ask" 'BEGIN { exit !(b < a) }'; then
  echo "a bid is not below every ask: $book"
  exit 1
fi
