#!/usr/bin/env bash
# Starts the program as a technician sees it, for looking at its windows by hand: an X server of
# 1920 x 1080 with a window manager, the simulated controller of a generation on a
# pseudo-terminal, and the program in a fresh home with the language and window state chosen.
#   tests/tools/look.sh start [generation] [pl|en] [normal|max] [corrections 0|1] [obd 0|1] [state 0|1|2] [segments]
# prints the display and the folder of this look (its log, the controller's pid); then
#   DISPLAY=:N import -window root shot.png      a screenshot of the whole screen
#   DISPLAY=:N xdotool ...                        clicks and keys
#   kill -USR1 <sim pid>   the controller falls silent (again: it answers again)
#   kill -USR2 <sim pid>   the cable is pulled
#   tests/tools/look.sh stop :N
# The state: 0 the engine runs; 1 the controller waits in its bootloader, and an upload of three
# segments (or as many as given) restarts it with firmware <generation>.12; 2 the ignition is on,
# the engine stopped, and such an upload restarts it the same way. An update package for the
# simulated controller: build/tests/tools/write_package (see its first lines).
# ZEMO_BUILD names the build folder (default: build beside this checkout).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${ZEMO_BUILD:-$root/build}"
command="${1:-start}"

if [ "$command" = stop ]; then
  display="${2:?which display}"
  dir="/tmp/zemo-look${display#:}"
  for name in zemo sim wm xserver; do
    [ -f "$dir/$name.pid" ] && kill "$(cat "$dir/$name.pid")" 2>/dev/null || true
  done
  exit 0
fi

generation="${2:-2}"
language="${3:-pl}"
size="${4:-normal}"
corrections="${5:-0}"
obd="${6:-0}"
state="${7:-0}"
segments="${8:-3}"
# The X server picks a free display itself and says which once it listens, so that two looks
# started at once never share a screen.
tmp="$(mktemp -d /tmp/zemo-look.XXXXXX)"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xserver.log" 2>&1 &
xserver=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  kill -0 "$xserver" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$tmp/display" ]; then
  kill "$xserver" 2>/dev/null || true
  echo "the X server did not start; its log:" >&2
  cat "$tmp/xserver.log" >&2
  rm -rf "$tmp"
  exit 1
fi
number="$(head -n 1 "$tmp/display")"
display=":$number"
dir="/tmp/zemo-look$number"
rm -rf "$dir"
mv "$tmp" "$dir"
echo "$xserver" >"$dir/xserver.pid"
mkdir -p "$dir/home/data/Zemo II" "$dir/home/runtime"
chmod 700 "$dir/home/runtime"
DISPLAY="$display" openbox >"$dir/wm.log" 2>&1 &
echo $! >"$dir/wm.pid"

"$build/tests/tools/sim_on_pty" "$generation" "$corrections" "$obd" "$state" "$segments" >"$dir/sim.out" 2>&1 &
echo $! >"$dir/sim.pid"
for _ in $(seq 50); do [ -s "$dir/sim.out" ] && break; sleep 0.1; done
device="$(head -n 1 "$dir/sim.out")"

version="$(sed -n 's/^project(zemo VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
lng=Polish.lng
[ "$language" = en ] && lng=English.lng
state=0
[ "$size" = max ] && state=2
printf '[Main]\nLanguage=%s\nWindowState=%s\n' "$lng" "$state" >"$dir/home/data/Zemo II/Settings $version.ini"

HOME="$dir/home" XDG_DATA_HOME="$dir/home/data" XDG_CONFIG_HOME="$dir/home/config" \
  XDG_RUNTIME_DIR="$dir/home/runtime" ZEMO_SERIAL_PORTS="$device" DISPLAY="$display" \
  QT_QPA_PLATFORM=xcb "$build/src/app/zemo" >"$dir/zemo.log" 2>&1 &
echo $! >"$dir/zemo.pid"
echo "display $display  folder $dir  device $device  sim pid $(cat "$dir/sim.pid")  zemo pid $(cat "$dir/zemo.pid")"
