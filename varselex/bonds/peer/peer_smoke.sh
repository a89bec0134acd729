#!/usr/bin/env bash
# Starts bondlist-peer on a free loopback port, reads the port from its first line, asks it for the
# bond list and checks that the answer is the JSON array of bonds; then stops the peer.
# Usage: peer_smoke.sh PEER_PROGRAM
set -euo pipefail
work=$(mktemp -d)
peer=""
cleanup() {
  [ -n "$peer" ] && kill "$peer" 2>/dev/null && wait "$peer" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
"$1" --listen 127.0.0.1:0 > "$work/out" &
peer=$!
for _ in $(seq 200); do
  [ -s "$work/out" ] && break
  sleep 0.05
done
port=$(head -1 "$work/out")
[[ "$port" =~ ^[0-9]+$ ]] || { echo "first line is no port: $port"; exit 1; }
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /new/bond/queryBondList HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' >&3
answer=$(cat <&3)
grep -q '^HTTP/1.1 200 OK' <<< "$answer" || { echo "no 200 answer: $answer"; exit 1; }
grep -q '\[{"bondCode":"[0-9]\{6\}",' <<< "$answer" || { echo "no bond list: $answer"; exit 1; }
grep -q '"market":"上交所"' <<< "$answer" || { echo "no Shanghai bond: $answer"; exit 1; }
if "$1" --listen 192.0.2.1:0 2>/dev/null; then
  echo "a non-loopback address was accepted"
  exit 1
fi
