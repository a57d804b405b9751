#!/usr/bin/env bash
# Installs the Debian packages wrenpad needs to build, run and test, asking apt only for the
# ones that are missing so that a second run costs nothing.
set -euo pipefail

PKGS=(
  g++ make cmake pkg-config
  qt6-base-dev qt6-webengine-dev qt6-svg-dev
  fonts-dejavu-core
  # Metric-compatible stand-ins for Times New Roman, Arial, Courier New, Calibri and Cambria:
  # with them, documents written on Windows break lines and pages where their authors saw them.
  fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea
  xvfb xauth            # headless test runs on a real X server
  openbox x11-utils     # a window manager on that server (xprop tells when it is up)
  poppler-utils         # pdftotext, to read printed PDFs back in tests
  libreoffice-writer-nogui   # the RTF interoperability peer in tests
  unzip                 # reads back the converter's ODT in tests
  cmark-gfm             # reads back the converter's Markdown in tests
  dpkg-dev file         # make deb: dpkg-shlibdeps, and CPack's search for programs
  desktop-file-utils appstream man-db   # the package's desktop entry, metainfo and man page
)
if [ "${1:-}" = "--fuzz" ]; then
  PKGS+=(clang libclang-rt-14-dev)
fi
if [ "${1:-}" = "--bench" ]; then
  PKGS+=(valgrind)      # instruction counts: steadier than times on a busy machine
  PKGS+=(abiword)       # the look table's other PDF export, beside wrenpad's
fi

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=900 update -q
$SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
