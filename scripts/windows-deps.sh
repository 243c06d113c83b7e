#!/bin/sh
# Cross-builds the libraries the Windows build of the host needs, for x86_64-w64-mingw32, into
# BUILD/deps/prefix: libzip and libsodium from their Debian source packages, GoogleTest from
# /usr/src/googletest, and the header-only nlohmann-json copied from /usr/include/nlohmann (only that
# folder, so the cross build never sees the build machine's other headers). zlib comes from Debian's
# libz-mingw-w64-dev. Each library is built once; a stamp file marks it done.
#
# Usage: scripts/windows-deps.sh [BUILD]   (default: build-windows)
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=$(realpath -m "${1:-build-windows}")
DEPS="$BUILD/deps"
PREFIX="$DEPS/prefix"
SOURCES="$DEPS/sources"
TRIPLET=x86_64-w64-mingw32
JOBS=$(nproc)
mkdir -p "$PREFIX" "$SOURCES"

# Debian source packages, fetched with a private apt configuration (the system's is left alone).
fetch_source() {
  package=$1
  if ls -d "$SOURCES/$package"-*/ >/dev/null 2>&1; then return; fi
  apt_dir="$DEPS/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  cat > "$apt_dir/sources.list" <<LIST
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian-security bookworm-security main
LIST
  options="-o Dir::Etc::SourceList=$apt_dir/sources.list -o Dir::Etc::SourceParts=/nonexistent \
-o Dir::State::Lists=$apt_dir/lists -o Dir::Cache=$apt_dir/cache -o APT::Sandbox::User=root"
  if [ ! -f "$apt_dir/updated" ]; then
    # shellcheck disable=SC2086
    apt-get $options -qq update
    touch "$apt_dir/updated"
  fi
  # shellcheck disable=SC2086
  (cd "$SOURCES" && apt-get $options -qq source "$package" >/dev/null)
}

source_dir() { ls -d "$SOURCES/$1"-*/ | head -n 1; }

cmake_cross() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DORIVEX_WINDOWS_PREFIX="$PREFIX" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@"
}

if [ ! -f "$PREFIX/.nlohmann-json" ]; then
  mkdir -p "$PREFIX/include" "$PREFIX/share/cmake"
  rm -rf "$PREFIX/include/nlohmann" "$PREFIX/share/cmake/nlohmann_json"
  cp -r /usr/include/nlohmann "$PREFIX/include/nlohmann"
  cp -r /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/nlohmann_json"
  touch "$PREFIX/.nlohmann-json"
fi

if [ ! -f "$PREFIX/.googletest" ]; then
  rm -rf "$DEPS/googletest-build"
  cmake_cross -S /usr/src/googletest -B "$DEPS/googletest-build" -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$DEPS/googletest-build" -j "$JOBS" >/dev/null
  cmake --install "$DEPS/googletest-build" >/dev/null
  touch "$PREFIX/.googletest"
fi

if [ ! -f "$PREFIX/.libzip" ]; then
  fetch_source libzip
  rm -rf "$DEPS/libzip-build"
  cmake_cross -S "$(source_dir libzip)" -B "$DEPS/libzip-build" \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=ON \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF >/dev/null
  cmake --build "$DEPS/libzip-build" -j "$JOBS" >/dev/null
  cmake --install "$DEPS/libzip-build" >/dev/null
  touch "$PREFIX/.libzip"
fi

if [ ! -f "$PREFIX/.libsodium" ]; then
  fetch_source libsodium
  rm -rf "$DEPS/libsodium-build"
  mkdir -p "$DEPS/libsodium-build"
  # The Debian source carries no generated configure script.
  [ -x "$(source_dir libsodium)configure" ] || (cd "$(source_dir libsodium)" && autoreconf -fi >/dev/null 2>&1)
  (cd "$DEPS/libsodium-build" &&
    "$(source_dir libsodium)configure" --host="$TRIPLET" --prefix="$PREFIX" --disable-shared --enable-static \
      --with-pic=no CC="$TRIPLET-gcc-posix" >/dev/null &&
    make -j "$JOBS" >/dev/null && make install >/dev/null)
  touch "$PREFIX/.libsodium"
fi

echo "Windows libraries ready in $PREFIX"
