#!/usr/bin/env bash
# Runs the suite headless: every test on the offscreen platform, then the window tests again on
# a real X server (Xvfb) with a window manager, which show geometry and activation that offscreen
# hides.
set -euo pipefail
build="${1:-build}"

# Settings, runtime files and the web engine's profile stay out of the user's home.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/runtime" "$tmp/config" "$tmp/data" "$tmp/cache"
chmod 700 "$tmp/runtime"
export XDG_RUNTIME_DIR="$tmp/runtime" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache"
export QT_FONT_DPI=96
# The web engine's environment (no sandbox as root, no GPU) is each test process's own set-up.

QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j2

# On the X server a stock window manager (openbox) frames, maximizes and activates the windows
# as a desktop does; the tests start once it has taken the screen.
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  rc=0
  ctest --test-dir "$1" -L gui --output-on-failure || rc=$?
  kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null
  exit "$rc"' run-tests "$build"
