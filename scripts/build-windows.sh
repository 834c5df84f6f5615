#!/usr/bin/env bash
# Builds the Windows programs with mingw-w64 and packs them as velcon-<version>-win64.zip.
#
#   1. wxWidgets 3.2 for MSW, built once from Debian's own source package into a cache folder
#      (VELCON_WINDOWS_CACHE, default ~/.cache/velcon-windows) and reused by every later run;
#   2. Velcon.exe, Burnwell.exe and the command-line programs against it, in build-windows/
#      (VELCON_WINDOWS_BUILD_DIR chooses another folder);
#   3. the zip: the programs, the DLLs they load and the message catalogues, in that folder.
#
# Needs root the first time (the cross compilers, the source entry of apt and the source
# package); later runs install nothing. `--libraries-only` stops after step 1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cache=${VELCON_WINDOWS_CACHE:-$HOME/.cache/velcon-windows}
build=${VELCON_WINDOWS_BUILD_DIR:-$root/build-windows}
host=x86_64-w64-mingw32
jobs=${VELCON_JOBS:-$(nproc)}
stage=all
case "${1:-}" in
  --libraries-only) stage=libraries ;;
  "") ;;
  *) echo "usage: $0 [--libraries-only]" >&2; exit 2 ;;
esac

start=$(date +%s)
log() { printf '[%4ds] %s\n' $(($(date +%s) - start)) "$*"; }

# --- Tools -------------------------------------------------------------------------------------
need=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  dpkg-dev cmake ninja-build gettext zip nlohmann-json3-dev librsvg2-bin imagemagick)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  [ "$(id -u)" -eq 0 ] || { echo "missing packages: ${missing[*]} (run as root)" >&2; exit 1; }
  log "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
export CC=$host-gcc-posix CXX=$host-g++-posix

# --- Debian's source packages ------------------------------------------------------------------
# wx is the version Debian ships for the native build, so both builds use the same wx.
wx_version=$(apt-cache showsrc wxwidgets3.2 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1 || true)
if [ -z "$wx_version" ]; then
  # No source entry yet: add one beside the binary entries, with the same mirror and suites.
  [ "$(id -u)" -eq 0 ] || { echo "apt has no deb-src entry; run once as root" >&2; exit 1; }
  sources=/etc/apt/sources.list.d/velcon-deb-src.sources
  binary=$(grep -l '^Types: *deb$' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1 || true)
  if [ -n "$binary" ]; then
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /^Types: *deb\n/ && !/security/ {
           sub(/^Types: *deb/, "Types: deb-src"); print }' "$binary" >"$sources"
  else
    grep -h '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      grep -v security | sed 's/^deb /deb-src /' >/etc/apt/sources.list.d/velcon-deb-src.list
  fi
  log "added a deb-src entry; updating apt"
  apt-get update -qq
  wx_version=$(apt-cache showsrc wxwidgets3.2 | sed -n 's/^Version: //p' | sort -V | tail -1)
fi

source_version() { apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -1; }

