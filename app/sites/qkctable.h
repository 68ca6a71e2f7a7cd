// The site's lookup tables: .qkc text files in the site's qkcdata folder.
// Line 1 holds the headings (field 0 names the key column, the others the
// tables); every other line is a key (a decimal integer) followed by one
// value per table ("." as decimal separator).
//
//   Age,H1WEIGHT,H2WEIGHT
//   0,42,40
//   7,180,175.5
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "expr/exprsite.h"

namespace faldmark {

// The keys of one .qkc file, sorted ascending, each with the data line it
// came from.
class TQKCFile {
public:
    // The keys in file order; they are sorted here.  A file whose keys are
    // out of order still finds each key's own line.
    explicit TQKCFile(const std::vector<int32_t>& keysInFileOrder);

    // The data line (0 = first after the headings) of the key; -1 when the
    // file has no such key.  With a key given twice, its first line.
    int LineOf(int32_t key) const;
    size_t Count() const { return keys_.size(); }

private:
    std::vector<int32_t> keys_;
    std::vector<int> lines_;
};

// One table: a column of a .qkc file.
class TQKCSeries : public TExprTable {
public:
    TQKCSeries(QString name, const TQKCFile& file, std::vector<float> values)
        : Name(std::move(name)), File(&file), Values(std::move(values)) {}

    QString Name;
    const TQKCFile* File;  // not owned
    // One per data line, in file order.
    std::vector<float> Values;

    // The value for key x truncated toward zero (7.9 -> 7, -0.5 -> 0); -1
    // when the key is absent or x is no number of the key range.
    float Lookup(float x) const override;
};

// The tables of a site in load order, with the files they come from.
struct TQKCTables {
    std::vector<std::unique_ptr<TQKCFile>> Files;
    std::vector<std::unique_ptr<TQKCSeries>> Series;

    // The first table of that name, ignoring case; null when there is none.
    const TQKCSeries* Find(const QString& name) const;
    // Reads one .qkc file and adds its file and tables.  Throws ConvertError
    // naming the file and line for a key or value that is not a number, or
    // for a data line with fewer fields than the headings.
    void LoadFile(const QString& path);
    // Every "*.qkc" file of the folder, in name order.
    void LoadFolder(const QString& folder);
};

}  // namespace faldmark
