// What the report and overview grids share in drawing their cells.
#pragma once

namespace faldmark {

// Cell texts sit 2 pixels from the cell's top left, as the grids have always
// drawn them.
inline constexpr int kTextInset = 2;

}  // namespace faldmark
