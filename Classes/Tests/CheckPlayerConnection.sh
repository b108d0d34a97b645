#!/bin/sh
# Runs TevraPlayer on the sample bundle with its debug connection on (any free port), connects
# with DataBuilder's host and sends what a broken host might: a frame of unknown kind, a payload
# past its frame, a message nobody registered, and on a second connection a bad length; a third
# host floods it with 4 MB of refused frames, which make a few lines of log and end that host's
# connection; the example of docs/player.md sends its message and exits 0. Each is refused in
# the log, and the player runs its frames to the end.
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
# 4 MB of frames of unknown kind, sent until the player drops the host.
python3 - "$port" <<'PY' || fail "the third host could not connect"
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
try:
    s.sendall(bytes.fromhex("0200000004000000deadbeef") * ((4 << 20) // 12))
    s.shutdown(socket.SHUT_WR)
    while s.recv(4096):
        pass
except (BrokenPipeError, ConnectionResetError):
    pass
PY
# The documentation's example, as written: the shipped game answers nothing, and the host says so
# by exiting 0 without replies.
"$builder" connect --port "$port" --send 0badf00d-1234-4abc-8def-00112233aabb hello --timeout-ms 5000 ||
  fail "the documented example failed"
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
  "Player connection: host 3 sent 64 frames that were refused; it is disconnected" \
  "no handler is registered for message 0badf00d-1234-4abc-8def-00112233aabb from host 4; dropped" \
  "Ran 200 frames; the engine has shut down."; do
  grep -qF "$expected" "$log" || { echo "FAILED: the log lacks: $expected"; exit 1; }
done
flood=$(grep -c "refused a frame of 12 bytes from host 3" "$log")
[ "$flood" -eq 5 ] || { echo "FAILED: $flood lines for the third host's refused frames, not 5"; exit 1; }
echo "the player refused each malformed message and ran on"
