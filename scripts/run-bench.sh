#!/usr/bin/env bash
# Codec benchmarks: load, save and peak memory of RTF written by a real word processor, and of a
# manual in Word 97's RTF that wrenpad-bench writes itself, against the floor (the same document
# built straight through QTextCursor from already-parsed runs); the editor's first page,
# responsiveness and selection attributes; the look of each corpus file after a round trip.
# Prints each figure with its target. Generated documents are cached in <build>/bench-data.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-build}"
case "$build" in /*) ;; *) build="$here/$build" ;; esac
data="$build/bench-data"
seed="${BENCH_SEED:-20260514}"
mkdir -p "$data"

cmake --build "$build" -j"${JOBS:-$(nproc)}" --target wrenpad-bench wrenpad-rtf >/dev/null
bench="$build/bench/wrenpad-bench"
export QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96

# Sections per document: LibreOffice writes about 5 KB of RTF per generated section.
declare -A SECTIONS=([100k]=20 [2m]=400 [20m]=4000)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

generate() { # name -> $data/gen-<seed>-<name>.rtf
  local name=$1 out="$data/gen-$seed-$1.rtf"
  if [ ! -s "$out" ]; then
    command -v soffice >/dev/null || { echo "soffice missing: run scripts/install-deps.sh" >&2; exit 1; }
    echo "generating $name RTF through LibreOffice (cached in $data)..." >&2
    "$bench" generate "$tmp/gen-$seed-$name.html" "${SECTIONS[$name]}" "$seed"
    timeout 900 soffice -env:UserInstallation="file://$tmp/lo-profile" --headless --norestore \
      --infilter="HTML (StarWriter)" --convert-to rtf --outdir "$tmp" "$tmp/gen-$seed-$name.html" \
      >"$tmp/soffice.log" 2>&1 || { cat "$tmp/soffice.log" >&2; exit 1; }
    mv "$tmp/gen-$seed-$name.rtf" "$out"
  fi
  echo "$out"
}

# A long manual in Word 97's RTF, written directly by wrenpad-bench (no converter in between).
generate_word97() {
  local out="$data/gen-$seed-word97-1m.rtf"
  [ -s "$out" ] || "$bench" generate-rtf "$out" "$seed" || { echo "cannot generate $out" >&2; exit 1; }
  echo "$out"
}

files=()
for name in 100k 2m 20m; do files+=("$(generate "$name")"); done
files+=("$(generate_word97)")
# What the table calls each file: the generated Word 97 manual says what it is.
label() {
  case "$1" in
    *-word97-1m.rtf) echo "generated 1 MB Word-97-like (styles, fields)" ;;
    *) basename "$1" | cut -c1-44 ;;
  esac
}

# field <key> <RESULT line>
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }
run() { # one measurement in its own process; prints its RESULT line
  local out
  out=$("$bench" "$@" 2>"$tmp/err") || { echo "FAILED: wrenpad-bench $* : $(tail -n 3 "$tmp/err")" >&2; return 1; }
  grep '^RESULT' <<<"$out"
}
verdict() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? "ok" : "MISSED" }'; }

echo
printf '%-44s %9s %9s %9s %6s %-6s %8s %8s %6s %-6s %9s %-6s\n' \
  file size_KB load_ms floor_ms ratio '<=1.5' load_MB floor_MB ratio '<=2' save_ms '<=load'
status=0
for f in "${files[@]}"; do
  size_kb=$(( $(stat -c %s "$f") / 1024 ))
  # Small documents load in milliseconds: more repeats for a steady fastest time.
  reps=3; [ "$size_kb" -le 5000 ] && reps=5; [ "$size_kb" -le 500 ] && reps=30
  runs="$tmp/$(basename "$f").runs"
  if ! run extract "$f" "$runs" >/dev/null; then status=1; continue; fi
  load=$(run load "$f" "$reps") || { status=1; continue; }
  floor=$(run floor "$runs" "$reps") || { status=1; continue; }
  save=$(run save "$f" "$reps") || { status=1; continue; }
  lms=$(field ms "$load"); fms=$(field ms "$floor"); sms=$(field ms "$save")
  lmb=$(field peak_mb "$load"); fmb=$(field peak_mb "$floor")
  tr=$(awk -v a="$lms" -v b="$fms" 'BEGIN { printf "%.2f", a / b }')
  mr=$(awk -v a="$lmb" -v b="$fmb" 'BEGIN { printf "%.2f", a / b }')
  printf '%-44s %9s %9.1f %9.1f %6s %-6s %8s %8s %6s %-6s %9.1f %-6s\n' \
    "$(label "$f")" "$size_kb" "$lms" "$fms" "$tr" "$(verdict "$tr" 1.5)" \
    "$lmb" "$fmb" "$mr" "$(verdict "$mr" 2)" "$sms" "$(verdict "$sms" "$lms")"
  echo "    load:  $(cut -d' ' -f2- <<<"$load")"
  echo "    floor: $(cut -d' ' -f2- <<<"$floor")"
  echo "    save:  $(cut -d' ' -f2- <<<"$save")"
done
echo "(ms: fastest of the repeats; MB: the process's peak resident memory, VmHWM; phase_mb: the"
echo " peak above what the process held before the phase. Load and floor each hold their input.)"

# Paper: long documents through the page layout to PDF, as printing lays them out; wall seconds,
# the fastest of three runs.
converter=$(find "$build" -name wrenpad-rtf -type f -perm -u+x | head -n 1)
echo
printf '%-44s %9s %6s %7s\n' file size_KB pages pdf_s
for f in "${files[1]}" "${files[3]}"; do
  best=""
  for _ in 1 2 3; do
    t0=$(date +%s.%N)
    "$converter" pdf --timeout 0 -o "$tmp/paper.pdf" "$f" >/dev/null 2>"$tmp/err" \
      || { echo "FAILED: wrenpad-rtf pdf $f: $(tail -n 3 "$tmp/err")" >&2; status=1; best=""; break; }
    t1=$(date +%s.%N)
    best=$(awk -v a="$best" -v b="$(awk -v x="$t0" -v y="$t1" 'BEGIN { print y - x }')" 'BEGIN { print (a == "" || b < a) ? b : a }')
  done
  [ -n "$best" ] && printf '%-44s %9s %6s %7.2f\n' "$(label "$f")" "$(( $(stat -c %s "$f") / 1024 ))" \
    "$(pdfinfo "$tmp/paper.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')" "$best"
done

# Instructions, counted by callgrind: unlike times, the same on every run. Small files count a
# second load less the first, so that tables built once per process are left out. The targets
# are the ratios of the reader before it kept what the view does not show.
if command -v valgrind >/dev/null; then
  instr() { # <toggle pattern> <bench args...> -> instructions inside the pattern
    valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect="$1" "$bench" "${@:2}" 2>&1 \
      | sed -n 's/.*refs: *//p' | tr -d ','
  }
  declare -A ITARGET=([100k]=1.82 [2m]=1.70 [word97-1m]=1.51)
  echo
  printf '%-44s %12s %12s %6s %s\n' file load_Minstr floor_Minstr ratio target
  for f in "${files[0]}" "${files[1]}" "${files[3]}"; do
    key=$(basename "$f" .rtf); key=${key#gen-$seed-}
    runs="$tmp/$(basename "$f").runs"
    [ -s "$runs" ] || continue
    if [ "$(stat -c %s "$f")" -le 500000 ]; then
      load=$(( $(instr '*Reader::run*' load "$f" 2) - $(instr '*Reader::run*' load "$f" 1) ))
      floor=$(( $(instr 'bench::build*' floor "$runs" 2) - $(instr 'bench::build*' floor "$runs" 1) ))
    else
      load=$(instr '*Reader::run*' load "$f" 1); floor=$(instr 'bench::build*' floor "$runs" 1)
    fi
    r=$(awk -v a="$load" -v b="$floor" 'BEGIN { printf "%.3f", a / b }')
    printf '%-44s %12.2f %12.2f %6s <=%s %s\n' "$(label "$f")" "$(awk -v a="$load" 'BEGIN{print a/1e6}')" \
      "$(awk -v a="$floor" 'BEGIN{print a/1e6}')" "$r" "${ITARGET[$key]}" "$(verdict "$r" "${ITARGET[$key]}")"
  done
  # Where a load's instructions go, by stage: the tokenizer; the reader's dispatch of words and
  # text (the rest of the codec); keeping the words and groups the view does not show; building
  # character and paragraph formats; insertion into the QTextDocument (Qt Gui); Qt Core and the
  # C and C++ runtimes. The floor is all insertion and runtime.
  stages() { # <toggle pattern> <bench args...>
    valgrind --tool=callgrind --callgrind-out-file="$tmp/stages.cg" --toggle-collect="$1" "$bench" "${@:2}" \
      >/dev/null 2>&1 || return 1
    callgrind_annotate --auto=no --threshold=100 "$tmp/stages.cg" 2>/dev/null | awk '
      /^ *[0-9,]+ +\([ 0-9.]+%\) +[^ ]/ && !/PROGRAM TOTALS/ {
        v = $1; gsub(",", "", v)
        if ($0 ~ /core\/Tokenizer\./) s = "tokenise"
        else if ($0 ~ /reader\/(KeptWords|RawGroups|DocumentRecord)\./) s = "kept_words"
        else if ($0 ~ /reader\/(Formats|Styles)\.|core\/StyleSheet\./) s = "formats"
        else if ($0 ~ /libQt6Gui/) s = "insertion"
        else if ($0 ~ /libQt6Core|libc\.so|libstdc/) s = "runtime"
        else s = "dispatch"
        sum[s] += v; total += v
      }
      END {
        n = split("tokenise dispatch kept_words formats insertion runtime", order, " ")
        for (i = 1; i <= n; ++i) printf "%s %.0f  ", order[i], sum[order[i]] / 1e6
        printf "total %.0f Minstr\n", total / 1e6
      }'
  }
  big="${files[2]}"; runs="$tmp/$(basename "$big").runs"
  if [ -s "$runs" ]; then
    echo
    echo "$(label "$big"), by stage (Minstr):"
    echo "  load:  $(stages '*Reader::run*' load "$big" 1)"
    echo "  floor: $(stages 'bench::build*' floor "$runs" 1)"
  fi
else
  echo "(valgrind missing: instruction counts skipped; scripts/install-deps.sh --bench installs it)"
fi
"$here/scripts/bench-lookalike.sh" "$build" || status=1

# Metafiles: each drawn at its own size at 96 dpi, the fastest of 20 draws.
echo
printf '%-52s %10s %9s\n' metafile size_px draw_ms
for f in "$here"/tests/data/metafile/*.wmf "$here"/tests/data/metafile/*.emf \
    "$here"/tests/data/metafile/written/*.wmf "$here"/tests/data/metafile/written/*.emf; do
  if m=$(run metafile "$f" 20); then
    printf '%-52s %10s %9.2f\n' "$(basename "$f")" "$(field width "$m")x$(field height "$m")" "$(field ms "$m")"
  else
    status=1
  fi
done
# The editor's first paint of 40 metafile pictures (8 a line, 1 x 0.75 in each), in instructions,
# against the same document with the pictures as grey boxes (an unknown picture kind).
pictures40() { # <out.rtf> <kind words to use instead, or empty>
  awk -v swap="$2" '
    /^\{\\pict\\(wmetafile|emfblip)/ { inpict = 1; body = "" }
    inpict { body = body $0 "\n" }
    inpict && /^\}/ { inpict = 0; pics[n++] = body }
    END {
      print "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\pard"
      for (i = 0; i < 40; i++) {
        p = pics[i % n]
        sub(/\\picwgoal[0-9]+/, "\\picwgoal1440", p); sub(/\\pichgoal[0-9]+/, "\\pichgoal1080", p)
        if (swap != "") { sub(/\\wmetafile[0-9]*/, swap, p); sub(/\\emfblip/, swap, p) }
        printf "%s", p
        if (i % 8 == 7) print "\\par"
      }
      print "}"
    }' "$here/tests/data/metafile/rtf/metafiles_all_kinds.rtf" >"$1"
}
pictures40 "$tmp/pictures40.rtf" ""
pictures40 "$tmp/grey40.rtf" "\\macpict"
if command -v valgrind >/dev/null && run paint "$tmp/pictures40.rtf" >/dev/null 2>&1; then
  pm=$(instr 'bench::paintFirst*' paint "$tmp/pictures40.rtf")
  pg=$(instr 'bench::paintFirst*' paint "$tmp/grey40.rtf")
  r=$(awk -v a="$pm" -v b="$pg" 'BEGIN { printf "%.2f", a / b }')
  echo "Editor's first paint, 40 metafile pictures: $(awk -v a="$pm" 'BEGIN{printf "%.1f", a/1e6}') Minstr," \
       "as grey boxes $(awk -v a="$pg" 'BEGIN{printf "%.1f", a/1e6}') Minstr: ratio $r (target <= 2: $(verdict "$r" 2))"
