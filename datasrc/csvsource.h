// TCsvSrc: the data source over a folder of CSV files.  Each file starts with
// a header line (date, time, then one name per series) followed by rows of
// date, time and values.  The source offers the union of all header names;
// an expansion streams the files in time order, one line at a time, and each
// grid row gets the latest CSV row at or before its time.
#pragma once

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

    struct TRow {
        int16_t n = 0;  // number of data fields; 0: no valid row
        TDateTime time = 0.0;
        int32_t offset = 0;
        std::vector<double> values;
        std::vector<uint8_t> present;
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
    void ParseRow(TRow& row);
    void AllocateRows();
    bool OpenFile(size_t index);

    std::vector<TCsv> files_;
    TRow cur_, next_;
    std::vector<TName> names_;
    std::unordered_map<std::string, int32_t> nameIndex_;  // lower-case name -> index in names_
    CommaSplitter fields_;
    LineReader file_;
    int32_t fileIndex_ = -1;
};

}  // namespace rillog
