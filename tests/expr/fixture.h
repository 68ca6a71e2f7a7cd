// A small site and airspace for expression tests: series with type codes,
// lookup tables and properties, all in memory.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "expr/exprsite.h"
#include "sites/data.h"
#include "util/textutil.h"

namespace faldmark::test {

// Keys and values of one table; a look-up far outside any key fails the way
// truncating an enormous value to an integer does.
class FakeTable : public TExprTable {
public:
    explicit FakeTable(std::map<int, float> rows) : rows_(std::move(rows)) {}
    float Lookup(float x) const override {
        if (!(x > -2147483648.0f && x < 2147483648.0f)) throw std::runtime_error("Invalid floating point operation");
        auto it = rows_.find(static_cast<int>(x));
        return it == rows_.end() ? -1.0f : it->second;
    }

private:
    std::map<int, float> rows_;
};

class FakeSite : public TExprSite {
public:
    // Series names are stored upper-cased, as the log manager keeps them.
    void AddSeries(const std::string& name, const std::string& typeCode) {
        types_[rillog::UpperCase(name)] = typeCode;
    }
    void AddTable(const std::string& name, std::map<int, float> rows) {
        tables_.emplace_back(rillog::UpperCase(name), std::make_unique<FakeTable>(std::move(rows)));
    }
    std::vector<std::string> SeriesNames() const {
        std::vector<std::string> names;
        for (auto& [name, type] : types_) names.push_back(name);
        return names;
    }

    std::optional<std::string> SeriesTypeCode(std::string_view name) const override {
        auto it = types_.find(rillog::UpperCase(name));
        if (it == types_.end()) return std::nullopt;
        return it->second;
    }
    const TExprTable* FindTable(std::string_view name) const override {
        for (auto& [tableName, table] : tables_)
            if (rillog::SameText(tableName, name)) return table.get();
        return nullptr;
    }

private:
    std::map<std::string, std::string> types_;
    std::vector<std::pair<std::string, std::unique_ptr<FakeTable>>> tables_;
};

class FakeAirspace : public TExprAirspace {
public:
    FakeAirspace(const FakeSite& site, std::string name, std::string code)
        : site_(site), name_(std::move(name)), code_(std::move(code)) {}

    // Creates a series of the airspace (as AddSeries of a real airspace does).
    TDataSeries& Series(const std::string& name) {
        for (auto& s : series_)
            if (rillog::SameText(s->Name, name)) return *s;
        series_.push_back(std::make_unique<TDataSeries>(name));
        return *series_.back();
    }
    std::vector<TDataSeries*> AllSeries() {
        std::vector<TDataSeries*> all;
        for (auto& s : series_) all.push_back(s.get());
        return all;
    }
    void SetProperty(const std::string& key, const std::string& value) { properties_[rillog::UpperCase(key)] = value; }

    std::string Code() const override { return code_; }
    std::string Name() const override { return name_; }
    const TExprSite& Site() const override { return site_; }
    TDataSeries* FindSeries(std::string_view name) override {
        for (auto& s : series_)
            if (rillog::SameText(s->Name, name)) return s.get();
        return nullptr;
    }
    std::string ReadProperty(std::string_view key, std::string_view defaultValue) const override {
        auto it = properties_.find(rillog::UpperCase(key));
        return it == properties_.end() ? std::string(defaultValue) : it->second;
    }

private:
    const FakeSite& site_;
    std::string name_, code_;
    std::vector<std::unique_ptr<TDataSeries>> series_;
    std::map<std::string, std::string> properties_;
};

// Fills a series from a text such as "100 x90 95*10": "x" marks a row
// without a logged value (flag 0), "e" one holding the fault marker (flag 3),
// "*n" repeats a row n times.  The last row is repeated up to `rows`.
inline void LoadRows(TDataSeries& series, const std::string& text, size_t rows) {
    std::vector<std::pair<float, uint8_t>> parsed;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        std::string token = text.substr(pos, end - pos);
        pos = end + 1;
        if (token.empty()) continue;
        uint8_t flag = 1;
        if (token[0] == 'x') flag = 0, token.erase(0, 1);
        else if (token[0] == 'e') flag = 3, token.erase(0, 1);
        long long repeat = 1;
        if (size_t star = token.find('*'); star != std::string::npos) {
            if (!rillog::ParseInt(token.substr(star + 1), repeat)) throw std::invalid_argument(text);
            token.resize(star);
        }
        double v;
        if (!rillog::ParseNumber(token, v)) throw std::invalid_argument(text);
        for (long long i = 0; i < repeat; ++i) parsed.emplace_back(static_cast<float>(v), flag);
    }
    size_t total = std::max(rows, parsed.size());
    series.Resize(total);
    for (size_t r = 0; r < total; ++r) {
        auto [v, f] = parsed.empty() ? std::pair<float, uint8_t>{0.0f, 0} : parsed[std::min(r, parsed.size() - 1)];
        series.SetRow(r, v, f);
    }
}

}  // namespace faldmark::test
