#!/bin/sh
# Builds the Debian package from the build folder $1, checks what it declares
# and holds, unpacks it into a scratch root and runs the faldmark-cli found
# there: it must start with the librillog of the package and tell version $2.
set -eu
build=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package_deb: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out") > "$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$(ls "$scratch"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$scratch/cpack.log"; fail "no .deb made"; }

depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "package version is not $version"
root="$scratch/root"
dpkg -x "$deb" "$root"

# Every library a program or librillog needs (but librillog itself) comes
# from a package the package depends on.
needed=$(for f in "$root"/usr/bin/* "$root"/usr/lib/*librillog.so.* "$root"/usr/lib/*/librillog.so.*; do
  [ -f "$f" ] && [ ! -L "$f" ] && objdump -p "$f" | awk '$1 == "NEEDED" {print $2}'
done | sort -u | grep -v '^librillog')
[ -n "$needed" ] || fail "no library needs read off the programs"
for soname in $needed; do
  packages=$(dpkg -S "*/$soname" 2>/dev/null | sed 's/[:,].*//' | sort -u)
  [ -n "$packages" ] || fail "no installed package holds $soname"
  found=no
  for package in $packages; do
    echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$package" && found=yes
  done
  [ $found = yes ] || fail "$soname comes from $packages, which the package does not depend on"
done
for file in usr/bin/faldmark usr/bin/faldmark-cli usr/bin/rillog usr/include/rillog.h \
            usr/share/faldmark/help/help.ini usr/share/faldmark/help/index.html \
            usr/share/applications/faldmark.desktop usr/share/icons/hicolor/scalable/apps/faldmark.svg \
            usr/share/man/man1/faldmark.1.gz usr/share/man/man1/faldmark-cli.1.gz usr/share/man/man1/rillog.1.gz; do
  [ -e "$root/$file" ] || fail "$file is not in the package"
done
lib=$(find "$root/usr/lib" -name 'librillog.so.*' -type f | head -n 1)
[ -n "$lib" ] || fail "librillog.so is not in the package"
if command -v desktop-file-validate > /dev/null; then desktop-file-validate "$root/usr/share/applications/faldmark.desktop"; fi

# The programs find the package's library by their run path, without help
# from the environment.
unset LD_LIBRARY_PATH
ldd "$root/usr/bin/faldmark-cli" | grep librillog | grep -q "$root" \
  || { ldd "$root/usr/bin/faldmark-cli"; fail "faldmark-cli does not load the package's librillog"; }
out=$(HOME="$scratch/home" FALDMARK_REGISTRY="$scratch/registry.reg" "$root/usr/bin/faldmark-cli" --version)
echo "$out"
echo "$out" | grep -q "^faldmark-cli $version" || fail "faldmark-cli --version did not tell $version"
echo "$out" | grep -q "^librillog ." || fail "faldmark-cli --version did not tell the library's version"
"$root/usr/bin/rillog" --help > /dev/null || fail "rillog does not start"
