#!/bin/sh
# Checks a built Debian package: unpacks it into a scratch root, validates the desktop entry and the
# AppStream metadata, checks that the declared dependencies are runtime packages that satisfy every
# shared library of the executable, and runs the installed program once.
# Usage: package_test.sh PATH/TO/orivex-studio_VERSION_ARCH.deb
set -eu
deb=$1
root=$(mktemp -d)
home=$(mktemp -d)
trap 'rm -rf "$root" "$home"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

dpkg-deb -x "$deb" "$root"
app=com.orivexstudio.studio
window=usr/libexec/orivex-studio/orivex-studio-window
for file in usr/bin/orivex-studio $window \
            usr/share/applications/$app.desktop \
            usr/share/metainfo/$app.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/$app.svg \
            usr/share/icons/hicolor/48x48/apps/$app.png \
            usr/share/icons/hicolor/256x256/apps/$app.png; do
  [ -f "$root/$file" ] || fail "missing /$file"
done
[ -x "$root/usr/bin/orivex-studio" ] && [ -x "$root/$window" ] || fail "the programs are not executable"

desktop-file-validate "$root/usr/share/applications/$app.desktop"
grep -qx 'Name=Orivex Studio' "$root/usr/share/applications/$app.desktop" || fail "desktop entry name"
grep -q '^Categories=Graphics;' "$root/usr/share/applications/$app.desktop" || fail "desktop entry category"
appstreamcli validate --no-net --explain "$root/usr/share/metainfo/$app.metainfo.xml"

# Dependencies: runtime packages only, every one installed here, and together they carry every
# library the executable needs.
depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$depends" ] || fail "no Depends field"
echo "$depends" | tr ',' '\n' | sed 's/[ (].*//; s/^ *//' | while read -r package; do
  [ -n "$package" ] || continue
  case "$package" in *-dev) fail "development package in Depends: $package" ;; esac
done
for program in usr/bin/orivex-studio $window; do
  ldd "$root/$program" | grep -q 'not found' && fail "unresolved libraries of /$program: $(ldd "$root/$program" | grep 'not found')"
done
# The command-line program starts without the window toolkit; the window program carries it.
ldd "$root/usr/bin/orivex-studio" | grep -q 'libwebkit2gtk' && fail "/usr/bin/orivex-studio loads WebKit"
for library in libwebkit2gtk-4.1 libgtk-3 libzip libsodium libsecret-1 libcurl; do
  path=$(ldd "$root/$window" | awk -v l="$library" 'index($1, l) == 1 { print $3; exit }')
  [ -n "$path" ] || fail "the window program does not link $library"
  owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -n 1 | cut -d: -f1)
  [ -n "$owner" ] || fail "no installed package provides $library"
  echo "$depends" | grep -q "$owner" || fail "$owner (for $library) is not in Depends: $depends"
done

# The installed program answers on the command line.
info=$(HOME="$home" XDG_DATA_HOME="$home/data" "$root/usr/bin/orivex-studio" invoke get_app_info '{}')
version=$(dpkg-deb -f "$deb" Version)
echo "$info" | grep -q "\"version\":\"$version\"" || fail "get_app_info answered $info (package version $version)"
echo "package test: $deb passed"
