#!/usr/bin/env bash
# Builds, once, what the Windows program links: Qt (qtbase: Core, Gui, Widgets,
# Network, PrintSupport and the Windows platform plugin), SQLite, libzip, zlib,
# libsodium, libxlsxwriter, zint and the nlohmann-json headers, all from
# Debian's own source packages of the versions the Linux build uses, cross-built
# static for 64-bit Windows with mingw-w64 (posix threads).
#
# Static, so TilloraPOS.exe is one file with no DLLs to gather, to go missing or
# to be shadowed by another program's copy in the pharmacy's PATH.
#
# The result goes to a cache outside the checkout:
#   ${TILLORA_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tillora/windows-toolchain}/<key>
# where the key is a hash of the source versions and of this script. A second
# run finds it and stops at once. Sources and build folders are kept under
# work/ beside it, so a changed recipe rebuilds only what it changed.
#
#   build-toolchain.sh                the toolchain (built when missing)
#   build-toolchain.sh --print-prefix its folder when it is complete; exit 1 if
#                                     not (the folder it would be is named on
#                                     standard error)
#
# apt fetches the sources (apt-get source) through an apt configuration of its
# own with deb-src lines for the Debian archive this machine already uses; apt
# checks every file against the signed Release file. The system's apt
# configuration is not touched.
#
# TILLORA_WIN_JOBS (default 4, at most the machine's cores) sets the build's
# parallel jobs; it runs at low priority and through ccache when ccache is there.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
self="$root/scripts/windows/build-toolchain.sh"
cache="${TILLORA_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tillora/windows-toolchain}"
toolchain="$root/cmake/mingw-w64.cmake"
host=x86_64-w64-mingw32

# Each source package beside the Debian binary package whose version it
# follows (the one the Linux build compiles against).
sources=(
  qt6-base:qt6-base-dev
  sqlite3:libsqlite3-dev
  zlib:zlib1g-dev
  libzip:libzip-dev
  libsodium:libsodium-dev
  libxlsxwriter:libxlsxwriter-dev
  zint:libzint-dev
  nlohmann-json3:nlohmann-json3-dev
)

declare -A version
for pair in "${sources[@]}"; do
  src="${pair%%:*}" bin="${pair#*:}"
  v=$(dpkg-query -W -f='${source:Version}' "$bin" 2>/dev/null || true)
  if [ -z "$v" ]; then
    echo "build-toolchain.sh: $bin is not installed (bash scripts/setup.sh installs it)" >&2
    exit 2
  fi
  version[$src]="$v"
done

key=$({
  for pair in "${sources[@]}"; do echo "${pair%%:*}=${version[${pair%%:*}]}"; done
  sha256sum <"$self" | cut -d' ' -f1
  sha256sum <"$toolchain" | cut -d' ' -f1
} | sha256sum | cut -c1-16)
prefix="$cache/$key"

if [ "${1:-}" = "--print-prefix" ]; then
  if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi
  echo "$prefix is not built" >&2
  exit 1
fi

if [ -f "$prefix/.complete" ]; then
  echo "The Windows toolchain is ready: $prefix ($(du -sh "$prefix" | cut -f1))"
  exit 0
fi

started=$(date +%s)
jobs="${TILLORA_WIN_JOBS:-4}"
if [ "$jobs" -gt "$(nproc)" ]; then jobs=$(nproc); fi
work="$cache/work"
mkdir -p "$work"

exec 9>"$cache/.lock"
if [ -n "${TILLORA_WIN_ONLY:-}" ]; then
  # Trying one recipe (the names of source packages, in order): into a folder
  # of its own, beside any other run.
  :
elif ! flock -n 9; then
  echo "Another build of the Windows toolchain is running; waiting for it."
  flock 9
  if [ -f "$prefix/.complete" ]; then
    echo "The Windows toolchain is ready: $prefix"
    exit 0
  fi
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Qt compiles with precompiled headers; these let ccache cache those units too.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros,include_file_mtime,include_file_ctime"
fi
cross=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" "${launcher[@]}")
run() { nice -n 15 "$@"; }