# Unpacks Debian's source package $1 at version $2 into $cache/src/$1-$2 (once); fails when the
# archive cannot hand it out.
unpack_source() {
  local package=$1 version=$2
  local dir=$cache/src/$package-${version#*:} get=$cache/src/get-$package
  [ -f "$dir/.unpacked" ] && return 0
  log "fetching the source package $package $version"
  rm -rf "$dir" "$get"
  mkdir -p "$get"
  # apt hands the download to its own unprivileged user when it can; as root here it cannot,
  # and says so: that warning is noise.
  (cd "$get" && apt-get source -qq --download-only "$package=$version" 2>&1) |
    grep -v unsandboxed >&2 || true
  compgen -G "$get/*.dsc" >/dev/null && dpkg-source --no-check -x "$get"/*.dsc "$dir" >/dev/null ||
    { echo "cannot fetch the source package $package $version" >&2; rm -rf "$get" "$dir"; return 1; }
  rm -rf "$get" "$cache/src/${package}_"*
  touch "$dir/.unpacked"
}

# --- zlib and libpng for MinGW, once -------------------------------------------------------------
# The picture tools save PNG files; Debian ships these libraries for Linux only, so they are
# built from its source packages too, static, into one prefix. A stamp per library and version
# keeps a second run from building them again.
libs=$cache/libs
mkdir -p "$libs"

build_library() { # package, how to build it (a function given the source folder)
  local package=$1 recipe=$2 version
  version=$(source_version "$package")
  [ -f "$libs/.built-$package-$version" ] && return 0
  unpack_source "$package" "$version" || return 1
  log "building $package $version for MinGW"
  (cd "$cache/src/$package-${version#*:}" && set -e && "$recipe") >"$cache/src/build-$package.log" 2>&1 ||
    { tail -30 "$cache/src/build-$package.log" >&2; exit 1; }
  touch "$libs/.built-$package-$version"
}

zlib_recipe() {
  CHOST=$host ./configure --static --prefix="$libs"
  make -j"$jobs" libz.a
  make install
}
libpng_recipe() {
  rm -rf build-mingw && mkdir build-mingw && cd build-mingw
  ../configure --host=$host --prefix="$libs" --disable-shared --enable-static \
    CPPFLAGS="-I$libs/include" LDFLAGS="-L$libs/lib"
  make -j"$jobs" install
}
build_library zlib zlib_recipe
build_library libpng1.6 libpng_recipe
# No barcode decoder: the programs read barcodes with a helper program, which the Windows build
# does not start, and say so where a picture would be decoded.
[ "$stage" = libraries ] && exit 0

# --- wxWidgets for MSW, once -------------------------------------------------------------------
wx_prefix=$cache/wx-$wx_version
wx_config=$wx_prefix/bin/wx-config
if [ ! -x "$wx_config" ]; then
  unpack_source wxwidgets3.2 "$wx_version"
  src=$cache/src/wxwidgets3.2-$wx_version
  log "building wxWidgets $wx_version for MSW into $wx_prefix (long: about an hour on 2 cores)"
  wx_build=$cache/src/build-wx-msw
  rm -rf "$wx_build" "$wx_prefix"
  mkdir -p "$wx_build"
  # Static libraries, so the zip carries no wx DLLs. Debian's source leaves out the bundled
  # zlib, libpng, libjpeg, libtiff and expat: wx takes zlib and libpng from the prefix above and
  # does without the others (the programs show and save their pictures as PNG or BMP).
  (cd "$wx_build" && "$src/configure" --host=$host --build="$(gcc -dumpmachine)" \
    --prefix="$wx_prefix" --with-msw --disable-shared --enable-unicode \
    --with-zlib=sys --with-libpng=sys --without-libjpeg --without-libtiff --without-expat \
    --without-liblzma --without-opengl --with-regex=builtin \
    --disable-xrc --disable-html --disable-webview --disable-mediactrl \
    --disable-stc --disable-richtext --disable-propgrid --disable-ribbon --disable-aui \
    --disable-webrequest --disable-secretstore --disable-debugreport \
    CFLAGS=-O2 CXXFLAGS=-O2 CPPFLAGS="-I$libs/include" LDFLAGS="-L$libs/lib" >configure.log 2>&1) ||
    { tail -30 "$wx_build/configure.log" >&2; exit 1; }
  make -C "$wx_build" -j"$jobs" >"$wx_build/make.log" 2>&1 || { tail -30 "$wx_build/make.log" >&2; exit 1; }
  make -C "$wx_build" install >"$wx_build/install.log" 2>&1 || { tail -30 "$wx_build/install.log" >&2; exit 1; }
  log "wxWidgets built"
else
  log "reusing wxWidgets $wx_version in $wx_prefix"
fi


# --- The programs ------------------------------------------------------------------------------
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)}
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-$(command -v ccache || true)}
log "configuring $build"
mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_FIND_ROOT_PATH="$libs;$wx_prefix" -DCMAKE_PREFIX_PATH="$libs" \
  -DwxWidgets_CONFIG_EXECUTABLE="$wx_config" -DVELCON_GUI=ON >"$build/configure.log" 2>&1 ||
  { tail -30 "$build/configure.log" >&2; exit 1; }
programs=(Velcon Burnwell velcon-cli burnwell-cli)
log "building ${programs[*]}"
cmake --build "$build" -j"$jobs" --target "${programs[@]}" xpipe_op velcon_catalogue

# --- The zip -----------------------------------------------------------------------------------
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=velcon-$version-win64
stage_dir=$build/$name
rm -rf "$stage_dir" "$build/$name.zip"
mkdir -p "$stage_dir"
for program in "${programs[@]}"; do
  cp "$build/bin/$program.exe" "$stage_dir/"
done
cp "$build/bin/libxpipe_op.dll" "$stage_dir/"
(cd "$build/bin" && find . -name '*.mo' -exec cp --parents {} "$stage_dir/" \;)
# Whatever DLL the programs import that is not part of Windows comes from the cross compiler's
# runtime; follow the imports until nothing new appears.
runtime_dirs=("$(dirname "$($CXX -print-libgcc-file-name)")" "/usr/$host/lib" "/usr/$host/bin")
while :; do
  added=0
  for dll in $($host-objdump -p "$stage_dir"/*.exe "$stage_dir"/*.dll |
    sed -n 's/^\s*DLL Name: //p' | sort -u); do
    [ -e "$stage_dir/$dll" ] && continue
    for dir in "${runtime_dirs[@]}"; do
      if [ -f "$dir/$dll" ]; then cp "$dir/$dll" "$stage_dir/" && added=1 && break; fi
    done
  done
  [ "$added" -eq 0 ] && break
done
$host-strip --strip-unneeded "$stage_dir"/*.exe "$stage_dir"/*.dll
(cd "$build" && zip -qr9 "$name.zip" "$name")
log "packed $build/$name.zip ($(du -k "$build/$name.zip" | cut -f1) KiB)"
echo "$build/$name.zip"
