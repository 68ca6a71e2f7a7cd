// The controller model: sensor types and conversions, the site file with its
// units and devices, and the log-file reader.
#pragma once

#include "devices.h"
#include "log1.h"
#include "sensortypes.h"
#include "sitefile.h"
#include "units.h"
