#include "sites/data.h"

#include <algorithm>

namespace faldmark {

void TDataSeries::Resize(size_t rows) {
    rows_.assign(rows, 0.0f);
    flags_.assign(rows, 0);
    Prepared = false;
    ShowAll();
}

void TDataSeries::ShowRows(size_t first, size_t count) {
    first = std::min(first, rows_.size());
    count = std::min(count, rows_.size() - first);
    Values = std::span<float>(rows_.data() + first, count);
    Flags = std::span<uint8_t>(flags_.data() + first, count);
}

void TDataSeries::Free() {
    std::vector<float>().swap(rows_);
    std::vector<uint8_t>().swap(flags_);
    Values = {};
    Flags = {};
}

}  // namespace faldmark
