/*
 * Prints rows of texts to the terminal, either as an aligned table or as comma text, and turns a
 * float into short decimal text. PrintTable first measures each column over all rows, then pads
 * every cell to that width, so rows of different lengths still line up.
 */
#include "cli/table.h"

#include <algorithm>
#include <charconv>

#include "cli/commands.h"
#include "platform/commatext.h"
#include "util/textutil.h"

namespace faldmark::cli {

void PrintTable(const std::vector<QStringList>& rows) {
    std::vector<qsizetype> widths;
    for (const QStringList& row : rows)
        for (qsizetype c = 0; c < row.size(); ++c) {
            // Rows may be ragged: the width list grows to the longest row met so far.
            if (static_cast<size_t>(c) >= widths.size()) widths.resize(static_cast<size_t>(c) + 1, 0);
            widths[static_cast<size_t>(c)] = std::max(widths[static_cast<size_t>(c)], row[c].size());
        }
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype c = 0; c < row.size(); ++c) {
            const int w = static_cast<int>(widths[static_cast<size_t>(c)]);
            if (c > 0) line += QStringLiteral("  ");
            line += c == 0 ? row[c].leftJustified(w) : row[c].rightJustified(w);
        }
        while (line.endsWith(u' ')) line.chop(1);
        // Trailing blanks from padding are cut before printing: with rows {"a","10"} and
        // {"bb","5"} the widths are 2 and 2, giving "a   10" and "bb   5".
        PrintLine(line);
    }
}

void PrintCsv(const std::vector<QStringList>& rows) {
    for (const QStringList& row : rows) PrintLine(JoinCommaText(row));
}

QString ValueText(float v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    double shortest = 0;
    // Widening the float directly would show binary noise (0.1f becomes 0.10000000149011612);
    // reading its shortest text "0.1" back as a double keeps 0.1.
    rillog::ParseNumber(std::string_view(buf, static_cast<size_t>(res.ptr - buf)), shortest);
    return QString::fromStdString(rillog::FormatGeneral(shortest));
}

}  // namespace faldmark::cli