# --- Sources ---------------------------------------------------------------
# deb-src lines for the archives the machine's own apt uses (Debian's keyring).
apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
uris=$(
  {
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true
  } | awk '
    /^URIs:/ { u = $2 } /^Suites:/ { $1 = ""; s = $0 } /^Types:/ { t = $0 }
    /^Signed-By:.*debian-archive-keyring/ { k = 1 }
    /^$/ { if (u != "" && k && t ~ /deb/) print u "|" s; u = ""; s = ""; k = 0; t = "" }
    END { if (u != "" && k && t ~ /deb/) print u "|" s }'
  grep -hE '^deb +(\[[^]]*\] +)?https?://[^ ]*debian' /etc/apt/sources.list 2>/dev/null |
    sed -E 's/^deb +(\[[^]]*\] +)?//' | awk '{ print $1 "|" $2 }' || true
)
if [ -z "$uris" ]; then
  uris="http://deb.debian.org/debian|bookworm bookworm-updates
http://deb.debian.org/debian-security|bookworm-security"
fi
: >"$apt_dir/sources.list"
while IFS='|' read -r uri suites; do
  for suite in $suites; do
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main" >>"$apt_dir/sources.list"
  done
done <<<"$uris"
apt_opts=(-o Dir::Etc::sourcelist="$apt_dir/sources.list" -o Dir::Etc::sourceparts=- -o Dir::State::Lists="$apt_dir/lists"
  -o Dir::Cache="$apt_dir/cache" -o Dir::State::status=/var/lib/dpkg/status -o APT::Sandbox::User=root)

source_dir() { echo "$work/src/${1}_${version[$1]#*:}"; }
fetch_source() {  # fetch_source <source package>: unpacked in source_dir
  local src=$1 v=${version[$1]}
  local dir
  dir=$(source_dir "$src")
  if [ ! -f "$dir/.unpacked" ]; then
    echo "Fetching the sources of $src $v"
    rm -rf "$dir" "$dir.tmp"
    mkdir -p "$dir.tmp"
    (cd "$dir.tmp" && apt-get "${apt_opts[@]}" -qq source "$src=$v" >/dev/null)
    local unpacked
    unpacked=$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -1)
    mv "$unpacked" "$dir"
    rm -rf "$dir.tmp"
    touch "$dir/.unpacked"
  fi
}

# --- Recipes: each builds in its own folder (kept) and installs into $1 -------

