// Rows of texts as a table for the terminal: columns padded to their widest
// text, the first left-aligned and the others right-aligned.
#pragma once

#include <QStringList>
#include <vector>

namespace faldmark::cli {

void PrintTable(const std::vector<QStringList>& rows);
// Each row as comma text.
void PrintCsv(const std::vector<QStringList>& rows);

}  // namespace faldmark::cli
