// The site, airspace and evaluation state most expression tests share: an
// airspace "House 1 " (code H1) whose site logs plain series A, B, C, A-B,
// 12ABC, H1TEMP, a meter W, an airspace-message counter M and the fan
// states FAN and H1FAN, with lookup tables for the fans.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "expr/parse.h"
#include "fixture.h"

namespace faldmark::test {

struct World {
    TEvalState state;
    FakeSite site;
    FakeAirspace airspace{site, "House 1 ", "H1"};

    World() {
        for (const char* name : {"A", "B", "C", "A-B", "12abc", "H1TEMP", "W"}) site.AddSeries(name, "SN");
        site.AddSeries("M", "A");
        site.AddSeries("FAN", "OO");
        site.AddSeries("H1FAN", "OO");
        site.AddTable("FAN", {{0, 10}, {1, 20}, {7, 70}});
        site.AddTable("H1FAN", {{1, 5}});
        airspace.SetProperty("Weight", "85.5");
        airspace.SetProperty("Bad", "abc");
        state.CurrentAirspace = &airspace;
        state.Parser().SetOwner(&airspace);
    }

    // Parses as a data item does: the airspace gets the tree's series, then
    // the tree is bound.  Null when the definition is unusable.
    std::unique_ptr<TExpr> Parse(const std::string& definition) {
        TParser& parser = state.Parser();
        parser.SetText(definition);
        std::unique_ptr<TExpr> tree = parser.ParseTerm();
        if (tree) {
            std::vector<std::string> names;
            tree->CollectSeriesNames(names);
            for (auto& name : names) airspace.Series(name);
            tree->Bind(airspace);
        }
        return tree;
    }

    // Loads `days` days of rows into the airspace's series from a text such
    // as "A: 1 2 x3 | B: 5*96" (see LoadRows); series not named have no
    // logged value.  Then prepares the tree, as a grid load does.
    void Load(TExpr& tree, const std::string& data, int days) {
        const size_t rows = static_cast<size_t>(days) * 96;
        for (TDataSeries* s : airspace.AllSeries()) LoadRows(*s, "", rows);
        size_t pos = 0;
        while (pos < data.size()) {
            size_t end = data.find('|', pos);
            if (end == std::string::npos) end = data.size();
            std::string part = data.substr(pos, end - pos);
            pos = end + 1;
            size_t colon = part.find(':');
            if (colon == std::string::npos) continue;
            std::string name(rillog::Trim(part.substr(0, colon)));
            LoadRows(airspace.Series(name), std::string(rillog::Trim(part.substr(colon + 1))), rows);
        }
        state.NumDays = days;
        state.RowCount = static_cast<int32_t>(rows);
        state.RowsWithData = state.RowCount;
        tree.Prepare();
    }
};

}  // namespace faldmark::test