else
  echo "(the first paint of 40 pictures needs the full build and valgrind)"
fi
"$here/scripts/bench-metafile-look.sh" "$build" || status=1

echo
if attrs=$(run attrs "${files[1]}" 2>/dev/null); then
  ams=$(field ms "$attrs"); ums=$(field uniform_ms "$attrs")
  echo "Six selection attributes, whole 2 MB document selected, timed from the selection change:"
  echo "  as generated (mixed): $ams ms first, $(field best_ms "$attrs") ms repeated;" \
       "uniform up to the last character (every run read): $ums ms first," \
       "$(field uniform_best_ms "$attrs") ms repeated (target < 16 ms: $(verdict "$ums" 16))"
else
  echo "Selection attributes and editor figures need the full build (not WRENPAD_CODEC_ONLY)."
  exit $status
fi
if editor=$(run editor "${files[2]}"); then
  fp=$(field first_paint_ms "$editor")
  gap=$(field max_gap_ms "$editor")
  echo "Editor, 20 MB document: first page painted $fp ms after the open (target <= 500 ms:" \
       "$(verdict "$fp" 500)), of which the open itself $(field load_ms "$editor") ms;" \
       "the whole read and laid out by $(field layout_done_ms "$editor") ms with the event loop's" \
       "longest stall $gap ms (target <= 100 ms: $(verdict "$gap" 100); $(field ticks "$editor") timer ticks)." \
       "The whole read's parts, measured again apart:" \
       "reading $(field read_only_ms "$editor") ms, handing the document to the box" \
       "$(field set_document_ms "$editor") ms."
else
  status=1
fi
"$here/scripts/bench-converter.sh" "$build" || status=1
exit $status
