#!/bin/sh
# Builds the Debian packages from the build folder $1 (version $2; $3 "web"
# when the build makes the web server, whose program, manual page and user
# unit are then expected too) with
# packaging/make-debs.sh, checks what each declares and holds, unpacks them
# into a scratch root and runs the programs found there: they must start with
# the librillog of the package and tell version $2.  Where lintian is
# installed it checks the packages too, failing on errors and warnings.
set -eu
build=$1
version=$2
with_web=${3:-}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package_deb: $*" >&2; exit 1; }

"$source_dir/packaging/make-debs.sh" "$build" "$scratch/out" > "$scratch/make.log" 2>&1 \
  || { cat "$scratch/make.log"; fail "make-debs.sh failed"; }
cat "$scratch/make.log"
arch=$(dpkg --print-architecture)
deb() { echo "$scratch/out/${1}_${version}_${arch}.deb"; }
for package in faldmark librillog2 librillog-dev; do
  [ -f "$(deb $package)" ] || fail "no package $package made"
  [ "$(dpkg-deb --field "$(deb $package)" Package)" = "$package" ] || fail "$(deb $package) is not $package"
  [ "$(dpkg-deb --field "$(deb $package)" Version)" = "$version" ] || fail "$package's version is not $version"
  # Every description line within 80 columns.
  dpkg-deb --field "$(deb $package)" Description | awk -v p="$package" \
    'length($0) > 80 { print "package_deb: " p ": description line longer than 80 columns: " $0; bad = 1 } END { exit bad }' >&2 \
    || exit 1
  # Each package has its copyright file and changelog; every file is root's.
  contents=$(dpkg-deb --contents "$(deb $package)")
  for doc in copyright changelog.gz; do
    echo "$contents" | grep -q " \./usr/share/doc/$package/$doc\$" || fail "$package lacks /usr/share/doc/$package/$doc"
  done
  echo "$contents" | awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' || fail "$package has files not owned by root"
done

# The library as Debian lays one out: the run-time package holds the
# library and its SONAME link with shlibs, symbols and the ldconfig trigger;
# the -dev package the header and the link to build against.
lib_contents=$(dpkg-deb --contents "$(deb librillog2)")
echo "$lib_contents" | grep -q ' \./usr/lib/.*librillog\.so\.2 -> ' || fail "librillog2 lacks the link librillog.so.2"
echo "$lib_contents" | grep -q ' \./usr/lib/.*librillog\.so\.2\.[0-9.]*$' || fail "librillog2 lacks the library file"
echo "$lib_contents" | grep -q ' \./usr/lib/.*librillog\.so -> ' && fail "librillog2 holds the link for building against it"
dpkg-deb --info "$(deb librillog2)" shlibs | grep -qx 'librillog 2 librillog2 (>= [0-9.]*)' || fail "librillog2 has no shlibs file"
dpkg-deb --info "$(deb librillog2)" symbols | grep -q '^ _Rillog1_NewSource@Base ' || fail "librillog2 has no symbols file"
dpkg-deb --info "$(deb librillog2)" triggers | grep -qx 'activate-noawait ldconfig' || fail "librillog2 has no ldconfig trigger"
dev_contents=$(dpkg-deb --contents "$(deb librillog-dev)")
echo "$dev_contents" | grep -q ' \./usr/include/rillog\.h$' || fail "librillog-dev lacks rillog.h"
echo "$dev_contents" | grep -q ' \./usr/lib/.*librillog\.so -> librillog\.so\.2$' || fail "librillog-dev lacks the link librillog.so"
dpkg-deb --field "$(deb librillog-dev)" Depends | grep -q "librillog2 (= $version)" || fail "librillog-dev does not depend on librillog2 $version"

depends=$(dpkg-deb --field "$(deb faldmark)" Depends)
echo "faldmark Depends: $depends"
echo "$depends" | grep -q 'librillog2 (>= ' || fail "faldmark does not depend on librillog2"
dpkg-deb --contents "$(deb faldmark)" | grep -q 'librillog\.so' && fail "faldmark holds a librillog file"

root="$scratch/root"
for package in faldmark librillog2 librillog-dev; do dpkg -x "$(deb $package)" "$root"; done

