#!/usr/bin/env bash
# Installs what is missing, builds, and then either starts Faldmark on the
# demo farm ("demo") or runs every test in a normal and a sanitizer build
# ("test").  Works on a fresh Debian machine as root or with sudo.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
what=${1:-}
case "$what" in
  demo|test) ;;
  *) echo "usage: scripts/setup.sh demo|test" >&2; exit 2 ;;
esac

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 2 ] || jobs=2

install_packages() {
  local missing=()
  while read -r pkg; do
    [ -n "$pkg" ] || continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done < scripts/packages.txt
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > "$dir.cmake.log" 2>&1 \
    || { cat "$dir.cmake.log"; return 1; }
  cmake --build "$dir" -j "$jobs"
}

install_packages

if [ "$what" = demo ]; then
  build build
  exec scripts/demo.sh build
fi

build build
build build-sanitize -DFALDMARK_SANITIZE=ON -DFALDMARK_BENCH=OFF
status=0
echo "== tests: normal build"
(cd build && ctest -j "$jobs" --output-on-failure) > build/ctest.log 2>&1 || status=1
tail -n 40 build/ctest.log | sed -n '/tests passed/,$p'
echo "== tests: AddressSanitizer and UndefinedBehaviorSanitizer build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-sanitize && ctest -j "$jobs" --output-on-failure) > build-sanitize/ctest.log 2>&1 || status=1
if [ $status -ne 0 ]; then
  grep -h -B2 -A30 -E '\*\*\*Failed|\*\*\*Exception|Not Run|ERROR: (Address|Leak)Sanitizer|runtime error' \
    build/ctest.log build-sanitize/ctest.log | head -n 200 || true
fi
echo "== summary"
echo "normal build:    $(grep -h 'tests passed' build/ctest.log || echo 'no tests ran')"
echo "sanitizer build: $(grep -h 'tests passed' build-sanitize/ctest.log || echo 'no tests ran')"
exit $status
