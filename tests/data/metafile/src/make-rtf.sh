#!/usr/bin/env bash
# Writes ../rtf/metafiles_all_kinds.rtf: every picture of this folder's parent in one document,
# as a word processor stores them (WMF without its placeable header, sizes from the pictures
# themselves), and a linked document whose preview is the page of text; and
# ../rtf/device_dependent_bitmaps.rtf with the \wbitmap pictures (which LibreOffice 7.4 refuses
# to open, so they stay out of the first). Needs coreutils only.
# The bitmaps and small metafiles in ../written are written by the player's tests:
#   WRENPAD_WRITE_PICTURES=../written tst_metafile_player; ... tst_metafile_bitmaps
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p rtf
out=rtf/metafiles_all_kinds.rtf
ddbs=rtf/device_dependent_bitmaps.rtf

hex() { od -An -v -tx1 "$1" | tr -d ' \n' | fold -w 128; echo; }
hexFrom() { tail -c +"$(( $2 + 1 ))" "$1" | od -An -v -tx1 | tr -d ' \n' | fold -w 128; echo; }
u16() { od -An -j "$2" -N 2 -t d2 --endian=little "$1" | tr -d ' '; }
u32() { od -An -j "$2" -N 4 -t d4 --endian=little "$1" | tr -d ' '; }

# WMF: the placeable header's box (in 1/inch inch) gives the size; the bits after it are stored.
wmf() {
  local f=$1 l t r b inch w h
  if [ "$(u32 "$f" 0)" != -1698247209 ]; then # no placeable header: shown 2 inches square
    echo "{\\pict\\wmetafile8\\picw5080\\pich5080\\picwgoal2880\\pichgoal2880"
    hex "$f"
    echo "}"
    return
  fi
  l=$(u16 "$f" 6); t=$(u16 "$f" 8); r=$(u16 "$f" 10); b=$(u16 "$f" 12); inch=$(u16 "$f" 14)
  w=$(( (r - l) * 2540 / inch )); h=$(( (b - t) * 2540 / inch ))
  echo "{\\pict\\wmetafile8\\picw$w\\pich$h\\picwgoal$(( (r - l) * 1440 / inch ))\\pichgoal$(( (b - t) * 1440 / inch ))"
  hexFrom "$f" 22
  echo "}"
}
# EMF: the frame, in hundredths of a millimetre.
emf() {
  local f=$1 w h
  w=$(( $(u32 "$f" 32) - $(u32 "$f" 24) )); h=$(( $(u32 "$f" 36) - $(u32 "$f" 28) ))
  echo "{\\pict\\emfblip\\picw$w\\pich$h\\picwgoal$(( w * 1440 / 2540 ))\\pichgoal$(( h * 1440 / 2540 ))"
  hex "$f"
  echo "}"
}
# Bitmaps are tiny: each shown 10 twips a pixel... times 24, so that every pixel is seen.
dib() {
  local f=$1 w h
  if [ "$(u32 "$f" 0)" = 12 ]; then w=$(u16 "$f" 4); h=$(u16 "$f" 6); else w=$(u32 "$f" 4); h=$(u32 "$f" 8); fi
  h=${h#-}
  echo "{\\pict\\dibitmap0\\picw$w\\pich$h\\picwgoal$(( w * 240 ))\\pichgoal$(( h * 240 ))"
  hex "$f"
  echo "}"
}
ddb() { # shape from the name: <name>.w<W>.h<H>.wb<B>.bpp<P>.pl<N>.ddb
  local f=$1 n w h wb bpp pl
  n=$(basename "$f")
  w=$(sed 's/.*\.w\([0-9]*\)\..*/\1/' <<<"$n"); h=$(sed 's/.*\.h\([0-9]*\)\..*/\1/' <<<"$n")
  wb=$(sed 's/.*\.wb\([0-9]*\)\..*/\1/' <<<"$n"); bpp=$(sed 's/.*\.bpp\([0-9]*\)\..*/\1/' <<<"$n")
  pl=$(sed 's/.*\.pl\([0-9]*\)\..*/\1/' <<<"$n")
  echo "{\\pict\\wbitmap0\\wbmbitspixel$bpp\\wbmplanes$pl\\wbmwidthbytes$wb\\picw$w\\pich$h\\picwgoal$(( w * 240 ))\\pichgoal$(( h * 240 ))"
  hex "$f"
  echo "}"
}
para() { echo "\\pard\\sa120 $1\\par"; }
header() {
  echo '{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\froman\fcharset0 Times New Roman;}}'
  echo '\paperw11906\paperh16838\margl1134\margr1134\margt1134\margb1134\f0\fs22'
}

{
  header
  para "Pictures a word processor writes: Windows metafiles, enhanced metafiles and bitmaps."
  for f in draw_*.wmf; do para "${f%.wmf} (WMF):"; echo "\\pard\\sa120"; wmf "$f"; echo "\\par"; done
  for f in draw_shapes.emf draw_chart.emf draw_equation.emf; do
    para "${f%.emf} (EMF):"; echo "\\pard\\sa120"; emf "$f"; echo "\\par"
  done
  para "A linked document, shown by its preview:"
  echo '\pard\sa120{\object\objlink\objw11906\objh16838{\*\objclass Word.Document.12}{\*\objdata 0105000002000000}{\result'
  emf draw_page_of_text.emf
  echo '}}\par'
  for f in written/*.wmf; do para "$(basename "${f%.wmf}"):"; echo "\\pard\\sa120"; wmf "$f"; echo "\\par"; done
  for f in written/*.emf; do para "$(basename "${f%.emf}"):"; echo "\\pard\\sa120"; emf "$f"; echo "\\par"; done
  for f in written/*.dib; do [ "$(head -c 2 "$f" | tr -d "\\0")" = BM ] && continue; para "$(basename "${f%.dib}"):"; echo "\\pard\\sa120"; dib "$f"; echo "\\par"; done
  echo '}'
} >"$out"
{
  header
  for f in written/*.ddb; do para "$(basename "$f"):"; echo "\\pard\\sa120"; ddb "$f"; echo "\\par"; done
  echo '}'
} >"$ddbs"
echo "wrote $out $ddbs"
