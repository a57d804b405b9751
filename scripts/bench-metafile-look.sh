#!/usr/bin/env bash
# Each metafile and bitmap of tests/data/metafile/rtf, alone in an RTF document at four times its
# goal size, rendered to PDF by wrenpad-rtf and by LibreOffice; wrenpad-bench compares the two
# (the look score of the round-trip test: ink in place, 0..1; target >= 0.9).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-build}"
case "$build" in /*) ;; *) build="$here/$build" ;; esac
command -v soffice >/dev/null || { echo "soffice missing: run scripts/install-deps.sh" >&2; exit 1; }
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target wrenpad-bench wrenpad-rtf >/dev/null
bench="$build/bench/wrenpad-bench"
converter=$(find "$build" -name wrenpad-rtf -type f -perm -u+x | head -n 1)
export QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96
tmp=${METAFILE_LOOK_DIR:-$(mktemp -d)}
[ -n "${METAFILE_LOOK_DIR:-}" ] || trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/one" "$tmp/lo"

# One document a picture: the label paragraph names it, the picture paragraph after it holds it.
for src in "$here"/tests/data/metafile/rtf/metafiles_all_kinds.rtf; do
  awk -v dir="$tmp/one" '
    /^\\pard\\sa120 .*:\\par$/ { name = $0; sub(/^\\pard\\sa120 /, "", name); sub(/:\\par$/, "", name);
                                 gsub(/[^A-Za-z0-9_]+/, "_", name); next }
    /\{\\object/ { inobj = 1; inpict = 1; body = $0 "\n"; sub(/^\\pard\\sa120/, "", body); next }
    /^\{\\pict/ { inpict = 1; if (!inobj) body = "" }
    inpict { body = body $0 "\n" }
    inpict && /^\}/ {
      inpict = 0
      # Four times the goal size, on a page that holds it with half-inch margins (and no more
      # than the largest page the reader takes, 44 inches).
      match(body, /\\picwgoal[0-9]+/); w = substr(body, RSTART + 9, RLENGTH - 9)
      match(body, /\\pichgoal[0-9]+/); h = substr(body, RSTART + 9, RLENGTH - 9)
      k = 4; big = (w > h ? w : h); if (big * k > 63360 - 1600) k = (63360 - 1600) / big
      w = int(w * k); h = int(h * k)
      sub(/\\picwgoal[0-9]+/, "\\picwgoal" w, body); sub(/\\pichgoal[0-9]+/, "\\pichgoal" h, body)
      # An object is shown at its own size: the same.
      sub(/\\objw[0-9]+/, "\\objw" w, body); sub(/\\objh[0-9]+/, "\\objh" h, body)
      if (inobj) body = body "}}"
      inobj = 0
      f = dir "/" name ".rtf"
      printf "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\paperw%d\\paperh%d\\margl720\\margr720\\margt720\\margb720\n\\pard ", w + 1600, h + 1600 > f
      printf "%s\\par}\n", body > f
      close(f)
    }' "$src"
done

[ -n "${METAFILE_LOOK_ONLY:-}" ] || timeout 900 soffice -env:UserInstallation="file://$tmp/profile" --headless --norestore --nolockcheck \
  --convert-to pdf --outdir "$tmp/lo" "$tmp"/one/*.rtf >"$tmp/soffice.log" 2>&1 || { tail -n 20 "$tmp/soffice.log" >&2; exit 1; }

echo
echo "Pictures at 4x goal size, wrenpad against LibreOffice (look: share of ink in place, 0..1):"
printf '%-52s %6s %s\n' picture look '>=0.9'
status=0 n=0 met=0
for rtf in "$tmp"/one/${METAFILE_LOOK_ONLY:-*}.rtf; do
  name=$(basename "$rtf" .rtf)
  "$converter" pdf -o "$tmp/$name.wrenpad.pdf" "$rtf" 2>/dev/null || : >"$tmp/$name.wrenpad.pdf"
  score=-
  if [ -s "$tmp/lo/$name.pdf" ] && [ -s "$tmp/$name.wrenpad.pdf" ] \
      && out=$("$bench" lookalike "$tmp/lo/$name.pdf" "$tmp/$name.wrenpad.pdf" 2>/dev/null); then
    score=$(sed -n 's/.* score=\([0-9.]*\).*/\1/p' <<<"$out")
  fi
  verdict=$(awk -v s="$score" 'BEGIN { print (s != "-" && s >= 0.9) ? "ok" : "MISSED" }')
  n=$((n + 1)); [ "$verdict" = ok ] && met=$((met + 1))
  printf '%-52s %6s %s\n' "$name" "$score" "$verdict"
done
echo "$met of $n pictures at >= 0.9"
exit $status
