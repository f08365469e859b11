#!/usr/bin/env bash
# The real program on an X server: it starts, shows its main window titled "Zemo", two
# blanks and the program's version, and keeps running. Its data folder and runtime folder are fresh temporary folders.
set -u
program="$1"
work="$(mktemp -d)"
stop() {
  kill "$pid" 2>/dev/null
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT
mkdir -m 700 "$work/runtime"
ZEMO_SERIAL_PORTS="" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$program" &
pid=$!
for _ in $(seq 1 100); do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the program ended during start-up"
    exit 1
  fi
  id="$(xwininfo -root -tree 2>/dev/null | grep '"Zemo  [0-9]' | head -n 1 | awk '{print $1}')"
  if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
    test -d "$work/data/Zemo II" || { echo "no data folder"; exit 1; }
    echo "the main window is shown"
    exit 0
  fi
  sleep 0.2
done
echo "no main window within 20 s"
exit 1
