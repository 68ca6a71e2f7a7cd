/*
 * Base data source: a tree of TVDs in which the root owns a series registry and expansion data
 * that every descendant shares by pointer. Each source maps its own series indices to registry
 * indices when it registers. NewSource builds a source from a type name, opens it, checks registry
 * capacity, and only then attaches and registers it. Process-wide options, the log-file extension
 * and a per-thread last-failure message are kept here too.
 */
#include "Tvds.h"

#include <cmath>
#include <unordered_set>

#include "Log1Src.h"
#include "csvsource.h"
#include "util/files.h"
#include "util/textutil.h"

namespace rillog {

namespace {

// One byte: SetOptions and AddOptions keep only the low eight bits of what they are given.
uint8_t gOptions = 0;
// thread_local, so each thread sees only the failure of its own last call.
thread_local std::string tLastFailure;
std::string& LogExtStorage() {
    static std::string ext = "log";
    return ext;
}

}  // namespace

// ---------------------------------------------------------------- registry

std::string TSeriesRegistry::Key(int16_t group, const std::string& name) {
    // Two group bytes, low one first, then a NUL, then the name. Group 258 (0x0102) with "T" gives
    // 0x02 0x01 0x00 'T', so equal names in different groups never share a key. Names compare
    // case-sensitively.
    std::string key;
    key.reserve(name.size() + 3);
    key.push_back(static_cast<char>(group & 0xff));
    key.push_back(static_cast<char>((group >> 8) & 0xff));
    key.push_back('\0');
    key += name;
    return key;
}

int32_t TSeriesRegistry::Find(int16_t group, const std::string& name) const {
    auto it = byName_.find(Key(group, name));
    return it == byName_.end() ? -1 : it->second;
}

int32_t TSeriesRegistry::Add(std::unique_ptr<TSeries> entry) {
    // The new index is the size before the push. A key already present keeps its old index in
    // byName_, though the entry is still appended.
    int32_t index = size();
    byName_.emplace(Key(entry->group, entry->name), index);
    entries_.push_back(std::move(entry));
    return index;
}

void TSeriesRegistry::Clear() {
    entries_.clear();
    byName_.clear();
}

// ---------------------------------------------------------------- TVDs

TVDs::TVDs(TVDs* parent) : parent_(parent) {
    // A child inherits the parent's group, which NewSource then overrides.
    if (parent) {
        series_ = parent->series_;
        exp_ = parent->exp_;
        group_ = parent->group_;
    } else {
        ownRegistry_ = std::make_unique<TSeriesRegistry>();
        ownExp_ = std::make_unique<TExpData>();
        series_ = ownRegistry_.get();
        exp_ = ownExp_.get();
    }
    ResetSpanAndMap();
}

TVDs::~TVDs() {
    TVDs::Close();
    sources_.clear();  // children first: they share the registry and the state
}

int32_t TVDs::Open(const std::string&, const std::string&, const std::string&) { return 0; }

void TVDs::ResetSpanAndMap() {
    count_ = 0;
    seriesMap_.clear();
    seriesMap_.shrink_to_fit();
    end_ = kNoEnd;
    start_ = kNoStart;
}

void TVDs::Close() {
    // Only the root clears the registry, since it owns it; children merely point to it.
    if (IsRoot() && series_) series_->Clear();
    ResetSpanAndMap();
    for (auto& child : sources_) child->Close();
}

int32_t TVDs::Cleanup(bool flag) {
    int32_t n = 0;
    for (auto& child : sources_) n += child->Cleanup(flag);
    return n;
}

int32_t TVDs::NumDataFiles() const {
    int32_t n = 0;
    for (auto& child : sources_) n += child->NumDataFiles();
    return n;
}

std::string TVDs::SeriesName(int32_t) const { return std::string(); }
TLDI TVDs::SeriesLDI(int32_t) const { return TLDI{}; }
uint8_t TVDs::SeriesLDT(int32_t) const { return 0; }

int32_t TVDs::AddSource(TVDs* child) {
    // Takes ownership of child; the returned value is its position among this node's sources.
    sources_.emplace_back(child);
    return static_cast<int32_t>(sources_.size()) - 1;
}

TVDs* TVDs::NewSource(TVDs* parent, const std::string& folder, const std::string& mask, const std::string& site,
                      const std::string& type, int16_t group) {
    SetLastFailure(std::string());
    // An empty folder would mean the current directory of whoever runs us;
    // nobody asks for that on purpose.
    if (folder.empty()) {
        SetLastFailure("no folder given");
        return nullptr;
    }
    // The type matches in any case, so "ste" and "STE" both make a log source.
    std::string kind = UpperCase(type);
    std::unique_ptr<TVDs> source;
    if (kind == "CSV")
        source = std::make_unique<TCsvSrc>(parent);
    else if (kind == "STE")
        source = std::make_unique<TLog1Src>(parent);
    if (!source) {
        SetLastFailure("unknown source type \"" + type + "\" (STE or CSV)");
        return nullptr;
    }
    source->group_ = group;
    // Zero series counts as failure. The source's own reason is reported, and the unique_ptr
    // destroys the source.
    if (source->Open(WithSlash(folder), mask, site) == 0) {
        SetLastFailure(source->failure_.empty() ? "no series in " + WithSlash(folder) + mask : source->failure_);
        return nullptr;
    }
    const int32_t fresh = source->NewRegistryEntries();
    // Checked before attaching, so a refused source adds nothing to the shared registry.
    if (fresh > kMaxSeries - source->series_->size()) {
        SetLastFailure("too many series: " + WithSlash(folder) + mask + " adds " + std::to_string(fresh) +
                       " to the " + std::to_string(source->series_->size()) + " the tree has; it holds at most " +
                       std::to_string(kMaxSeries));
        return nullptr;
    }
    TVDs* raw = source.release();
    if (parent) parent->AddSource(raw);
    raw->RegisterSeries();
    return raw;
}

TVDs* TVDs::NewLogSource(TVDs* parent, const std::string& folder, const std::string& siteName, int16_t group) {
    // The mask follows the extension set by SetLogExt ("log" by default), and the site file is the
    // site name plus ".STE".
    return NewSource(parent, folder, "*." + LogExt(), siteName + ".STE", "STE", group);
}

void TVDs::RegisterSeries() {
    seriesMap_.assign(count_, 0);
    for (int32_t i = 0; i < count_; ++i) {
        auto entry = std::make_unique<TSeries>();
        GetSeriesInfo(i, *entry);
        entry->group = group_;
        // A name already registered in the same group reuses its entry. Two sources with such a
        // series share one slot, and the first to fill it in a row wins.
        int32_t k = series_->Find(entry->group, entry->name);
        if (k < 0) k = series_->Add(std::move(entry));
        seriesMap_[i] = static_cast<int16_t>(k);
    }
}

int32_t TVDs::NewRegistryEntries() const {
    // A set, so a name repeated within one source counts once, as RegisterSeries adds it once.
    std::unordered_set<std::string> fresh;
    for (int32_t i = 0; i < count_; ++i) {
        std::string name = SeriesName(i);
        if (series_->Find(group_, name) < 0) fresh.insert(std::move(name));
    }
    return static_cast<int32_t>(fresh.size());
}

void TVDs::GetSeriesInfo(int32_t i, TSeries& out) const {
    out.name = SeriesName(i);
    out.id = SeriesID(i);
    out.ldi = SeriesLDI(i);
}

int32_t TVDs::FindSeries(const std::string& name, int32_t group) const {
    for (int32_t k = 0; k < series_->size(); ++k) {
        const TSeries& s = series_->at(k);
        // Case-insensitive, unlike FindSeriesCS below. A negative group matches any group, and the
        // first match in registry order is returned.
        if (SameText(s.name, name) && (group < 0 || s.group == group)) return k;
    }
    return -1;
}

int32_t TVDs::FindSeriesCS(const std::string& name, int32_t group) const {
    for (int32_t k = 0; k < series_->size(); ++k) {
        const TSeries& s = series_->at(k);
        if (s.name == name && (group < 0 || s.group == group)) return k;
    }
    return -1;
}

std::vector<std::string> TVDs::FindFiles(const std::string& folder, const std::string& mask) {
    return rillog::FindFiles(folder, mask);
}

void TVDs::GetStartEnd(TDateTime& start, TDateTime& end, int32_t mask) const {
    if (SourceType() & mask) {
        // A start or end before day 0 (such as -1.0) means "unknown".
        if (std::trunc(start_) >= 0 && start_ < start) start = start_;
        // Widens to the earliest start and latest end over every source whose type bits match
        // mask.
        if (std::trunc(end_) >= 0 && end_ > end) end = end_;
    }
    for (auto& child : sources_) child->GetStartEnd(start, end, mask);
}

TDateTime TVDs::Start(int32_t mask) const {
    // Seeded with the no-data bounds, so a tree with no known span returns them unchanged.
    TDateTime s = kNoStart, e = kNoEnd;
    GetStartEnd(s, e, mask);
    return s;
}

TDateTime TVDs::End(int32_t mask) const {
    TDateTime s = kNoStart, e = kNoEnd;
    GetStartEnd(s, e, mask);
    return e;
}

// ---------------------------------------------------------------- settings

const std::string& TVDs::LastFailure() { return tLastFailure; }
void TVDs::SetLastFailure(std::string why) { tLastFailure = std::move(why); }

int32_t TVDs::Version(int32_t level) {
    // Levels other than the four known ones give 0.
    switch (level) {
        case fvMajor: return 2;
        case fvMinor: return 6;
        case fvRelease: return 1;
        case fvBuild: return 0;
        default: return 0;
    }
}

const char* TVDs::VersionStr() { return "2.6.1.0"; }
void TVDs::SetLogExt(const std::string& ext) { LogExtStorage() = ext; }
const std::string& TVDs::LogExt() { return LogExtStorage(); }
// SetOptions replaces every bit, while AddOptions only adds bits.
void TVDs::SetOptions(int32_t options) { gOptions = static_cast<uint8_t>(options & 0xff); }
void TVDs::AddOptions(int32_t options) { gOptions |= static_cast<uint8_t>(options & 0xff); }
uint8_t TVDs::Options() { return gOptions; }

}  // namespace rillog
