#include "csvsource.h"

#include <algorithm>
#include <limits>

#include "util/textutil.h"

namespace rillog {

TCsvSrc::TCsvSrc(TVDs* parent) : TVDs(parent) {}

TCsvSrc::~TCsvSrc() { TCsvSrc::Close(); }

bool TCsvSrc::ReadLine() {
    std::string_view line;
    if (!file_.ReadLine(line)) return false;
    fields_.Split(line);
    return true;
}

bool TCsvSrc::ParseHeader() {
    if (fields_.size() < 3) return false;
    for (TName& n : names_) n.tag = -1;
    for (size_t j = 2; j < fields_.size(); ++j) {
        std::string name(Trim(fields_[j]));
        std::string key = LowerCase(name);
        auto it = nameIndex_.find(key);
        int32_t index;
        if (it == nameIndex_.end()) {
            index = static_cast<int32_t>(names_.size());
            names_.push_back(TName{name, -1});
            nameIndex_.emplace(std::move(key), index);
        } else {
            index = it->second;
        }
        names_[index].tag = static_cast<int32_t>(j);  // a repeated name: the later column wins
    }
    if (static_cast<int32_t>(names_.size()) > count_) {
        count_ = static_cast<int32_t>(names_.size());
        AllocateRows();
    }
    return true;
}

void TCsvSrc::AllocateRows() {
    for (TRow* row : {&cur_, &next_}) {
        row->n = 0;
        row->values.assign(count_, 0.0);
        row->present.assign(count_, 0);
    }
}

void TCsvSrc::ParseRow(TRow& row) {
    int64_t n = static_cast<int64_t>(fields_.size()) - 2;
    if (n < 1) {
        row.n = 0;
        return;
    }
    n = std::min<int64_t>({n, count_, std::numeric_limits<int16_t>::max()});

    // Date and time joined by one blank, read with the fixed formats.
    char joined[LineReader::kMaxLine + 2];
    std::string_view d = fields_[0], t = fields_[1];
    if (d.size() + t.size() + 1 > sizeof joined) {
        row.n = 0;
        return;
    }
    std::copy(d.begin(), d.end(), joined);
    joined[d.size()] = ' ';
    std::copy(t.begin(), t.end(), joined + d.size() + 1);
    TDateTime time;
    if (!ParseIsoDateTime(std::string_view(joined, d.size() + t.size() + 1), time)) {
        row.n = 0;
        return;
    }
    row.time = time;
    // Kept in 32 bits: rows more than about 68 years from the grid start
    // stick to the ends of the range instead of wrapping round.
    int64_t off = DTToOffset(time);
    off = std::clamp<int64_t>(off, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    row.offset = static_cast<int32_t>(off);

    const size_t nf = fields_.size();
    for (int32_t i = 0; i < count_; ++i) {
        int32_t c = names_[i].tag;
        double v;
        if (c < 0 || static_cast<size_t>(c) >= nf || !ParseNumber(fields_[c], v)) {
            row.present[i] = 0;
        } else {
            row.values[i] = v;
            row.present[i] = 1;
        }
    }
    row.n = static_cast<int16_t>(n);
}

int32_t TCsvSrc::Open(const std::string& folder, const std::string& mask, const std::string&) {
    folder_ = folder;
    std::vector<std::string> entries = FindFiles(folder, mask);
    names_.clear();
    nameIndex_.clear();
    files_.clear();
    count_ = 0;

    for (const std::string& entry : entries) {
        if (!file_.Open(folder + entry)) continue;
        if (ReadLine() && ParseHeader() && ReadLine()) {
            ParseRow(cur_);
            if (cur_.n > 0) files_.push_back(TCsv{entry, cur_.time, cur_.time});
        }
        file_.Close();
    }
    if (files_.empty()) {
        count_ = 0;
        return 0;
    }
    std::stable_sort(files_.begin(), files_.end(), [](const TCsv& a, const TCsv& b) { return a.last < b.last; });
    start_ = files_.front().first;

    // Only the last file is read through, for the end of the span.  A bad
    // line in it is skipped as the stream skips it, so one damaged row does
    // not cut the span short.
    TCsv& last = files_.back();
    end_ = last.first;
    if (file_.Open(folder + last.name) && ReadLine() && ParseHeader()) {
        while (ReadLine()) {
            ParseRow(next_);
            if (next_.n > 0) end_ = next_.time;
        }
    }
    last.last = end_;
    file_.Close();
    cur_.n = next_.n = 0;
    return count_;
}

void TCsvSrc::Close() {
    cur_ = TRow{};
    next_ = TRow{};
    files_.clear();
    file_.Close();
    names_.clear();
    nameIndex_.clear();
    fileIndex_ = -1;
    TVDs::Close();
}

int32_t TCsvSrc::NumDataFiles() const { return static_cast<int32_t>(files_.size()) + TVDs::NumDataFiles(); }

bool TCsvSrc::OpenFile(size_t index) {
    file_.Close();
    if (!file_.Open(folder_ + files_[index].name)) return false;
    if (!ReadLine() || !ParseHeader()) {
        // The file changed since it was scanned: read nothing from it.
        file_.Close();
        return false;
    }
    return true;
}

void TCsvSrc::InitExpansion() {
    file_.Close();
    fileIndex_ = -1;
    cur_.n = 0;
    next_.n = 0;
    next_.offset = -1;
    TVDs::InitExpansion();
}

void TCsvSrc::NextRow() {
    const int32_t T = exp_->offset;
    const int64_t I = exp_->interval;
    const int32_t lastIndex = static_cast<int32_t>(files_.size()) - 1;

    while (next_.offset <= T) {
        if (next_.n > 0) std::swap(cur_, next_);
        next_.n = 0;
        for (;;) {
            if (ReadLine()) {
                ParseRow(next_);
                if (next_.n > 0) break;
            } else if (fileIndex_ >= lastIndex) {
                break;  // all files read
            } else {
                ++fileIndex_;
                OpenFile(static_cast<size_t>(fileIndex_));
            }
        }
        if (next_.n == 0) break;
    }

    const TRow* row = nullptr;
    if (cur_.n > 0)
        row = &cur_;
    else if (next_.n > 0 && next_.offset < T + I)
        row = &next_;

    if (row) {
        double* val = exp_->val;
        uint8_t* ok = exp_->ok;
        const size_t n = seriesMap_.size();
        for (size_t i = 0; i < n; ++i) {
            int k = seriesMap_[i];
            if (ok[k] == kFlagNone && row->present[i]) {
                val[k] = row->values[i];
                ok[k] = kFlagValue;
            }
        }
    }
    TVDs::NextRow();
}

}  // namespace rillog
