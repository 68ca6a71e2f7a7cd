#!/usr/bin/env bash
# The demo farm with a download server of its own, on this machine.
#
#   scripts/demo-server.sh [BUILD] [--port N] [--days N] [--serve-only]
#
# Makes the demo farm Demo1 afresh in BUILD/demo (default build), ending
# N+1 days ago (N default 3), writes what the download servers hold for it
# into BUILD/demo-server (the farm's log files and N newer days, newer site
# files, CSV, batch and lookup-table files, the server index and the access
# file of the stored default user, all encrypted), serves that folder with
# Python's web server on 127.0.0.1 and points the demo's settings
# (BUILD/demo/registry.reg: IndexServers, MainHost, ReportURL) at it, with
# Demo1 ticked for download.  "Download data..." then brings the newer days.
#
# With a display Faldmark starts on the demo and the server stops when it
# ends; without one, or with --serve-only, the server runs until Ctrl+C.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

build=build
port=
days=3
serve_only=
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=$2; shift 2 ;;
    --days) days=$2; shift 2 ;;
    --serve-only) serve_only=1; shift ;;
    -*) echo "usage: scripts/demo-server.sh [BUILD] [--port N] [--days N] [--serve-only]" >&2; exit 2 ;;
    *) build=$1; shift ;;
  esac
done
build=$(cd "$build" && pwd)
bin="$build/bin"
demo="$build/demo"
farm="$demo/Demo1"
server="$build/demo-server"
registry="$demo/registry.reg"

if [ -z "$port" ]; then
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
fi
host="127.0.0.1:$port"

# The local farm: a fresh one, its log files named as the server names them,
# so that the files it already has are the server's older ones.
rm -rf "$farm"
mkdir -p "$demo"
"$bin/farmgen" demo "$farm" --end "$(date -d "-$((days + 1)) days" +%F)" --download-names
cp "$farm/qkt.dat" "$demo/qkt.dat"
"$bin/farmgen" server "$server" --farm "$farm" --days "$days" --host "$host" --replace
# The last good server index, as an installation keeps it.
cp "$server/tovan/~7at6.wt~" "$demo/tovan.dat"

# The settings: the main logging directory, the one site ticked for
# download, and the download hosts on this machine.  Written afresh, as the
# farm is.
reg_text() { printf '%s' "$1" | sed 's/\\/\\\\/g; s/"/\\"/g'; }
key='HKEY_CURRENT_USER\Software\Vostrel Apps\Faldmark'
(
  umask 077
  printf 'REGEDIT4\n\n[%s\\Settings]\n"MainLogDir"="%s"\n"IndexServers"="%s"\n"MainHost"="%s"\n"ReportURL"="http://%s/qk_report.php"\n\n' \
    "$key" "$(reg_text "$demo/")" "$host" "$host" "$host"
  printf '[%s\\Sites\\Demo1]\n"Path"="%s"\n"SiteID"="1dmo"\n"ServerIndex"=dword:00000000\n"Download"=dword:00000001\n' \
    "$key" "$(reg_text "$demo/")"
) > "$registry"

log="$build/demo-server.log"
python3 -m http.server --bind 127.0.0.1 --protocol HTTP/1.1 --directory "$server" "$port" > "$log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null && break
  sleep 0.1
done
echo "Download server for the demo on http://$host/ (files: $server, requests: $log)"

export FALDMARK_REGISTRY="$registry"
if [ -z "$serve_only" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  echo "Starting Faldmark on the demo farm; choose File > Download data... to fetch the newer days"
  "$bin/faldmark" || true
  exit 0
fi
echo "Start Faldmark on the demo farm with:"
echo "  FALDMARK_REGISTRY=$registry $bin/faldmark"
echo "or download without a window with:"
echo "  FALDMARK_REGISTRY=$registry $bin/faldmark-cli download"
echo "Press Ctrl+C to stop the server."
wait "$server_pid"