build_qtbase() {
  local s=$1 b=$2 dest=$3
  if [ ! -f "$b/.built" ]; then
    mkdir -p "$b"
    (cd "$b" && run "$s/configure" -prefix "$b/unused-prefix" -static -release \
      -nomake examples -nomake tests \
      -no-opengl -no-dbus -no-icu -no-openssl -no-feature-accessibility -no-sql-sqlite \
      -no-feature-tabletevent \
      -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-harfbuzz -qt-freetype \
      -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" "${launcher[@]}" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) >"$b/configure.log" 2>&1 ||
      { tail -40 "$b/configure.log"; return 1; }
    run cmake --build "$b" --parallel "$jobs" >"$b/build.log" 2>&1 || { grep -m5 -B2 -A10 -E 'error|FAILED' "$b/build.log"; return 1; }
    touch "$b/.built"
  fi
  cmake --install "$b" --prefix "$dest" >/dev/null
}

build_sqlite3() {
  local s=$1 b=$2 dest=$3
  if [ ! -f "$b/.built" ]; then
    # The amalgamation is generated with the host's compiler and tclsh, then
    # compiled for Windows with the features the program uses (FTS5's trigram
    # search) and those Debian's own build turns on.
    mkdir -p "$b"
    (cd "$b" && "$s/configure" --disable-tcl >/dev/null && run make -j"$jobs" sqlite3.c >/dev/null)
    run ${launcher:+ccache} $host-gcc-posix -O2 -c "$b/sqlite3.c" -o "$b/sqlite3.o" -I"$b" \
      -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_RTREE \
      -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_ENABLE_UNLOCK_NOTIFY \
      -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_MATH_FUNCTIONS -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION \
      -DSQLITE_ENABLE_UPDATE_DELETE_LIMIT -DSQLITE_MAX_VARIABLE_NUMBER=250000
    rm -f "$b/libsqlite3.a"
    $host-ar rcs "$b/libsqlite3.a" "$b/sqlite3.o"
    touch "$b/.built"
  fi
  install -D -m644 "$b/libsqlite3.a" "$dest/lib/libsqlite3.a"
  install -D -m644 "$b/sqlite3.h" "$dest/include/sqlite3.h"
  install -D -m644 "$s/src/sqlite3ext.h" "$dest/include/sqlite3ext.h"
}

build_zlib() {
  local s=$1 b=$2 dest=$3
  if [ ! -f "$b/.built" ]; then
    # Debian's repack has no Windows makefile; the library is its top-level C files.
    rm -rf "$b" && mkdir -p "$b"
    local c
    for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
      run ${launcher:+ccache} $host-gcc-posix -O2 -c "$s/$c.c" -o "$b/$c.o" &
    done
    wait
    $host-ar rcs "$b/libz.a" "$b"/*.o
    touch "$b/.built"
  fi
  install -D -m644 "$b/libz.a" "$dest/lib/libz.a"
  install -D -m644 "$s/zlib.h" "$dest/include/zlib.h"
  install -D -m644 "$s/zconf.h" "$dest/include/zconf.h"
}

build_libzip() {
  local s=$1 b=$2 dest=$3
  if [ ! -f "$b/.built" ]; then
    # Compression by zlib alone; encryption through Windows' own CNG.
    run cmake -S "$s" -B "$b" "${cross[@]}" -DCMAKE_PREFIX_PATH="$dest" -DBUILD_SHARED_LIBS=OFF \
      -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF \
      -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=ON \
      -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF >/dev/null
    run cmake --build "$b" --parallel "$jobs" >/dev/null
    touch "$b/.built"
  fi
  cmake --install "$b" --prefix "$dest" >/dev/null
  # The static library's users must not expect it from a DLL.
  sed -i -E 's/^Cflags: (.*)$/Cflags: \1 -DZIP_STATIC/' "$dest/lib/pkgconfig/libzip.pc"
}

build_libsodium() {
  local s=$1 b=$2 dest=$3
  if [ ! -f "$b/.built" ]; then
    # Debian's source has no generated configure (autotools are not needed
    # otherwise): the library is compiled from its C files with the version
    # header its Windows build carries. Portable code only, as on any x86-64
    # CPU; randombytes uses Windows' RtlGenRandom.
    rm -rf "$b" && mkdir -p "$b/obj"
    (cd "$s/src/libsodium" && find . -name '*.c' | sed 's|^\./||' | sort) |
      run xargs -P "$jobs" -I{} sh -c '$1 x86_64-w64-mingw32-gcc-posix -O2 -DSODIUM_STATIC -DNATIVE_LITTLE_ENDIAN \
          -DHAVE_TI_MODE -I"$4/builds/msvc" -I"$4/src/libsodium/include" -I"$4/src/libsodium/include/sodium" \
          -c "$4/src/libsodium/$3" -o "$2/obj/$(echo "$3" | tr / _).o"' _ "${launcher[*]:+ccache}" "$b" {} "$s"
    $host-ar rcs "$b/libsodium.a" "$b"/obj/*.o
    touch "$b/.built"
  fi
  install -D -m644 "$b/libsodium.a" "$dest/lib/libsodium.a"
  mkdir -p "$dest/include/sodium" "$dest/lib/pkgconfig"
  cp "$s/src/libsodium/include/sodium.h" "$dest/include/"
  cp "$s"/src/libsodium/include/sodium/*.h "$dest/include/sodium/"
  cp "$s/builds/msvc/version.h" "$dest/include/sodium/version.h"
  cat >"$dest/lib/pkgconfig/libsodium.pc" <<EOF
prefix=$dest
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libsodium
Description: A modern and easy-to-use crypto library
Version: ${version[libsodium]}
Cflags: -I\${includedir} -DSODIUM_STATIC
Libs: -L\${libdir} -lsodium -ladvapi32
EOF
}

build_libxlsxwriter() {
  local s=$1 b=$2 dest=$3
  if [ ! -f "$b/.built" ]; then
    run cmake -S "$s" -B "$b" "${cross[@]}" -DCMAKE_PREFIX_PATH="$dest" -DBUILD_SHARED_LIBS=OFF \
      -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF >/dev/null
    run cmake --build "$b" --parallel "$jobs" >/dev/null
    touch "$b/.built"
  fi
  cmake --install "$b" --prefix "$dest" >/dev/null
  if [ ! -f "$dest/lib/pkgconfig/xlsxwriter.pc" ]; then
    mkdir -p "$dest/lib/pkgconfig"
    cat >"$dest/lib/pkgconfig/xlsxwriter.pc" <<EOF
prefix=$dest
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: xlsxwriter
Description: A C library for creating Excel XLSX files
Version: ${version[libxlsxwriter]}
Cflags: -I\${includedir}
Libs: -L\${libdir} -lxlsxwriter -lz
EOF
  fi
}

build_zint() {
  local s=$1 b=$2 dest=$3
  if [ ! -f "$b/.built" ]; then
    run cmake -S "$s" -B "$b" "${cross[@]}" -DZINT_STATIC=ON -DZINT_USE_PNG=OFF -DZINT_USE_QT=OFF >/dev/null
    run cmake --build "$b" --parallel "$jobs" --target zint-static >/dev/null
    touch "$b/.built"
  fi
  install -D -m644 "$(find "$b" -name 'libzint-static.a' | head -1)" "$dest/lib/libzint.a"
  install -D -m644 "$s/backend/zint.h" "$dest/include/zint.h"
}

build_nlohmann_json() {
  local s=$1 b=$2 dest=$3
  if [ ! -f "$b/.built" ]; then
    cmake -S "$s" -B "$b" -DJSON_BuildTests=OFF -DJSON_Install=ON -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
    touch "$b/.built"
  fi
  cmake --install "$b" --prefix "$dest" >/dev/null
}

recipe_of() {
  case "$1" in
    qt6-base) echo build_qtbase ;;
    nlohmann-json3) echo build_nlohmann_json ;;
    *) echo "build_${1//-/_}" ;;
  esac
}

# --- Build -------------------------------------------------------------------
# zlib before the libraries that compress with it; Qt carries its own.
order=(zlib sqlite3 libzip libsodium libxlsxwriter zint nlohmann-json3 qt6-base)
if [ -n "${TILLORA_WIN_ONLY:-}" ]; then read -r -a order <<<"$TILLORA_WIN_ONLY"; fi
for src in "${order[@]}"; do
  if [ ! -f "$(source_dir "$src")/.unpacked" ]; then
    echo "Reading the Debian source index"
    apt-get "${apt_opts[@]}" -qq update
    break
  fi
done
# Installed straight into its folder, which is complete once .complete is there.
stage="$prefix"
if [ -n "${TILLORA_WIN_ONLY:-}" ]; then stage="$work/only-$$"; fi
rm -rf "$stage"
mkdir -p "$stage"
for src in "${order[@]}"; do
  fetch_source "$src"
  dir=$(source_dir "$src")
  recipe=$(recipe_of "$src")
  # A build folder per source version and recipe: a changed recipe starts afresh.
  tag=$(declare -f "$recipe" | sha256sum | cut -c1-12)
  build="$work/build/${src}_${version[$src]#*:}_$tag"
  echo "Building $src ${version[$src]}"
  t=$(date +%s)
  "$recipe" "$dir" "$build" "$stage"
  echo "  $src: $(($(date +%s) - t)) s"
done
if [ -n "${TILLORA_WIN_ONLY:-}" ]; then
  echo "Built $TILLORA_WIN_ONLY only (TILLORA_WIN_ONLY); the toolchain is not complete."
  exit 0
fi

# The pkg-config files name their folder relative to themselves, and a static
# library's private dependencies are every user's: the cache folder may move.
for pc in "$stage"/lib/pkgconfig/*.pc; do
  awk '
    /^prefix=/ { print "prefix=${pcfiledir}/../.."; next }
    /^Libs.private:/ { sub(/^Libs.private:/, ""); priv = priv $0; next }
    /^Requires.private:/ { sub(/^Requires.private:/, ""); rpriv = rpriv $0; next }
    { lines[++n] = $0 }
    END {
      for (i = 1; i <= n; i++) {
        l = lines[i]
        if (l ~ /^Libs:/) l = l priv
        if (l ~ /^Requires:/) { l = l (rpriv != "" ? "," rpriv : ""); had = 1 }
        print l
      }
      if (!had && rpriv != "") print "Requires:" rpriv
    }' "$pc" | sed -E "s|$stage|\${prefix}|g" >"$pc.new"
  mv "$pc.new" "$pc"
done
{
  for pair in "${sources[@]}"; do echo "${pair%%:*} ${version[${pair%%:*}]}"; done
} >"$stage/SOURCES"
touch "$prefix/.complete"
echo "The Windows toolchain is ready: $prefix"
echo "  built in $(($(date +%s) - started)) s; $(du -sh "$prefix" | cut -f1) installed, $(du -sh "$work" | cut -f1) of sources and build folders in $work"
