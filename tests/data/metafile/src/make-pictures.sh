#!/usr/bin/env bash
# Remakes the pictures of tests/data/metafile from the drawings in this folder. Not part of the
# build or the tests: the outputs are committed. Tool used (Debian 12): LibreOffice 7.4.7
# (libreoffice-draw-nogui).
set -euo pipefail
cd "$(dirname "$0")"
out=..
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
lo() { soffice -env:UserInstallation="file://$tmp/profile" --headless --norestore "$@" >/dev/null; }

for kind in emf wmf; do
  lo --convert-to "$kind" --outdir "$tmp" shapes.svg chart.svg equation.svg
  for name in shapes chart equation; do mv "$tmp/$name.$kind" "$out/draw_$name.$kind"; done
done
# A page of text as an enhanced metafile: the preview Word keeps of an embedded document.
lo --convert-to emf --outdir "$tmp" page.svg
mv "$tmp/page.emf" "$out/draw_page_of_text.emf"
