#!/bin/sh
# Runs TevraPlayer on the sample bundle with its debug connection on (any free port), connects
# with DataBuilder's host and sends what a broken host might: a frame of unknown kind, a payload
# past its frame, a message nobody registered, and on a second connection a bad length. Each is
# refused in the log, and the player runs its frames to the end.
#
#   CheckPlayerConnection.sh <bundles> <TevraPlayer> <DataBuilder>
set -u
bundles=$1 player=$2 builder=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
log="$work/player.log"
"$player" --shell-bundle "$bundles/sample" --shell-home "$work" --shell-skip-intro --shell-fps 20 --shell-frames 200 \
  -player-connection-port 0 >"$log" 2>&1 &
pid=$!
port=
tries=0
while [ -z "$port" ] && [ $tries -lt 600 ]; do
  port=$(sed -n 's/.*Player connection listening on 127\.0\.0\.1:\([0-9][0-9]*\).*/\1/p' "$log" | head -n 1)
  [ -n "$port" ] || { kill -0 $pid 2>/dev/null || break; sleep 0.1; }
  tries=$((tries + 1))
done
fail() {
  cat "$log"
  echo "FAILED: $1"
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
  exit 1
}
[ -n "$port" ] || fail "the player never said where it listens"
# Unknown kind 2; a message frame whose payload (255 bytes) runs past its 20-byte body; a message
# of an identifier nobody registered.
"$builder" connect --port "$port" --raw 0200000004000000deadbeef \
  --raw 01000000140000000102030405060708090a0b0c0d0e0f10ff000000 \
  --send 01020304-0506-0708-090a-0b0c0d0e0f10 hello || fail "the first host could not talk to the player"
# A body length no frame may have: that host is dropped.
"$builder" connect --port "$port" --raw 01000000ffffffff || fail "the second host could not connect"
wait $pid
status=$?
cat "$log"
[ $status -eq 0 ] || { echo "FAILED: the player exited with $status"; exit 1; }
for expected in \
  "refused a frame of 12 bytes from host 1 (unknown kind)" \
  "refused a frame of 28 bytes from host 1 (the payload runs past its frame)" \
  "no handler is registered for message 01020304-0506-0708-090a-0b0c0d0e0f10 from host 1; dropped" \
  "host 2 sent a frame that cannot be read (bad length" \
  "Player connection: host 2 disconnected" \
  "Ran 200 frames; the engine has shut down."; do
  grep -qF "$expected" "$log" || { echo "FAILED: the log lacks: $expected"; exit 1; }
done
echo "the player refused each malformed message and ran on"
