// TLog1Src: the data source over a folder of controller log files.  The
// site file names the series (one per device, in device order) and how each
// is found and converted; the folder's log files are indexed by time span
// (with the cache "qklogd.dat") and, during an expansion, decoded in order of
// their end times, each grid row taking the sample nearest to its time
// within half the file's sampling interval.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Tvds.h"
#include "logcache.h"
#include "log1.h"
#include "logprefetch.h"
#include "sitefile.h"

namespace rillog {

class TLog1Src : public TVDs {
public:
    // One series.
    struct TCDev {
        std::string name;
        std::string id;
        TLDI ldi;
        Wendal1::TConverter converter = nullptr;
        int16_t exponent = 0;
        int16_t missing = 0;
        double scale = 1.0;   // 10^exponent
        int32_t slot = -1;    // the channel of the open file that carries it, or -1
        int16_t out = 0;      // the converted value of the current row
    };

    explicit TLog1Src(TVDs* parent);
    ~TLog1Src() override;

    int32_t SourceType() const override { return kKindLog; }
    int32_t Open(const std::string& folder, const std::string& mask, const std::string& site) override;
    void Close() override;
    // Deletes damaged log files and files that lie wholly within the next
    // one (to half an interval) when that one logs every channel they log;
    // with check, decodes every file first.
    int32_t Cleanup(bool check) override;
    void InitExpansion() override;
    void NextRow() override;
    int32_t NumDataFiles() const override;
    std::string SeriesName(int32_t i) const override { return channels_[i].name; }
    std::string SeriesID(int32_t i) const override { return channels_[i].id; }
    TLDI SeriesLDI(int32_t i) const override { return channels_[i].ldi; }
    uint8_t SeriesLDT(int32_t i) const override { return channels_[i].ldi.ldt; }

    const TLogDescrList& Files() const { return files_; }
    const Wendal1::TSite* Site() const { return site_.get(); }

private:
    // What a scan of the folder found, to say why no file was usable.
    struct TScan {
        int32_t matched = 0;  // names matching the masks
        std::string firstName, firstProblem;  // the first refused file and why
    };
    void AddFiles(const std::string& mask, TScan& scan);
    // Reads the header of a file and sets the open file's span and counts.
    bool ReadHeader(const TLogDescr& d);
    // The same from a file read ahead (its reader becomes the open one).
    bool TakeHeader(TPreparedLog& ready);
    void SetFileSpan();
    // Computes the first-sample values once (marking the file invalid when
    // the codes do not end at the end position), then sets the channels'
    // slots.  During an expansion (forRows) the samples that this and the
    // coming grid rows take from the file are kept on that first decoding,
    // or taken from `ready` when a worker decoded the file ahead.
    bool Prepare(TLogDescr& d, bool forRows = false, TPreparedLog* ready = nullptr);
    // The records, from the file's first, after which the rows from the
    // current one on take their samples from the open file.
    std::vector<int32_t> RecordsForRows() const;
    // Has the next files that the row at offset T may open prepared ahead.
    void QueueAhead(int64_t T);
    // Moves the open file on by `step` records: from the kept samples when
    // they hold that record, else by decoding.
    bool Advance(int32_t step);
    void ClearSlots();
    void ForgetKept();
    void RemoveFile(size_t index);
    bool DeleteFile(const TLogDescr& d);

    std::vector<TCDev> channels_;
    int64_t fileStart_ = 0;
    int64_t fileEnd_ = 0;
    int64_t sampleOffset_ = -1;
    int32_t logInterval_ = 0;
    int32_t halfInterval_ = 0;
    int32_t records_ = 0;
    int32_t decoded_ = 0;
    int32_t fileChannels_ = 0;
    size_t fileIndex_ = 0;
    std::unique_ptr<Wendal1::TSite> site_;
    TLogDescrList files_;
    TLogDescrList cache_;
    TLogDescr* current_ = nullptr;
    Wendal1::TLog1 log_;
    std::vector<int16_t> sample_;
    // The changes from the first sample to the samples after keptRecords_
    // (one row of fileChannels_ values each), taken while a file was decoded
    // for its first sample; the next one to look at.
    std::vector<int32_t> keptRecords_;
    std::vector<int16_t> keptChanges_;
    size_t keptNext_ = 0;
    TLogPrefetch prefetch_;
};

}  // namespace rillog
