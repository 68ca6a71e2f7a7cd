// TVDs: the data source.  A tree of sources shares one series registry and
// one expansion state; every distinct series of the tree has one index, and
// the whole tree is read row by row on a regular time grid.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ldi.h"
#include "util/datetime.h"

namespace rillog {

// Row flags in the caller's ok[] array.
enum : uint8_t {
    kFlagNone = 0,
    kFlagValue = 1,
    kFlagFault = 3,
    kFlagUnwanted = 0x80,
};

// Source kinds as returned by SourceType(), also the bits of a kind mask.
enum : int32_t {
    kKindGroup = 1,
    kKindLog = 2,
    kKindCsv = 4,
};

struct TSeries {
    int16_t group = 0;
    std::string name;
    std::string id;
    TLDI ldi;
};

// The most distinct series a tree holds: a source's map into the registry
// has 16-bit entries.  A source that would take a tree beyond it is refused.
inline constexpr int32_t kMaxSeries = 32767;

// The registry of a tree.  Entries never move once added, so pointers to
// their names stay valid until the tree is closed.
class TSeriesRegistry {
public:
    int32_t size() const { return static_cast<int32_t>(entries_.size()); }
    TSeries& at(int32_t i) { return *entries_[i]; }
    const TSeries& at(int32_t i) const { return *entries_[i]; }
    // Index of the entry with this group and exactly this name, or -1.
    int32_t Find(int16_t group, const std::string& name) const;
    int32_t Add(std::unique_ptr<TSeries> entry);
    void Clear();

private:
    static std::string Key(int16_t group, const std::string& name);
    std::vector<std::unique_ptr<TSeries>> entries_;
    std::unordered_map<std::string, int32_t> byName_;
};

// The expansion state of a tree (one per root).
struct TExpData {
    TDateTime start = 0.0;
    int32_t interval = 0;
    double* val = nullptr;
    uint8_t* ok = nullptr;
    TDateTime rowTime = 0.0;
    int32_t offset = 0;
};

enum TFileVersionLevel : int32_t { fvMajor = 0, fvMinor = 1, fvRelease = 2, fvBuild = 3 };

class TVDs {
public:
    explicit TVDs(TVDs* parent);
    virtual ~TVDs();
    TVDs(const TVDs&) = delete;
    TVDs& operator=(const TVDs&) = delete;

    // --- virtual operations, overridden by the kinds ---
    virtual int32_t SourceType() const { return kKindGroup; }
    // Opens the source's files; returns the number of series found.
    virtual int32_t Open(const std::string& folder, const std::string& mask, const std::string& site);
    virtual void Close();
    virtual int32_t Cleanup(bool flag);
    virtual void InitExpansion();
    virtual void NextRow();
    virtual int32_t NumDataFiles() const;
    virtual std::string SeriesName(int32_t i) const;
    virtual std::string SeriesID(int32_t i) const { return SeriesName(i); }
    virtual TLDI SeriesLDI(int32_t i) const;
    virtual uint8_t SeriesLDT(int32_t i) const;

    // --- the tree ---
    int32_t AddSource(TVDs* child);  // takes ownership
    TVDs* Source(int32_t i) const { return sources_[i].get(); }
    int32_t NumSources() const { return static_cast<int32_t>(sources_.size()) + 1; }
    TVDs* Parent() const { return parent_; }
    bool IsRoot() const { return parent_ == nullptr; }

    // --- factory ---
    // Null when the source cannot be opened, offers no series or would take
    // the tree beyond kMaxSeries; LastFailure() then says why.
    static TVDs* NewSource(TVDs* parent, const std::string& folder, const std::string& mask,
                           const std::string& site, const std::string& type, int16_t group);
    static TVDs* NewLogSource(TVDs* parent, const std::string& folder, const std::string& siteName,
                              int16_t group);

