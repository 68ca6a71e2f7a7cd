#!/usr/bin/env bash
# Shows the bundled demo data with the build in $1.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
cd "$here"
echo "Demo: the bundled CSV folder expanded onto a 30-minute grid"
"$build/bin/rillog" span demo/csv
"$build/bin/rillog" expand --start 2025-03-01T00:00 --interval 1800 --rows 12 demo/csv
