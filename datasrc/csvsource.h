// TCsvSrc: the data source over a folder of CSV files.  Each file starts with
// a header line (date, time, then one name per series) followed by rows of
// date, time and values.  The source offers the union of all header names;
// an expansion streams the files in time order, one line at a time, and each
// grid row gets the latest CSV row at or before its time.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Tvds.h"
#include "linereader.h"
#include "util/commatext.h"

namespace rillog {

class TCsvSrc : public TVDs {
public:
    struct TCsv {
        std::string name;
        TDateTime first = 0.0;
        TDateTime last = 0.0;
    };

    // A row's values are read only when the row is handed to a grid row:
    // most rows of a fine-grained file are passed over on a coarser grid, and
    // for those the date and time are all that is needed.
    struct TRow {
        int16_t n = 0;  // 0: no valid row; else its count of data fields (at most count)
        TDateTime time = 0.0;
        int32_t offset = 0;
        std::vector<double> values;
        std::vector<uint8_t> present;
        std::string text;                        // the line, kept until the values are read
        const std::vector<int32_t>* tags = nullptr;  // columns of the file the line came from
        bool valuesRead = false;
    };

    explicit TCsvSrc(TVDs* parent);
    ~TCsvSrc() override;

    int32_t SourceType() const override { return kKindCsv; }
    int32_t Open(const std::string& folder, const std::string& mask, const std::string& site) override;
    void Close() override;
    void InitExpansion() override;
    void NextRow() override;
    int32_t NumDataFiles() const override;
    std::string SeriesName(int32_t i) const override { return names_[i].name; }

    const std::vector<TCsv>& Files() const { return files_; }

private:
    struct TName {
        std::string name;
        int32_t tag = -1;  // column in the file being read, or -1
    };

    bool ReadLine();
    bool ParseHeader();
    // Reads the line's date and time; the values wait for ReadValues().
    void ParseRow(TRow& row);
    void ReadValues(TRow& row);
    // Reads rows to the end of the file; end_ := the time of the last valid one.
    bool ScanForLastRow();
    void AllocateRows();
    bool OpenFile(size_t index);

    std::vector<TCsv> files_;
    TRow rows_[2];
    TRow* cur_ = &rows_[0];   // the latest valid row at or before the grid time
    TRow* next_ = &rows_[1];  // the row read ahead of it
    std::vector<TName> names_;
    std::unordered_map<std::string, int32_t> nameIndex_;  // FoldedName(name) -> index in names_
    // The tags of every header read so far; a row points at the set of its
    // file.  Kept until Close, so a pointer never dangles (headers repeat,
    // so the list stays short).
    std::vector<std::unique_ptr<std::vector<int32_t>>> tagSets_;
    const std::vector<int32_t>* currentTags_ = nullptr;
    std::string_view line_;      // the line read last
    CommaSplitter fields_;
    DayCache dayCache_;
    LineReader file_;
    int32_t fileIndex_ = -1;
};

}  // namespace rillog
