#!/usr/bin/env bash
# Bounded fuzzing of the RTF reader and the metafile player: builds the libFuzzer targets with
# clang, ASan and UBSan, then runs each for FUZZ_SECONDS (default 60) from the corpus seeds. New
# inputs that a target finds are kept in <build>/corpus-<target>; a crash leaves its input in
# <build>/artifacts and fails the run (turn it into a named fixture under
# tests/rtf/data/fuzz/, or a row of tests/metafile/tst_metafile_limits.cpp).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-build-fuzz}"
case "$build" in /*) ;; *) build="$here/$build" ;; esac
seconds="${FUZZ_SECONDS:-60}"

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWRENPAD_CODEC_ONLY=ON -DWRENPAD_FUZZ=ON >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target fuzz_rtf_read fuzz_rtf_roundtrip fuzz_metafile

# Seeds: every RTF of the test corpus and of the codec's test data (the fuzz fixtures too).
seeds="$build/seeds"
rm -rf "$seeds"; mkdir -p "$seeds"
n=0
while IFS= read -r -d '' f; do
  n=$((n + 1)); cp "$f" "$seeds/$n-$(basename "$f")"
done < <(find "$here/tests/data/rtf-corpus" "$here/tests/rtf/data" -type f -name '*.rtf' -print0 2>/dev/null)
echo "seeds: $n files"

# The player's seeds: the metafiles and bitmaps of its test data.
mseeds="$build/seeds-metafile"
rm -rf "$mseeds"; mkdir -p "$mseeds"
find "$here/tests/data/metafile" -type f \( -name '*.wmf' -o -name '*.emf' -o -name '*.dib' -o -name '*.ddb' \) \
  -exec cp {} "$mseeds/" \;
echo "metafile seeds: $(ls "$mseeds" | wc -l) files"

mkdir -p "$build/artifacts"
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.gui.imageio*=false"
# Qt keeps process-wide caches (fonts, plugins) that LeakSanitizer would call leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

status=0
for target in fuzz_rtf_read fuzz_rtf_roundtrip fuzz_metafile; do
  corpus="$build/corpus-$target"
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  log="$build/$target.log"
  from=("$seeds" -dict="$here/fuzz/rtf.dict")
  [ "$target" = fuzz_metafile ] && from=("$mseeds")
  if "$build/fuzz/$target" "$corpus" "${from[@]}" \
      -max_total_time="$seconds" -max_len=32768 -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 >"$log" 2>&1; then
    :
  else
    status=1
    echo "$target FOUND A FAULT; log: $log; inputs: $build/artifacts/" >&2
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" >&2 || tail -n 30 "$log" >&2
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb|new_units_added)' "$log" || true
  grep -E 'cov: [0-9]+' "$log" | tail -n 1 || true
done
exit $status
