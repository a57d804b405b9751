#!/usr/bin/env bash
# The converter against LibreOffice's headless converter, as people script batch RTF work: every
# RTF file of the fixture corpus (malformed/ aside) to text and to PDF, one batch per format and
# tool, each tool warmed up first. Prints both times and the ratio beside the goal.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-build}"
case "$build" in /*) ;; *) build="$here/$build" ;; esac
reps="${CONVERTER_BENCH_REPS:-3}"  # wrenpad-rtf's batches, fastest kept; LibreOffice runs once

cmake --build "$build" -j"${JOBS:-$(nproc)}" --target wrenpad-rtf >/dev/null
tool="$build/wrenpad-rtf"
command -v soffice >/dev/null || { echo "soffice missing: run scripts/install-deps.sh" >&2; exit 1; }
mapfile -t files < <(find "$here/tests/data/rtf-corpus" -name '*.rtf' -not -path '*/malformed/*' | sort)
kb=$(( $(cat "${files[@]}" | wc -c) / 1024 ))

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen
lo=(soffice "-env:UserInstallation=file://$tmp/lo-profile" --headless --norestore)

seconds() { # command... -> wall seconds on stdout; the command's output in $tmp/log
  local t0 t1
  t0=$(date +%s.%N)
  if ! "$@" >"$tmp/log" 2>&1; then
    echo "FAILED: $* :" >&2; tail -n 5 "$tmp/log" >&2; return 1
  fi
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}
count() { find "$1" -type f -name "*.$2" | wc -l; }

# First starts (LibreOffice makes its profile) are not what a batch costs.
"$tool" text "${files[0]}" >/dev/null
"${lo[@]}" --convert-to txt --outdir "$tmp/warm" "${files[0]}" >/dev/null 2>&1

echo
echo "Converter batch: ${#files[@]} RTF files of tests/data/rtf-corpus (${kb} KB), malformed/ aside"
printf '%-6s %14s %14s %9s %-6s\n' format wrenpad-rtf_s LibreOffice_s ratio '>=50x'
status=0
for format in text pdf; do
  case $format in
    text) ext=txt lo_format="txt:Text (encoded):UTF8" ;;
    pdf) ext=pdf lo_format=pdf ;;
  esac
  best=""
  for ((i = 0; i < reps; i++)); do
    rm -rf "$tmp/ours"
    t=$(seconds "$tool" "$format" -d "$tmp/ours" "${files[@]}") || { status=1; continue 2; }
    best=$(awk -v a="$t" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  theirs=$(seconds "${lo[@]}" --convert-to "$lo_format" --outdir "$tmp/lo-$format" "${files[@]}") \
    || { status=1; continue; }
  ratio=$(awk -v a="$best" -v b="$theirs" 'BEGIN { printf "%.0f", b / a }')
  verdict=$(awk -v r="$ratio" 'BEGIN { print (r >= 50) ? "ok" : "MISSED" }')
  printf '%-6s %14.2f %14.2f %8sx %-6s\n' "$format" "$best" "$theirs" "$ratio" "$verdict"
  echo "       outputs: wrenpad-rtf $(count "$tmp/ours" "$ext"), LibreOffice $(count "$tmp/lo-$format" "$ext")"
done
echo "(wall seconds for the whole batch, one process per tool and format; wrenpad-rtf: fastest of $reps)"
exit $status
