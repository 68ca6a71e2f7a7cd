// The colour codes of chart series formats.  Codes below 16 name the 16
// basic colours; any other code indexes the 56-colour table from 101 on,
// wrapping round (157 is 101 again).
#pragma once

#include <cstdint>

namespace faldmark {

// 0xRRGGBB of a colour code.  Throws ConvertError for a negative code.
uint32_t ChartColour(int code);

}  // namespace faldmark
