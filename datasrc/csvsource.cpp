#include "csvsource.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "util/textutil.h"

namespace rillog {

TCsvSrc::TCsvSrc(TVDs* parent) : TVDs(parent) {}

TCsvSrc::~TCsvSrc() { TCsvSrc::Close(); }

bool TCsvSrc::ReadLine() { return file_.ReadLine(line_); }

bool TCsvSrc::ParseHeader() {
    fields_.Split(line_);
    if (fields_.size() < 3) return false;
    for (TName& n : names_) n.tag = -1;
    for (size_t j = 2; j < fields_.size(); ++j) {
        std::string name(Trim(fields_[j]));
        std::string key = FoldedName(name);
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
    // Rows keep a pointer to the tags they were read with, so a new file's
    // header must not change the tags of a row of the file before.
    auto tags = std::make_unique<std::vector<int32_t>>(names_.size());
    for (size_t i = 0; i < names_.size(); ++i) (*tags)[i] = names_[i].tag;
    for (auto& known : tagSets_)
        if (*known == *tags) {
            currentTags_ = known.get();
            return true;
        }
    tagSets_.push_back(std::move(tags));
    currentTags_ = tagSets_.back().get();
    return true;
}

void TCsvSrc::AllocateRows() {
    for (TRow* row : {cur_, next_}) {
        row->n = 0;
        row->values.assign(count_, 0.0);
        row->present.assign(count_, 0);
        row->valuesRead = false;
        row->tags = nullptr;
        row->text.reserve(LineReader::kMaxLine + 1);
    }
}

namespace {

// A line that begins with a logger's date and time and a comma after them,
// "yyyy-mm-dd,hh:mm:ss," or "yyyy-mm-dd,hh:mm,", has those two as its first
// fields, as the comma-text rules split it; most lines of a data file are
// such lines, and for them the splitting is spared.  True when a value
// field follows as well.
bool LeadingDateAndTime(std::string_view line, std::string_view& date, std::string_view& time) {
    if (line.size() < 17 || line[10] != ',') return false;
    const size_t length = line[16] == ',' ? 5 : line.size() >= 20 && line[19] == ',' ? 8 : 0;
    if (length == 0) return false;
    date = line.substr(0, 10);
    time = line.substr(11, length);
    if (!HasLoggerLayout(date, time)) return false;
    // A comma that ends the text adds an empty field; otherwise a field
    // follows unless only blanks do.
    size_t at = 11 + length + 1;
    if (at == line.size() || line[at] == '\0') return true;
    while (at < line.size() && static_cast<unsigned char>(line[at]) >= 1 && static_cast<unsigned char>(line[at]) <= 32)
        ++at;
    return at < line.size() && line[at] != '\0';
}

}  // namespace

void TCsvSrc::ParseRow(TRow& row) {
    std::string_view date, time;
    bool read;
    if (LeadingDateAndTime(line_, date, time)) {
        read = ParseLoggerDateAndTime(date, time, row.time, &dayCache_);
    } else {
        fields_.Split(line_, 3);  // date, time and whether there is a value field
        // Date and time joined by one blank, read with the fixed formats.
        read = fields_.size() >= 3 && ParseIsoDateAndTime(fields_[0], fields_[1], row.time, &dayCache_);
    }
    if (!read) {
        row.n = 0;
        return;
    }
    // Kept in 32 bits: rows more than about 68 years from the grid start
    // stick to the ends of the range instead of wrapping round.
    int64_t off = DTToOffset(row.time);
    off = std::clamp<int64_t>(off, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    row.offset = static_cast<int32_t>(off);
    row.text.assign(line_);
    row.tags = currentTags_;
    row.valuesRead = false;
    row.n = 1;
}

void TCsvSrc::ReadValues(TRow& row) {
    if (row.valuesRead) return;
    row.valuesRead = true;
    fields_.Split(row.text);
    const size_t nf = fields_.size();
    row.n = static_cast<int16_t>(std::min<int64_t>(
        {static_cast<int64_t>(nf) - 2, count_, std::numeric_limits<int16_t>::max()}));
    const int32_t known = row.tags ? static_cast<int32_t>(row.tags->size()) : 0;
    for (int32_t i = 0; i < count_; ++i) {
        int32_t c = i < known ? (*row.tags)[i] : -1;
        double v;
        if (c < 0 || static_cast<size_t>(c) >= nf || !ParseNumber(fields_[c], v)) {
            row.present[i] = 0;
        } else {
            row.values[i] = v;
            row.present[i] = 1;
        }
    }
}

int32_t TCsvSrc::Open(const std::string& folder, const std::string& mask, const std::string&) {
    folder_ = folder;
    std::vector<std::string> entries = FindFiles(folder, mask);
    names_.clear();
    nameIndex_.clear();
    files_.clear();
    tagSets_.clear();
    currentTags_ = nullptr;
    count_ = 0;
    failure_.clear();

    std::string firstName, firstProblem;  // the first file left out, and why
    for (const std::string& entry : entries) {
        const char* problem = nullptr;
        if (!file_.Open(folder + entry)) {
            problem = "is not a regular file or cannot be read";
        } else if (!ReadLine()) {
            problem = "is empty";
        } else if (!ParseHeader()) {
            problem = "has a header of fewer than three fields";
        } else if (!ReadLine()) {
            problem = "has no data row";
        } else {
            ParseRow(*cur_);
            if (cur_->n > 0)
                files_.push_back(TCsv{entry, cur_->time, cur_->time});
            else
                problem = "has a first data row without a readable date and time (yyyy-mm-dd,hh:mm) or values";
        }
        if (problem && firstName.empty()) {
            firstName = entry;
            firstProblem = problem;
        }
        file_.Close();
    }
    if (files_.empty()) {
        count_ = 0;
        failure_ = entries.empty() ? "no file matches " + folder + mask
                                   : "no usable CSV file: " + std::to_string(entries.size()) + " match " + folder +
                                         mask + "; the first, " + firstName + ", " + firstProblem;
        return 0;
    }
    std::stable_sort(files_.begin(), files_.end(), [](const TCsv& a, const TCsv& b) { return a.last < b.last; });
    start_ = files_.front().first;

    // The span ends at the last valid row of the last file.  Its tail is
    // enough to find it: reading starts at a line start (just after a line
    // feed) in the last 64 KiB, and only when the tail holds no valid row is
    // the whole file read.  A damaged row is skipped, as the stream skips it,
    // so one bad line does not cut the span short.
    TCsv& last = files_.back();
    end_ = last.first;
    if (file_.Open(folder + last.name) && ReadLine() && ParseHeader()) {
        const long long bodyStart = file_.Position();
        const long long tailStart = file_.Size() - 65536;
        bool found = false;
        if (tailStart > bodyStart && file_.SeekTo(tailStart)) {
            std::string_view partial;
            // A first piece as long as the buffer may be the middle of a long line.
            if (file_.ReadLine(partial) && partial.size() < LineReader::kMaxLine && ScanForLastRow()) found = true;
            if (!found) file_.SeekTo(bodyStart);
        }
        if (!found) ScanForLastRow();
    }
    last.last = end_;
    file_.Close();
    cur_->n = next_->n = 0;
    return count_;
}

bool TCsvSrc::ScanForLastRow() {
    bool any = false;
    while (ReadLine()) {
        ParseRow(*next_);
        if (next_->n > 0) {
            end_ = next_->time;
            any = true;
        }
    }
    return any;
}

void TCsvSrc::Close() {
    rows_[0] = TRow{};
    rows_[1] = TRow{};
    files_.clear();
    file_.Close();
    names_.clear();
    nameIndex_.clear();
    tagSets_.clear();
    currentTags_ = nullptr;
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
    cur_->n = 0;
    next_->n = 0;
    next_->offset = -1;
    TVDs::InitExpansion();
}

void TCsvSrc::NextRow() {
    const int32_t T = exp_->offset;
    const int64_t I = exp_->interval;
    const int32_t lastIndex = static_cast<int32_t>(files_.size()) - 1;

    while (next_->offset <= T) {
        if (next_->n > 0) std::swap(cur_, next_) ;
        next_->n = 0;
        for (;;) {
            if (ReadLine()) {
                ParseRow(*next_);
                if (next_->n > 0) break;
            } else if (fileIndex_ >= lastIndex) {
                break;  // all files read
            } else {
                ++fileIndex_;
                OpenFile(static_cast<size_t>(fileIndex_));
            }
        }
        if (next_->n == 0) break;
    }

    TRow* row = nullptr;
    if (cur_->n > 0)
        row = cur_;
    else if (next_->n > 0 && next_->offset < T + I)
        row = next_;

    if (row) {
        ReadValues(*row);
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
