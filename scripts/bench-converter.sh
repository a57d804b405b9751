#!/usr/bin/env bash
# The converter against LibreOffice's headless converter, as people script batch RTF work: every
# RTF file of the fixture corpus (malformed/ aside), and a generated corpus of 200 documents of
# 10 KB to 1 MB, to text and to PDF; wrenpad-rtf with -j 1, -j 2 and its default (one worker a
# core), each tool warmed up first.
# Prints the median of three runs of each batch and the ratio beside the goal.
#   CONVERTER_BENCH_REPS     runs of each batch (3)
#   CONVERTER_BENCH_FORMATS  formats ("text pdf")
#   CONVERTER_BENCH_CORPORA  corpora ("fixtures generated")
#   CONVERTER_BENCH_JOBS     wrenpad-rtf's -j values, "cores" for its default ("1 2 cores")
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-build}"
case "$build" in /*) ;; *) build="$here/$build" ;; esac
reps="${CONVERTER_BENCH_REPS:-3}"
formats="${CONVERTER_BENCH_FORMATS:-text pdf}"
corpora="${CONVERTER_BENCH_CORPORA:-fixtures generated}"
jobs_list="${CONVERTER_BENCH_JOBS:-1 2 cores}"
seed="${BENCH_SEED:-20260514}"

cmake --build "$build" -j"${JOBS:-$(nproc)}" --target wrenpad-rtf >/dev/null
tool="$build/wrenpad-rtf"
command -v soffice >/dev/null || { echo "soffice missing: run scripts/install-deps.sh" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen
lo=(soffice "-env:UserInstallation=file://$tmp/lo-profile" --headless --norestore)

# 200 documents as a word processor writes them: a style sheet, fonts and colours, headings,
# paragraphs of bold, italic and coloured runs, bulleted lists and a table every few sections.
# Sizes run from 10 KB to about 1 MB, most of them small, as in a folder of real documents.
generate_corpus() { # folder
  local out=$1
  [ -f "$out/.complete" ] && return 0
  rm -rf "$out"
  mkdir -p "$out"
  awk -v seed="$seed" -v out="$out" '
    function word() { return words[int(rand() * nwords) + 1] }
    function sentence(n,   s, i) {
      s = word(); s = toupper(substr(s, 1, 1)) substr(s, 2)
      for (i = 1; i < n; i++) s = s " " word()
      return s "."
    }
    function run(   r) {
      r = rand()
      if (r < 0.1) return "{\\b " sentence(3) "} "
      if (r < 0.2) return "{\\i " sentence(4) "} "
      if (r < 0.25) return "{\\cf2 " sentence(3) "} "
      return sentence(int(rand() * 12) + 4) " "
    }
    BEGIN {
      srand(seed)
      nwords = split("harbour quay survey tide silt wall crane rail bollard iron stone ramp " \
        "slipway warehouse lighthouse water level notes measure metre south north east west " \
        "the a of and to in was were shows since last year old new small long wide deep", words)
      for (d = 0; d < 200; d++) {
        u = (d * 0.6180339887) % 1
        target = int(10240 * 100 ^ (u * u))
        file = sprintf("%s/doc%03d.rtf", out, d)
        head = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fprq2 Times New Roman;}" \
          "{\\f1\\fswiss\\fprq2 Arial;}}{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;}\n" \
          "{\\stylesheet{\\s0\\f0\\fs24 Normal;}{\\s1\\sbasedon0\\outlinelevel0\\keepn\\sb240\\sa120\\b\\f1\\fs32 heading 1;}}\n" \
          "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'"'"'01\\u8226 ?;}" \
          "{\\levelnumbers;}\\fi-360\\li720}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n" \
          "\\paperw11906\\paperh16838\\margl1440\\margr1440\\margt1440\\margb1440\n"
        printf "%s", head > file
        size = length(head)
        for (section = 1; size < target; section++) {
          s = sprintf("\\pard\\plain\\s1\\outlinelevel0\\keepn\\sb240\\sa120\\b\\f1\\fs32 Section %d\\par\n", section)
          for (p = 0; p < 4; p++) {
            s = s "\\pard\\plain\\s0\\qj\\sa120\\f0\\fs24 "
            for (r = 0; r < 6; r++) s = s run()
            s = s "\\par\n"
          }
          for (i = 0; i < 3; i++)
            s = s "{\\listtext\\'"'"'95\\tab}\\pard\\plain\\s0\\ls1\\fi-360\\li720\\f0\\fs24 " sentence(6) "\\par\n"
          if (section % 4 == 0) {
            for (row = 0; row < 4; row++) {
              s = s "\\trowd\\trgaph108\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\cellx3000\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\cellx6000\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\cellx9000\n"
              s = s "\\pard\\plain\\intbl\\f0\\fs20 " word() "\\cell " word() " " word() "\\cell " int(rand() * 1000) "\\cell\\row\n"
            }
          }
          printf "%s", s > file
          size += length(s)
        }
        printf "}\n" > file
        close(file)
      }
    }'
  touch "$out/.complete"
}

median() { sort -n | awk '{ v[NR] = $1; if ($1 == "fail") f = 1 } END { print f ? "fail" : v[int((NR + 1) / 2)] }'; }
seconds() { # command... -> wall seconds on stdout; the command's output in $tmp/log
  local t0 t1
  t0=$(date +%s.%N)
  if ! "$@" >"$tmp/log" 2>&1; then
    echo "FAILED: $1 $2 ... :" >&2; tail -n 5 "$tmp/log" >&2; return 1
  fi
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", b - a }'
}
count() { find "$1" -type f -name "*.$2" | wc -l; }

# First starts (LibreOffice makes its profile) are not what a batch costs.
warm=$(find "$here/tests/data/rtf-corpus/own" -name '*.rtf' | head -n 1)
"$tool" text "$warm" >/dev/null
"${lo[@]}" --convert-to txt --outdir "$tmp/warm" "$warm" >/dev/null 2>&1

status=0
printf '\n%-10s %-6s %5s %9s %13s %14s %7s %s\n' corpus format files MB 'wrenpad-rtf' 'LibreOffice_s' ratio goal
for corpus in $corpora; do
  case $corpus in
    fixtures)
      mapfile -t files < <(find "$here/tests/data/rtf-corpus" -name '*.rtf' -not -path '*/malformed/*' | sort) ;;
    generated)
      dir="$build/bench-data/converter-corpus-$seed"
      generate_corpus "$dir"
      mapfile -t files < <(find "$dir" -name '*.rtf' | sort) ;;
    *) echo "unknown corpus $corpus" >&2; exit 1 ;;
  esac
  mb=$(cat "${files[@]}" | wc -c | awk '{ printf "%.1f", $1 / 1048576 }')
  for format in $formats; do
    case $format in
      text) ext=txt lo_format="txt:Text (encoded):UTF8" goal=50 ;;
      pdf) ext=pdf lo_format=pdf goal=10 ;;
      *) echo "unknown format $format" >&2; exit 1 ;;
    esac
    theirs=$(for ((i = 0; i < reps; i++)); do
               rm -rf "$tmp/lo"
               seconds "${lo[@]}" --convert-to "$lo_format" --outdir "$tmp/lo" "${files[@]}" || echo fail
             done | median)
    lo_count=$(count "$tmp/lo" "$ext")
    for jobs in $jobs_list; do
      jarg=(-j "$jobs")
      [ "$jobs" = cores ] && { jarg=(); jobs="$(nproc)(default)"; }
      ours=$(for ((i = 0; i < reps; i++)); do
               rm -rf "$tmp/ours"
               seconds "$tool" "$format" "${jarg[@]}" -d "$tmp/ours" "${files[@]}" || echo fail
             done | median)
      if [ "$ours" = fail ] || [ "$theirs" = fail ]; then
        status=1
        printf '%-10s %-6s %5s %9s %13s %14s %7s %s\n' "$corpus" "$format" "${#files[@]}" "$mb" "$ours" "$theirs" - FAILED
        continue
      fi
      ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.1f", b / a }')
      verdict=$(awk -v r="$ratio" -v g="$goal" 'BEGIN { print (r >= g) ? "ok" : "MISSED" }')
      printf '%-10s %-6s %5s %9s %10s -j%s %14s %6sx >=%sx %s\n' "$corpus" "$format" "${#files[@]}" "$mb" \
        "$ours" "$jobs" "$theirs" "$ratio" "$goal" "$verdict"
    done
    echo "           outputs: wrenpad-rtf $(count "$tmp/ours" "$ext"), LibreOffice $lo_count"
  done
done
echo "(wall seconds for the whole batch, median of $reps runs each; LibreOffice in one process)"
exit $status
