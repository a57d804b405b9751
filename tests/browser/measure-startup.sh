#!/usr/bin/env bash
# Start-up time and memory of the editor, offscreen, until the frame shows: without a browser
# window, with one opened, and with one that has loaded a local page. Medians of N runs,
# interleaved. Usage: measure-startup.sh [build-dir] [runs]
set -euo pipefail
build="${1:-build}"
runs="${2:-5}"
probe="$build/tests/browser/wrenpad_startup_probe"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"; [ -n "${server:-}" ] && kill "$server" 2>/dev/null || true' EXIT
mkdir -p "$tmp/runtime" "$tmp/config" "$tmp/www"
chmod 700 "$tmp/runtime"
export XDG_RUNTIME_DIR="$tmp/runtime" XDG_CONFIG_HOME="$tmp/config" QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96
# As root the engine runs only with its sandbox off; that is the measuring environment's choice.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"

echo '<!DOCTYPE html><title>Probe</title><p>A local page.</p>' > "$tmp/www/index.html"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$tmp/www" >/dev/null 2>&1 &
server=$!
sleep 0.5

declare -A rows
for i in $(seq "$runs"); do
  for mode in none browser page; do
    case $mode in
      none) args=() ;;
      browser) args=(--browser) ;;
      page) args=(--browser --page "http://127.0.0.1:$port/index.html") ;;
    esac
    start=$(date +%s%N)
    line=$("$probe" "${args[@]}" 2>/dev/null | grep frame_ms=)
    end=$(date +%s%N)
    shown=$(printf '%s' "$line" | grep -o 'frame_epoch_ms=[0-9]*' | cut -d= -f2)
    rows[$mode]+="$line exec_to_frame_ms=$(( shown - start / 1000000 )) wall_ms=$(( (end - start) / 1000000 ))"$'\n'
  done
done

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
printf '%-8s %16s %9s %10s %8s %9s %13s %10s %12s\n' mode exec_to_frame_ms frame_ms browser_ms page_ms wall_ms self_peak_MiB helpers tree_PSS_MiB
for mode in none browser page; do
  data="${rows[$mode]}"
  get() { printf '%s' "$data" | grep -o "$1=[-0-9]*" | cut -d= -f2 | median; }
  printf '%-8s %16s %9s %10s %8s %9s %13s %10s %12s\n' "$mode" "$(get exec_to_frame_ms)" "$(get frame_ms)" "$(get browser_ms)" "$(get page_ms)" \
    "$(get wall_ms)" "$(( $(get self_peak_rss_kib) / 1024 ))" "$(get helpers_at_start)/$(get helpers_at_end)" \
    "$(( $(get tree_pss_kib) / 1024 ))"
done
