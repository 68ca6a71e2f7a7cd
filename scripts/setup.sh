#!/usr/bin/env bash
# Installs what is missing, builds, and then either starts Faldmark on the
# demo farm ("demo") or runs every test in a normal and a sanitizer build
# ("test").  Works on a fresh Debian machine as root or with sudo.
#
# "demo" installs scripts/packages.txt and builds only the programs (no
# tests, no benchmarks); "test" also installs scripts/packages-test-only.txt
# and ends with a table of the time each step took.  Both compile each
# target's sources in batches (FALDMARK_FAST_BUILD), the quickest way from
# scratch, and through ccache when it is there, so that a second clone or
# CI's next run on the same machine takes unchanged objects from the cache.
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

started=$(date +%s)
step_names=()
step_secs=()
step_began=0
step_start() { step_began=$(date +%s); }
step_end() { step_names+=("$1"); step_secs+=($(( $(date +%s) - step_began ))); }
minutes() { printf '%d:%02d' $(( $1 / 60 )) $(( $1 % 60 )); }

install_packages() {  # install_packages LIST...
  local missing=()
  while read -r pkg; do
    [ -n "$pkg" ] || continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done < <(cat "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# ccache keys its entries on paths relative to the checkout, so that a clone
# in another folder finds what this one compiled (cmake/ccache.cmake makes
# it the compiler launcher).
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=1

# The cache's counters as "hits misses", to tell this run's share.
ccache_counts() {
  command -v ccache > /dev/null || { echo "0 0"; return; }
  ccache --print-stats 2>/dev/null | awk -F'\t' '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
    $1 == "cache_miss" { misses += $2 }
    END { print hits + 0, misses + 0 }'
}

configure() {  # configure DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" > "$dir.cmake.log" 2>&1 || { cat "$dir.cmake.log"; return 1; }
}

step_start
if [ "$what" = demo ]; then
  install_packages scripts/packages.txt
else
  install_packages scripts/packages.txt scripts/packages-test-only.txt
fi
step_end packages
read -r hits_before misses_before < <(ccache_counts)

if [ "$what" = demo ]; then
  step_start
  configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFALDMARK_FAST_BUILD=ON -DFALDMARK_TESTS=OFF -DFALDMARK_BENCH=OFF
  step_end configure
  step_start
  cmake --build build -j "$jobs"
  step_end build
  summary=""
  for i in "${!step_names[@]}"; do summary+="${summary:+, }${step_names[$i]} $(minutes "${step_secs[$i]}")"; done
  echo "== demo ready in $(minutes $(( $(date +%s) - started ))) ($summary)"
  exec scripts/demo.sh build
fi

step_start
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFALDMARK_FAST_BUILD=ON -DFALDMARK_TESTS=ON -DFALDMARK_BENCH=ON
configure build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFALDMARK_FAST_BUILD=ON -DFALDMARK_SANITIZE=ON -DFALDMARK_TESTS=ON -DFALDMARK_BENCH=OFF
step_end configure
step_start
cmake --build build -j "$jobs"
step_end "build normal"
step_start
cmake --build build-sanitize -j "$jobs"
step_end "build sanitizer"
read -r hits_after misses_after < <(ccache_counts)

status=0
echo "== tests: normal build"
step_start
(cd build && ctest -j "$jobs" --output-on-failure) > build/ctest.log 2>&1 || status=1
step_end "tests normal"
tail -n 40 build/ctest.log | sed -n '/tests passed/,$p'
echo "== tests: AddressSanitizer and UndefinedBehaviorSanitizer build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
step_start
(cd build-sanitize && ctest -j "$jobs" --output-on-failure) > build-sanitize/ctest.log 2>&1 || status=1
step_end "tests sanitizer"
if [ $status -ne 0 ]; then
  grep -h -B2 -A30 -E '\*\*\*Failed|\*\*\*Exception|Not Run|ERROR: (Address|Leak)Sanitizer|runtime error' \
    build/ctest.log build-sanitize/ctest.log | head -n 200 || true
fi
echo "== summary"
echo "normal build:    $(grep -h 'tests passed' build/ctest.log || echo 'no tests ran')"
echo "sanitizer build: $(grep -h 'tests passed' build-sanitize/ctest.log || echo 'no tests ran')"

# The times, so that a step that grows is seen the day it grows.
echo "== times"
for i in "${!step_names[@]}"; do
  printf '%-18s %8s\n' "${step_names[$i]}" "$(minutes "${step_secs[$i]}")"
done
printf '%-18s %8s\n' total "$(minutes $(( $(date +%s) - started )))"
hits=$(( hits_after - hits_before ))
compiles=$(( hits + misses_after - misses_before ))
if ! command -v ccache > /dev/null; then
  echo "ccache: not installed"
elif [ "$compiles" -eq 0 ]; then
  echo "ccache: no compile went through it"
else
  echo "ccache: $hits of $compiles compiles from the cache ($(( 100 * hits / compiles ))%)"
fi
exit $status
