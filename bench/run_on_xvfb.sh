#!/bin/sh
# The screen benchmark as a user sees the program: an X display of 1920 x 1080 (Xvfb) with a window
# manager (openbox, which frames and maps windows as a desktop does), the xcb platform, the main window
# and the mode window maximised. Needs xvfb, openbox and x11-utils.
#   bench/run_on_xvfb.sh [build folder, default build-rel] [bench_screen options, e.g. --shot /tmp]
set -e
build=${1:-build-rel}
[ $# -gt 0 ] && shift
exec xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
  openbox --sm-disable & wm=$!
  # The benchmark starts once the window manager has taken the screen (at most 10 s).
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ]; then echo "openbox did not start" >&2; kill $wm; exit 1; fi
    sleep 0.1
  done
  status=0
  QT_QPA_PLATFORM=xcb "$0" "$@" || status=$?
  kill $wm
  exit $status' "$build/bench/bench_screen" "$@"