# Every library a program or librillog needs (but librillog itself) comes
# from a package the faldmark package depends on.
needed=$(for f in "$root"/usr/bin/* "$root"/usr/libexec/faldmark/* "$root"/usr/lib/*librillog.so.* "$root"/usr/lib/*/librillog.so.*; do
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
for file in usr/bin/faldmark usr/bin/faldmark-cli usr/libexec/faldmark/faldmark-cli-draw usr/bin/rillog usr/include/rillog.h \
            usr/share/faldmark/help/help.ini usr/share/faldmark/help/index.html \
            usr/share/applications/faldmark.desktop usr/share/icons/hicolor/scalable/apps/faldmark.svg \
            usr/share/man/man1/faldmark.1.gz usr/share/man/man1/faldmark-cli.1.gz usr/share/man/man1/rillog.1.gz \
            usr/share/doc/faldmark/copyright; do
  [ -e "$root/$file" ] || fail "$file is not in the packages"
done
if command -v desktop-file-validate > /dev/null; then desktop-file-validate "$root/usr/share/applications/faldmark.desktop"; fi

if [ "$with_web" = web ]; then
  unit=usr/lib/systemd/user/faldmark-web.service
  for file in usr/bin/faldmark-web usr/share/man/man1/faldmark-web.1.gz $unit; do
    [ -e "$root/$file" ] || fail "$file is not in the packages"
  done
  grep -qx 'ExecStart=/usr/bin/faldmark-web' "$root/$unit" || fail "$unit does not start /usr/bin/faldmark-web"
  grep -qx 'WantedBy=default.target' "$root/$unit" || fail "$unit is not started with the user's session"
  # systemd checks the unit as the user's service manager would load it,
  # started from the unpacked program; any complaint fails.
  if command -v systemd-analyze > /dev/null; then
    mkdir -p "$scratch/unit" "$scratch/runtime"
    chmod 0700 "$scratch/runtime"
    sed "s|^ExecStart=/usr/bin/|ExecStart=$root/usr/bin/|" "$root/$unit" > "$scratch/unit/faldmark-web.service"
    XDG_RUNTIME_DIR="$scratch/runtime" systemd-analyze verify --user --man=no "$scratch/unit/faldmark-web.service" \
      > "$scratch/verify.log" 2>&1 || { cat "$scratch/verify.log"; fail "systemd-analyze verify failed on $unit"; }
    [ -s "$scratch/verify.log" ] && { cat "$scratch/verify.log"; fail "systemd-analyze complains about $unit"; }
    echo "$unit: systemd-analyze verify found nothing to complain about"
  else
    echo "systemd-analyze is not installed: $unit was not checked by it"
  fi
fi

# The programs find the package's library by their run path, without help
# from the environment; --help and --version need no display.
unset LD_LIBRARY_PATH DISPLAY WAYLAND_DISPLAY
ldd "$root/usr/bin/faldmark-cli" | grep librillog | grep -q "$root" \
  || { ldd "$root/usr/bin/faldmark-cli"; fail "faldmark-cli does not load the package's librillog"; }
export HOME="$scratch/home" FALDMARK_REGISTRY="$scratch/registry.reg"
for program in faldmark-cli faldmark rillog; do
  out=$("$root/usr/bin/$program" --version) || fail "$program --version failed"
  echo "$out"
  echo "$out" | grep -q "^$program $version" || fail "$program --version did not tell $version"
  echo "$out" | grep -q "^librillog ." || fail "$program --version did not tell the library's version"
  "$root/usr/bin/$program" --help | grep -q "^Usage: $program " || fail "$program --help has no usage line"
done
if [ "$with_web" = web ]; then
  out=$("$root/usr/bin/faldmark-web" --version) || fail "faldmark-web --version failed"
  echo "$out" | grep -q "^faldmark-web $version" || fail "faldmark-web --version did not tell $version"
  "$root/usr/bin/faldmark-web" --help | grep -q "^Usage: faldmark-web " || fail "faldmark-web --help has no usage line"
fi
# faldmark-cli loads no GUI library; its drawing commands reach the drawing
# program, whose usage message (status 2) a chart without arguments gets.
ldd "$root/usr/bin/faldmark-cli" | grep -q libQt6Widgets && fail "faldmark-cli loads the widget library"
ldd "$root/usr/libexec/faldmark/faldmark-cli-draw" | grep librillog | grep -q "$root" \
  || fail "faldmark-cli-draw does not load the package's librillog"
status=0
"$root/usr/bin/faldmark-cli" chart > /dev/null 2> "$scratch/chart.err" || status=$?
[ $status = 2 ] && grep -q "^Usage: faldmark-cli " "$scratch/chart.err" \
  || { cat "$scratch/chart.err"; fail "faldmark-cli chart did not reach the drawing program (status $status)"; }
[ ! -e "$FALDMARK_REGISTRY" ] || fail "--help or --version wrote a settings file"

if command -v lintian > /dev/null; then
  # Errors and warnings fail; what lintian only notes is shown.
  lintian --fail-on error,warning --display-info --tag-display-limit 0 \
    "$(deb faldmark)" "$(deb librillog2)" "$(deb librillog-dev)" > "$scratch/lintian.log" 2>&1 \
    || { cat "$scratch/lintian.log"; fail "lintian found errors or warnings"; }
  cat "$scratch/lintian.log"
  echo "lintian: no errors, no warnings"
else
  echo "lintian is not installed: the packages were not checked by it"
fi
