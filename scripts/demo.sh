#!/usr/bin/env bash
# Generates the demo farm Demo1 into the build folder ($1, default build) and
# shows it with rillog and faldmark-cli: a site folder as a farm's controllers
# leave it (site.ini, the site file 1dmo.ste, 60 overlapping daily log files
# and a CSV folder of weighings) with its report set-up (report columns,
# batch starts, breed targets and a finished flock).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
cd "$here"
bin="$build/bin"
farm="$build/demo/Demo1"

"$bin/farmgen" demo "$farm" --replace
logs="$farm,*.qkd,1dmo.ste,STE"
csv="$farm/csvdata"

echo
echo "== The site file: units, airspaces and logged devices"
"$bin/rillog" site "$farm/1dmo.ste" --text
echo
echo "== Series of the log files and the CSV folder"
"$bin/rillog" series "$logs" "$csv"
echo
"$bin/rillog" span "$logs" "$csv"
echo
echo "== House 1 on 14 February 2025, hourly: temperature (C), humidity (%), fan and heater (%),"
echo "   setpoint (C), water (l) and feed (kg) meters, birds, outside temperature, weighing (g)"
"$bin/rillog" expand --start 2025-02-14T00:00 --interval 3600 --rows 25 \
  --only H1TEMP,H1RH,H1FAN,H1HEAT,H1SETPT,H1WATER,H1FEED,H1BIRDS,OUT1TEMP,H1WEIGHT "$logs" "$csv"
echo
echo "== All four houses at noon, every fifth day"
"$bin/rillog" expand --start 2025-02-01T12:00 --interval 432000 --rows 12 \
  --only H1TEMP,H2TEMP,H3TEMP,H4TEMP,H1BIRDS,H2BIRDS,H3BIRDS,H4BIRDS,H1WEIGHT,H2WEIGHT,H3WEIGHT,H4WEIGHT "$logs" "$csv"
if [ -x "$bin/faldmark-cli" ]; then
  echo
  echo "== The report of House 1 with its finished flock, and against the breed targets"
  "$bin/faldmark-cli" report "$farm" H1 --batches
  echo
  "$bin/faldmark-cli" report "$farm" H1 --model broiler-targets.mdl
  echo
  echo "== All houses over the last 7 days"
  "$bin/faldmark-cli" overview "$farm" --period 7
fi
echo
echo "The site folder is $farm (the program opens it as the site Demo1)."