    // --- site sets (Qkgroup.cpp) ---
    // A whole site as one group: one source per data-source line of the
    // site folder's site.ini.  path is a site folder or a bare site name
    // under the main log folder.  Null when the site yields no source; the
    // reason then goes to LastFailure() and to *failure when one is given.
    static TVDs* NewQKSource(TVDs* parent, const std::string& path, int16_t group,
                             std::string* failure = nullptr);
    // Sets the main log folder from the settings file.
    static void LoadQKSets();
    // Names of the registered sites; empty when there are none or no settings file.
    static std::vector<std::string> QKRegSites();
    // Sub-folders of the main log folder, without those starting with "."
    // and, when onlyWithIni is set, without those lacking a site.ini.
    static std::vector<std::string> QKSiteDirs(bool onlyWithIni);
    // The main log folder as last set ("/" until LoadQKSets).
    static const std::string& QKMainLogDir();

    // --- the registry ---
    void RegisterSeries();
    void GetSeriesInfo(int32_t i, TSeries& out) const;
    TSeries* Series(int32_t k) const { return &series_->at(k); }
    int32_t RootWidth() const { return series_->size(); }
    const std::string& RootSeriesName(int32_t k) const { return series_->at(k).name; }
    const std::string& RootSeriesID(int32_t k) const { return series_->at(k).id; }
    TLDI RootSeriesLDI(int32_t k) const { return series_->at(k).ldi; }
    uint8_t RootSeriesLDT(int32_t k) const { return series_->at(k).ldi.ldt; }
    int16_t RootSeriesGroup(int32_t k) const { return series_->at(k).group; }
    int16_t SeriesGroup(int32_t) const { return group_; }
    int32_t FindSeries(const std::string& name, int32_t group) const;
    int32_t FindSeriesCS(const std::string& name, int32_t group) const;
    static std::vector<std::string> FindFiles(const std::string& folder, const std::string& mask);

    int32_t Count() const { return count_; }
    int16_t Group() const { return group_; }
    void SetGroup(int16_t g) { group_ = g; }
    const std::string& Folder() const { return folder_; }
    const std::vector<int16_t>& SeriesMap() const { return seriesMap_; }

    // --- the time span ---
    void GetStartEnd(TDateTime& start, TDateTime& end, int32_t mask) const;
    TDateTime Start(int32_t mask) const;
    TDateTime End(int32_t mask) const;
    TDateTime OwnStart() const { return start_; }
    TDateTime OwnEnd() const { return end_; }

    // --- expansion onto the time grid ---
    // Throws std::runtime_error("InitExpansion: val or ok null") when no
    // arrays were ever given.
    void RootInitExpansion(TDateTime start, int32_t interval, double* val, uint8_t* ok);
    void RootNextRow();
    TDateTime RowDateTime() const { return exp_->rowTime; }
    TDateTime OffsetToDT(int64_t offset) const;
    int64_t DTToOffset(TDateTime dt) const;
    const TExpData& Expansion() const { return *exp_; }

    // --- why a source was refused ---
    // The reason the last NewSource or NewQKSource of this thread returned
    // null; empty after one that succeeded.
    static const std::string& LastFailure();
    static void SetLastFailure(std::string why);

    // --- process-wide settings ---
    static int32_t Version(int32_t level);
    static const char* VersionStr();
    static void SetLogExt(const std::string& ext);
    static const std::string& LogExt();
    static void SetOptions(int32_t options);
    static void AddOptions(int32_t options);
    static uint8_t Options();

protected:
    // Set by a kind's Open when it finds no series: why, for LastFailure().
    std::string failure_;
    TExpData* exp_;                 // shared with the whole tree
    int32_t count_ = 0;             // local series
    std::vector<int16_t> seriesMap_;  // local series -> registry index
    TDateTime start_ = kNoStart;
    TDateTime end_ = kNoEnd;
    std::string folder_;

    void SetSpan(TDateTime start, TDateTime end) {
        start_ = start;
        end_ = end;
    }

private:
    TVDs* parent_;
    TSeriesRegistry* series_;
    std::unique_ptr<TSeriesRegistry> ownRegistry_;  // root only
    std::unique_ptr<TExpData> ownExp_;              // root only
    std::vector<std::unique_ptr<TVDs>> sources_;
    int16_t group_ = 0;

    void ResetSpanAndMap();
    // How many entries RegisterSeries would add to the registry.
    int32_t NewRegistryEntries() const;
};

}  // namespace rillog
