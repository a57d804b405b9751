#!/usr/bin/env bash
# Builds the Debian package from a full build and checks it the way a desktop meets it: unpacked
# into a temporary root with dpkg -x, each file is looked up where the desktop looks (PATH,
# XDG_DATA_DIRS for desktop entries, icons and metainfo, MANPATH), validated, and the installed
# converter is run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-build}"
case "$build" in /*) ;; *) build="$here/$build" ;; esac

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
ok() { echo "ok    $*"; }
fail() { echo "FAIL  $*"; failures=$((failures + 1)); }
check() { # description command...
  local what=$1; shift
  if "$@" >"$tmp/out" 2>&1; then ok "$what"; else fail "$what"; sed 's/^/      /' "$tmp/out"; fi
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/wrenpad_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB) >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log" >&2; exit 1; }
[ -f "$deb" ] || { echo "FAIL  cpack made no $deb" >&2; exit 1; }
echo "== dpkg -I $(basename "$deb")"
dpkg-deb --info "$deb"
echo "=="

root="$tmp/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"

check "version $version from the project" test "$(dpkg-deb -f "$deb" Version)" = "$version"
depends=$(dpkg-deb -f "$deb" Depends)
check "dependencies from dpkg-shlibdeps" grep -q 'libqt6core6 (>=' <<<"$depends"
check "Chromium's helper program among them" grep -q 'libqt6webenginecore6-bin' <<<"$depends"

# Programs, found on PATH.
for program in wrenpad wrenpad-rtf; do
  check "$program on PATH" env PATH="$root/usr/bin" /bin/sh -c "command -v $program"
done
check "web engine module where the editor looks beside /usr/bin" \
  test -f "$root/usr/lib/wrenpad/wrenpad_webengine.so"

# The desktop entry, found through XDG_DATA_DIRS; its program and icon.
desktop=$(grep -l '^Exec=wrenpad' "$share"/applications/*.desktop 2>/dev/null | head -n 1 || true)
if [ -n "$desktop" ]; then
  ok "desktop entry $(basename "$desktop")"
  check "desktop-file-validate" desktop-file-validate "$desktop"
  # The editor opens no file named on its command line, so no file manager may offer it one.
  check "it claims no file types" sh -c "! grep -q '^MimeType=' '$desktop'"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  check "its Exec=$exec_name is installed" test -x "$root/usr/bin/$exec_name"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  check "its Icon=$icon in the hicolor theme" \
    sh -c "ls '$share'/icons/hicolor/*/apps/'$icon'.svg '$share'/icons/hicolor/*/apps/'$icon'.png 2>/dev/null | grep -q ."
else
  fail "no desktop entry for wrenpad in usr/share/applications"
fi

# AppStream metainfo, and the desktop entry it launches.
metainfo=$(ls "$share"/metainfo/*.metainfo.xml 2>/dev/null | head -n 1 || true)
if [ -n "$metainfo" ]; then
  ok "metainfo $(basename "$metainfo")"
  check "appstreamcli validate" appstreamcli validate --no-net "$metainfo"
  check "it claims no file types" sh -c "! grep -q '<mediatype>' '$metainfo'"
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
  check "its launchable $launchable is installed" test -f "$share/applications/$launchable"
else
  fail "no metainfo in usr/share/metainfo"
fi

# The manual page, found through MANPATH, without formatting warnings.
if page=$(MANPATH="$share/man" man -w wrenpad-rtf 2>/dev/null); then
  ok "man page $page"
  check "man page formats without warnings" \
    sh -c "MANWIDTH=80 man --warnings -l '$page' 2>&1 >/dev/null | (! grep .)"
else
  fail "wrenpad-rtf.1 not found through MANPATH"
fi
check "copyright file" test -f "$share/doc/wrenpad/copyright"

# The installed converter runs, without a display.
check "installed wrenpad-rtf --version" \
  test "$(env -u DISPLAY "$root/usr/bin/wrenpad-rtf" --version)" = "wrenpad-rtf $version"
check "installed wrenpad-rtf converts" \
  test "$(printf '{\\rtf1 Hello {\\b world}\\par}' | env -u DISPLAY "$root/usr/bin/wrenpad-rtf" text -)" = "Hello world"

if [ "$failures" -ne 0 ]; then
  echo "package check: $failures failed" >&2
  exit 1
fi
echo "package check: all passed"
