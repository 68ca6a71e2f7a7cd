/*
 * Loads .qkc lookup tables and answers key lookups on them. LoadFile parses one file into a
 * TQKCFile, which keeps the keys sorted with the data line each came from, and one TQKCSeries per
 * value column, whose Values stay in file order. Lookup turns its argument into an integer key,
 * asks the shared TQKCFile for that key's line and indexes Values with it. Each series holds a
 * plain pointer to its file, which TQKCTables owns through Files.
 */
#include "sites/qkctable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "platform/commatext.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/textfile.h"
#include "util/textutil.h"

namespace faldmark {

// Line indices are sorted by key, not the keys themselves, so each sorted key keeps its line, and
// stable_sort keeps repeated keys in file order. Keys 7,0,7 give order 1,0,2, so keys_ is 0,7,7
// and lines_ is 1,0,2.
TQKCFile::TQKCFile(const std::vector<int32_t>& keysInFileOrder) {
    std::vector<int> order(keysInFileOrder.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return keysInFileOrder[a] < keysInFileOrder[b]; });
    keys_.reserve(order.size());
    for (int line : order) keys_.push_back(keysInFileOrder[line]);
    lines_ = std::move(order);
}

int TQKCFile::LineOf(int32_t key) const {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
    if (it == keys_.end() || *it != key) return -1;
    return lines_[static_cast<size_t>(it - keys_.begin())];
}

float TQKCSeries::Lookup(float x) const {
    const double k = std::trunc(static_cast<double>(x));
    // NaN fails both comparisons.
    if (!(k >= std::numeric_limits<int32_t>::min() && k <= std::numeric_limits<int32_t>::max())) return -1;
    const int line = File->LineOf(static_cast<int32_t>(k));
    if (line < 0 || static_cast<size_t>(line) >= Values.size()) return -1;
    return Values[static_cast<size_t>(line)];
}

const TQKCSeries* TQKCTables::Find(const QString& name) const {
    for (const auto& s : Series)
        if (s->Name.compare(name, Qt::CaseInsensitive) == 0) return s.get();
    return nullptr;
}

namespace {

[[noreturn]] void Bad(const QString& path, qsizetype line, const QString& what) {
    // line is an index into the text lines, where index 0 is the heading line, so it is shown
    // 1-based.
    throw ConvertError(QStringLiteral("%1, line %2: %3").arg(path).arg(line + 1).arg(what));
}

}  // namespace

void TQKCTables::LoadFile(const QString& path) {
    TextFile text;
    text.Load(path);
    if (text.lines.isEmpty()) Bad(path, 0, QStringLiteral("no heading line"));
    const QStringList headings = SplitCommaText(text.lines[0]);

    std::vector<int32_t> keys;
    // One column per heading after the key heading; with only a key heading the file adds no
    // tables.
    std::vector<std::vector<float>> columns(headings.size() > 1 ? static_cast<size_t>(headings.size() - 1) : 0);
    for (qsizetype i = 1; i < text.lines.size(); ++i) {
        const QStringList fields = SplitCommaText(text.lines[i]);
        // Extra fields beyond the headings are ignored; only too few fail.
        if (fields.size() < headings.size())
            Bad(path, i, QStringLiteral("%1 fields, fewer than the %2 headings").arg(fields.size()).arg(headings.size()));
        long long key;
        // The key is parsed wide and then bounded, so a value such as 3000000000 fails instead of
        // wrapping.
        if (!rillog::ParseInt(fields[0].toStdString(), key) || key < std::numeric_limits<int32_t>::min() ||
            key > std::numeric_limits<int32_t>::max())
            Bad(path, i, QStringLiteral("'%1' is not a valid integer value").arg(fields[0]));
        keys.push_back(static_cast<int32_t>(key));
        for (size_t j = 0; j < columns.size(); ++j) {
            const QString& field = fields[static_cast<qsizetype>(j) + 1];
            double value;
            if (!rillog::ParseNumber(field.toStdString(), value))
                Bad(path, i, QStringLiteral("'%1' is not a valid floating point value").arg(field));
            columns[j].push_back(static_cast<float>(value));
        }
    }

    // Reached only after every line has parsed, so a file that fails part way adds nothing. The
    // file goes into Files first, and unique_ptr keeps its address fixed as Files grows, so the
    // series can point at it.
    Files.push_back(std::make_unique<TQKCFile>(keys));
    const TQKCFile& file = *Files.back();
    for (size_t j = 0; j < columns.size(); ++j)
        Series.push_back(
            std::make_unique<TQKCSeries>(headings[static_cast<qsizetype>(j) + 1], file, std::move(columns[j])));
}

void TQKCTables::LoadFolder(const QString& folder) {
    const QString dir = WithSlash(folder);
    // A LoadFile throw ends the loop, leaving the files loaded before it in place.
    for (const QString& name : FindFiles(dir, QStringLiteral("*.qkc")))
        if (FileExists(dir + name)) LoadFile(dir + name);
}

}  // namespace faldmark
