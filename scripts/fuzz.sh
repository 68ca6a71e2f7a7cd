#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each for
# SECONDS (default 180), starting from the corpus in fuzz/corpus/.  With
# --update-corpus, inputs that add coverage are merged back into fuzz/corpus/.
# Takes the shared build lock itself: do not run it under flock.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
secs=180
update=0
for a in "$@"; do
  case "$a" in
    --update-corpus) update=1 ;;
    ''|*[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS] [--update-corpus]" >&2; exit 2 ;;
    *) secs=$a ;;
  esac
done
lock=/tmp/faldmark-build.lock
if ! command -v clang++-14 > /dev/null; then
  echo "scripts/fuzz.sh needs clang 14 and its fuzzer runtime: apt-get install $(tr "\n" " " < scripts/packages-fuzz.txt)" >&2
  exit 1
fi

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DFALDMARK_FUZZ=ON -DFALDMARK_TESTS=OFF -DFALDMARK_BENCH=OFF -DFALDMARK_APP=OFF > build-fuzz.cmake.log 2>&1 \
  || { cat build-fuzz.cmake.log; exit 1; }
flock "$lock" cmake --build build-fuzz -j2 --target fuzz_log1 fuzz_site

declare -A maxlen=([log1]=40000 [site]=8192)
for t in log1 site; do
  work=build-fuzz/corpus-$t
  mkdir -p "$work"
  echo "== fuzz_$t for ${secs}s"
  flock "$lock" build-fuzz/bin/fuzz_$t -max_total_time="$secs" -max_len="${maxlen[$t]}" -timeout=30 \
    -rss_limit_mb=2048 -print_final_stats=1 "$work" "fuzz/corpus/$t" 2>&1 | grep -E 'stat::|ERROR|SUMMARY|Done' || true
  if [ ${PIPESTATUS[0]} -ne 0 ]; then echo "fuzz_$t found a fault (see the crash-* file)"; exit 1; fi
  if [ $update -eq 1 ]; then
    # Edges only (no hit counts), so that the kept corpus stays small.
    flock "$lock" build-fuzz/bin/fuzz_$t -merge=1 -use_counters=0 -max_len="${maxlen[$t]}" "fuzz/corpus/$t" "$work" 2>&1 | tail -n 1
  fi
done
