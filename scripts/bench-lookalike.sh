#!/usr/bin/env bash
# The round trip's look, file by file: every corpus fixture (but the malformed ones) opened and
# saved by wrenpad, and opened and saved as RTF by LibreOffice itself; LibreOffice renders the
# original and both saved files, and wrenpad-bench compares each saved rendering with the
# original's (page counts, and a 0..1 look score: ink in place, block by block). The odt columns
# do the same for wrenpad's ODT of the original and for LibreOffice's own RTF to ODT conversion.
# The paper columns compare PDFs made straight from the original with LibreOffice's PDF of it:
# wrenpad's own (wrenpad-rtf pdf) and AbiWord's export (abiword --to=pdf, when it is installed:
# scripts/install-deps.sh --bench). Means and page-count shares follow, over all files and over
# those LibreOffice lays out on more than one page.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-build}"
case "$build" in /*) ;; *) build="$here/$build" ;; esac
corpus="$here/tests/data/rtf-corpus"

command -v soffice >/dev/null || { echo "soffice missing: run scripts/install-deps.sh" >&2; exit 1; }
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target wrenpad-bench wrenpad-rtf >/dev/null
bench="$build/bench/wrenpad-bench"
converter=$(find "$build" -name wrenpad-rtf -type f -perm -u+x | head -n 1)
export QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/in" "$tmp/lo" "$tmp/pdf" "$tmp/odt" "$tmp/own" "$tmp/abw"
lo() { # soffice with a private profile; converts the remaining arguments
  timeout 600 soffice -env:UserInstallation="file://$tmp/profile" --headless --norestore --nolockcheck \
    "$@" >>"$tmp/soffice.log" 2>&1 || { tail -n 20 "$tmp/soffice.log" >&2; exit 1; }
}

names=()
while IFS= read -r rel; do
  name=${rel%.rtf}; name=${name//\//--}
  names+=("$name")
  cp "$corpus/$rel" "$tmp/in/$name.rtf"
  "$converter" rtf "$corpus/$rel" >"$tmp/in/$name.wrenpad.rtf" 2>/dev/null || : >"$tmp/in/$name.wrenpad.rtf"
  "$converter" odt -o "$tmp/odt/$name.wodt.odt" "$corpus/$rel" 2>/dev/null || :
  "$converter" pdf -o "$tmp/own/$name.pdf" "$corpus/$rel" 2>/dev/null || :
  if command -v abiword >/dev/null; then
    # AbiWord writes its PDF beside its input.
    cp "$corpus/$rel" "$tmp/abw/$name.rtf"
    (cd "$tmp/abw" && timeout 120 abiword --to=pdf "$name.rtf" >/dev/null 2>&1) || :
  fi
done < <(cd "$corpus" && find . -name '*.rtf' -not -path '*/malformed/*' | sed 's|^\./||' | sort)

originals=()
for n in "${names[@]}"; do originals+=("$tmp/in/$n.rtf"); done
lo --convert-to rtf --outdir "$tmp/lo" "${originals[@]}"
for n in "${names[@]}"; do
  [ -s "$tmp/lo/$n.rtf" ] && mv "$tmp/lo/$n.rtf" "$tmp/in/$n.libreoffice.rtf"
done
lo --convert-to odt --outdir "$tmp/lo" "${originals[@]}"
for n in "${names[@]}"; do
  [ -s "$tmp/lo/$n.odt" ] && mv "$tmp/lo/$n.odt" "$tmp/odt/$n.loodt.odt"
done
lo --convert-to pdf --outdir "$tmp/pdf" "$tmp"/in/*.rtf "$tmp"/odt/*.odt
# LibreOffice's batch now and then stops short of its last files: those go again one by one.
for f in "$tmp"/in/*.rtf "$tmp"/odt/*.odt; do
  b=$(basename "$f"); b=${b%.*}
  [ -s "$tmp/pdf/$b.pdf" ] || (lo --convert-to pdf --outdir "$tmp/pdf" "$f") || :
done

score() { # before.pdf after.pdf -> "pages score", or "- -" when a rendering is missing
  local out
  if [ -s "$2" ] && out=$("$bench" lookalike "$1" "$2" 2>/dev/null); then
    sed -n 's/.*pages_after=\([0-9]*\) score=\([0-9.]*\).*/\1 \2/p' <<<"$out"
  else
    echo "- -"
  fi
}

