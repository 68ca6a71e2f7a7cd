// Rows of texts as a table for the terminal: columns padded to their widest
// text, the first left-aligned and the others right-aligned.
#pragma once

#include <QStringList>
#include <vector>

namespace faldmark::cli {

void PrintTable(const std::vector<QStringList>& rows);
// Each row as comma text.
void PrintCsv(const std::vector<QStringList>& rows);
// A 32-bit result in the general format: the shortest decimal text that
// reads back as the same float.
QString ValueText(float v);

}  // namespace faldmark::cli
