#!/bin/sh
# Builds the Debian packages of debian/control from a build folder:
#
#   packaging/make-debs.sh BUILD [OUTDIR]      (OUTDIR: BUILD/deb)
#
# Each package is the CMake install component of its name, installed under
# /usr into a folder of its own and stripped.  Debian's own tools then do
# what they do for any package: dpkg-gensymbols checks the library's exports
# against debian/librillog2.symbols, dpkg-shlibdeps reads the dependencies off
# the programs and the library (the programs' need of librillog2 from its
# symbols file), dpkg-gencontrol writes the control file, and dpkg-deb builds
# the package with root as the owner of every file.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
deb_dir="$here/debian"
[ $# -ge 1 ] || { echo "usage: packaging/make-debs.sh BUILD [OUTDIR]" >&2; exit 2; }
build=$(cd "$1" && pwd)
out=${2:-$build/deb}
for tool in dpkg-deb dpkg-gencontrol dpkg-shlibdeps dpkg-gensymbols dpkg-parsechangelog; do
  command -v $tool > /dev/null || { echo "make-debs: $tool is missing (Debian package dpkg-dev)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/debian" "$out"
out=$(cd "$out" && pwd)
cp "$deb_dir/control" "$deb_dir/changelog" "$work/debian/"
version=$(dpkg-parsechangelog -l "$deb_dir/changelog" -SVersion)
arch=$(dpkg --print-architecture)
packages=$(sed -n 's/^Package: *//p' "$deb_dir/control")

# The ELF files of a staged package: programs and shared libraries.
elf_files() {
  find "$1" -type f ! -path "$1/DEBIAN/*" | while read -r f; do
    if [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ]; then echo "$f"; fi
  done
}

# Staged first, so that the others' dependencies on the library are read
# off its symbols file.
ordered=$(echo "$packages" | grep '^librillog[0-9]'; echo "$packages" | grep -v '^librillog[0-9]')
for package in $ordered; do
  root="$work/$package"
  DESTDIR="$root" cmake --install "$build" --prefix /usr --component "$package" > "$work/$package.install.log" \
    || { cat "$work/$package.install.log" >&2; exit 1; }
  [ -d "$root/usr" ] || { echo "make-debs: the build installs nothing for $package" >&2; exit 1; }
  find "$root" -type d -exec chmod 0755 {} +
  find "$root" -type f -exec chmod go-w {} +
  mkdir -p "$root/DEBIAN"

  for extra in shlibs triggers; do
    if [ -f "$deb_dir/$package.$extra" ]; then
      install -m 0644 "$deb_dir/$package.$extra" "$root/DEBIAN/$extra"
    fi
  done
  if [ -f "$deb_dir/$package.symbols" ]; then
    (cd "$work" && dpkg-gensymbols -p"$package" -P"$root" -v"$version" -I"$deb_dir/$package.symbols" \
       -O"$root/DEBIAN/symbols" -q)
    chmod 0644 "$root/DEBIAN/symbols"
  fi

  # Stripped as Debian strips: no symbols, no compiler notes.
  elves=$(elf_files "$root")
  for f in $elves; do
    case "$f" in
      *.so|*.so.*) strip --remove-section=.comment --remove-section=.note --strip-unneeded "$f" ;;
      *) strip --remove-section=.comment --remove-section=.note "$f" ;;
    esac
  done

  : > "$work/$package.substvars"
  if [ -n "$elves" ]; then
    # shellcheck disable=SC2086 # one argument per file
    (cd "$work" && dpkg-shlibdeps -T"$package.substvars" -S"$work/librillog2" $elves)
  fi
  echo "misc:Depends=" >> "$work/$package.substvars"

  (cd "$work" && dpkg-gencontrol -p"$package" -T"$package.substvars" -P"$root" -f"$work/files")
  (cd "$root" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | LC_ALL=C sort -z | xargs -0 -r md5sum) \
    > "$root/DEBIAN/md5sums"
  chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
  dpkg-deb --root-owner-group -Zxz --build "$root" "$out/${package}_${version}_${arch}.deb" > /dev/null
  echo "$out/${package}_${version}_${arch}.deb"
done
