#!/usr/bin/env bash
# Generates the demo farm Demo1 into the build folder ($1, default build) and
# starts Faldmark on it with a settings file of its own, so that it opens on
# the farm's overview: build/demo/ is the main logging directory (with the
# shared templates qkt.dat a site needs), build/demo/Demo1 the site folder (a
# farm's site.ini, site file 1dmo.ste, 90 daily log files up to yesterday, so
# that the overview shows today's figures, weighings, batch and model files).
# Without a display it says how to start it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
build=$(cd "${1:-build}" && pwd)
bin="$build/bin"
demo="$build/demo"
farm="$demo/Demo1"
registry="$demo/registry.reg"

"$bin/farmgen" demo "$farm" --replace
cp "$farm/qkt.dat" "$demo/qkt.dat"

# The settings file: the main logging directory and the one site.  Window
# place, bars and the last page shown are kept from run to run unless the
# folder moved.
reg_text() { printf '%s' "$1" | sed 's/\\/\\\\/g; s/"/\\"/g'; }
main_log_dir="\"MainLogDir\"=\"$(reg_text "$demo/")\""
if ! grep -qxF "$main_log_dir" "$registry" 2>/dev/null; then
  key='HKEY_CURRENT_USER\Software\Vostrel Apps\Faldmark'
  (
    umask 077
    printf 'REGEDIT4\n\n[%s\\Settings]\n%s\n\n[%s\\Sites\\Demo1]\n"Path"="%s"\n"SiteID"="1dmo"\n"ServerIndex"=dword:00000000\n' \
      "$key" "$main_log_dir" "$key" "$(reg_text "$demo/")" > "$registry"
  )
fi

export FALDMARK_REGISTRY="$registry"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here. On a desktop, start Faldmark on the demo farm with:"
  echo "  FALDMARK_REGISTRY=$registry $bin/faldmark"
  exit 0
fi
echo "Starting Faldmark on the demo farm (settings: $registry)"
exec "$bin/faldmark"
