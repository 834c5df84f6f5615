#!/usr/bin/env bash
# Builds the Debian package velcon_<version>_<arch>.deb from the RelWithDebInfo build (reused
# when it is there): installs into a staging root, strips the programs, adds the Debian control
# files with the dependencies dpkg-shlibdeps finds, and builds the package with dpkg-deb.
# VELCON_BUILD_DIR chooses the build folder (default ./build); the package lands in it and its
# path is the last line printed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${VELCON_BUILD_DIR:-$root/build}

package=velcon
maintainer="Velcon maintainers <maintainers@velcon.invalid>"

# Installed programs live under /usr; a build made for running in place is reused as it is.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j "$(nproc)"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
work=$build/package
stage=$work/debian/$package
rm -rf "$work"
mkdir -p "$stage/DEBIAN"
DESTDIR=$stage cmake --install "$build" >/dev/null

# Programs, helper and library as a distribution ships them: no debugging sections, no build comments.
mapfile -t elf_files < <(find "$stage/usr/bin" "$stage/usr/lib" "$stage/usr/libexec" -type f \
  -exec sh -c 'head -c 4 "$1" | grep -q "ELF"' _ {} \; -print)
for f in "${elf_files[@]}"; do
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$f"
done

# Documentation: compressed manual pages, the changelog and the copyright file.
gzip -9n "$stage"/usr/share/man/man1/*.1
doc=$stage/usr/share/doc/$package
mkdir -p "$doc"
stamp=$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)
{
  echo "$package ($version) unstable; urgency=medium"
  echo
  echo "  * Release $version."
  echo
  echo " -- $maintainer  $(LC_ALL=C date -u -R -d "@$stamp")"
} | gzip -9n >"$doc/changelog.gz"
cat >"$doc/copyright" <<COPYRIGHT
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Velcon
Upstream-Contact: $maintainer

Files: *
Copyright: 2026 The Velcon developers
License: proprietary
 All rights reserved. The programs may be used and copied as the agreement under which they
 were supplied allows.
COPYRIGHT

# libxpipe_op is a public library in the multiarch folder: other packages depend on this one
# for it, and the dynamic linker's cache is refreshed when it comes and goes.
soname=$(objdump -p "$stage/usr/lib/$multiarch"/libxpipe_op.so.* | awk '/SONAME/ {print $2}')
echo "libxpipe_op ${soname##*.so.} $package (>= $version)" >"$stage/DEBIAN/shlibs"
echo "activate-noawait ldconfig" >"$stage/DEBIAN/triggers"

# Dependencies: what the programs and the library link against, found by dpkg-shlibdeps.
mkdir -p "$work/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O -x"$package" "${elf_files[@]#"$work/"}" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')

installed_size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
cat >"$stage/DEBIAN/control" <<CONTROL
Package: $package
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $installed_size
Depends: $depends
Section: utils
Priority: optional
Description: configuration and firmware tools for barcode scanners
 Velcon finds a barcode scanner or scan engine on a serial port or the USB
 data pipe, reads its configuration, shows every setting in a tree of pages,
 writes back what was changed and keeps configurations as files. Burnwell
 writes firmware to the devices. velcon-cli and burnwell-cli do the same
 from scripts, and scanner-sim simulates a scanner for trying them out.
CONTROL

(cd "$stage" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z |
  xargs -0 md5sum >DEBIAN/md5sums)
chmod 0644 "$stage"/DEBIAN/*
find "$stage" -type d -exec chmod 0755 {} +

deb=$build/${package}_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
