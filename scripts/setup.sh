#!/bin/sh
# Installs what the build and the tests need and is not on this machine yet:
# Debian packages with apt-get, npm packages from the committed lock file.
set -eu
cd "$(dirname "$0")/.."

PACKAGES="
  build-essential cmake ninja-build pkg-config git
  nlohmann-json3-dev libzip-dev zipcmp zipmerge ziptool zip unzip
  libbrotli-dev brotli
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver xvfb xauth x11-utils
  libsodium-dev libcurl4-openssl-dev minisign
  libcpp-httplib-dev libsqlite3-dev postgresql libpq-dev
  libsecret-1-dev libsecret-tools gnome-keyring dbus-x11
  libgtest-dev libgmock-dev libicu-dev
  chromium fonts-dejavu-core nodejs npm python3
  xplanet-images wrk nginx
  dpkg-dev desktop-file-utils appstream zbar-tools xdotool
  wrk nginx curl poppler-utils libtasn1-doc
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 autoconf automake libtool
"

missing=""
for package in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
# Node and npm may come from outside Debian; only ask apt for them when there is no node at all.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  missing=$(echo "$missing" | tr ' ' '\n' | grep -vx -e nodejs -e npm | tr '\n' ' ')
fi

if [ -n "$(echo "$missing" | tr -d ' ')" ]; then
  echo "Installing system packages:$missing"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
  # shellcheck disable=SC2086
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
fi

# npm packages: reinstall from the lock file whenever it changed since the last install.
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