echo
echo "Round-trip look (LibreOffice renders; pages before -> after; look: share of ink in place, 0..1):"
printf '%-72s %5s | %7s %6s | %7s %6s | %7s %6s | %7s %6s | %7s %6s | %7s %6s\n' file pages wrenpad look LibreO look \
  w.odt look LO.odt look w.pdf look AbiWord look
kept_w=0 kept_l=0 sum_w=0 sum_l=0 n=0 kept_wo=0 kept_lo=0 sum_wo=0 sum_lo=0
paper=""  # per file: multi-page (0/1), own pages kept, own look, AbiWord pages kept, AbiWord look
for name in "${names[@]}"; do
  pdf="$tmp/pdf/$name"
  pages=$(pdfinfo "$pdf.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
  read -r pw sw <<<"$(score "$pdf.pdf" "$pdf.wrenpad.pdf")"
  read -r pl sl <<<"$(score "$pdf.pdf" "$pdf.libreoffice.pdf")"
  read -r pwo swo <<<"$(score "$pdf.pdf" "$pdf.wodt.pdf")"
  read -r plo slo <<<"$(score "$pdf.pdf" "$pdf.loodt.pdf")"
  read -r pp sp <<<"$(score "$pdf.pdf" "$tmp/own/$name.pdf")"
  read -r pa sa <<<"$(score "$pdf.pdf" "$tmp/abw/$name.pdf")"
  printf '%-72s %5s | %7s %6s | %7s %6s | %7s %6s | %7s %6s | %7s %6s | %7s %6s\n' "${name//--//}" "${pages:--}" "$pw" "$sw" "$pl" "$sl" \
    "$pwo" "$swo" "$plo" "$slo" "$pp" "$sp" "$pa" "$sa"
  paper+="$([ "${pages:-0}" -gt 1 ] && echo 1 || echo 0) $([ "$pp" = "$pages" ] && echo 1 || echo 0) $sp $([ "$pa" = "$pages" ] && echo 1 || echo 0) $sa"$'\n'
  n=$((n + 1))
  [ "$pwo" = "$pages" ] && kept_wo=$((kept_wo + 1))
  [ "$plo" = "$pages" ] && kept_lo=$((kept_lo + 1))
  sum_wo=$(awk -v a="$sum_wo" -v b="$swo" 'BEGIN { print a + (b == "-" ? 0 : b) }')
  sum_lo=$(awk -v a="$sum_lo" -v b="$slo" 'BEGIN { print a + (b == "-" ? 0 : b) }')
  [ "$pw" = "$pages" ] && kept_w=$((kept_w + 1))
  [ "$pl" = "$pages" ] && kept_l=$((kept_l + 1))
  sum_w=$(awk -v a="$sum_w" -v b="$sw" 'BEGIN { print a + (b == "-" ? 0 : b) }')
  sum_l=$(awk -v a="$sum_l" -v b="$sl" 'BEGIN { print a + (b == "-" ? 0 : b) }')
done
awk -v n="$n" -v kw="$kept_w" -v kl="$kept_l" -v sw="$sum_w" -v sl="$sum_l" 'BEGIN {
  printf "%d files: page count kept by wrenpad %d, by LibreOffice %d; mean look wrenpad %.3f, LibreOffice %.3f\n",
    n, kw, kl, sw / n, sl / n }'
awk -v n="$n" -v kw="$kept_wo" -v kl="$kept_lo" -v sw="$sum_wo" -v sl="$sum_lo" 'BEGIN {
  printf "ODT: page count kept by wrenpad %d, by LibreOffice %d; mean look wrenpad %.3f, LibreOffice %.3f\n",
    kw, kl, sw / n, sl / n }'
awk '
  NF == 5 {
    for (g = 0; g <= $1; g++) {  # group 0: all files; group 1: multi-page ones
      n[g]++; kp[g] += $2; sp[g] += ($3 == "-" ? 0 : $3); ka[g] += $4; sa[g] += ($5 == "-" ? 0 : $5)
    }
  }
  END {
    split("all files,multi-page files", label, ",")
    for (g = 0; g <= 1; g++) if (n[g] > 0)
      printf "Paper, %s (%d): LibreOffice'"'"'s page count: wrenpad pdf %.0f%%, AbiWord %.0f%%; mean look: wrenpad pdf %.3f, AbiWord %.3f\n",
        label[g + 1], n[g], 100 * kp[g] / n[g], 100 * ka[g] / n[g], sp[g] / n[g], sa[g] / n[g]
  }' <<<"$paper"
