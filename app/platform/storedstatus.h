// TStoredStatus: what the program remembers between runs about what was on
// screen.  Every field is a value of the same name under the settings key
// "Settings"; the fields are read at creation and written back by Save.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/datetime.h"
#include "platform/registryfile.h"

namespace faldmark {

class TStoredStatus {
public:
    static constexpr int kMaxChartList = 20;

    // Reads every field; ViewEnd defaults to today.  A value stored with
    // another type throws RegistryError.
    explicit TStoredStatus(const RegistryFile& file = RegistryFile());
    // Saves; a failure is reported as handled.
    ~TStoredStatus();
    TStoredStatus(const TStoredStatus&) = delete;
    TStoredStatus& operator=(const TStoredStatus&) = delete;

    // Writes every field back, ChartList cut to its first 20 entries first.
    void Save();

    QString SiteName;
    QString Airspace;
    bool ShowReport = true;
    bool ShowOverview = true;
    // End of the chart period: -1 up to the latest data, 0 the last logged time.
    TDateTime ViewEnd = 0;
    int ViewDays = 7;
    int OverviewDays = 0;
    bool IsBatch = false;
    // Recently used chart tabs, most recent first; stored as comma text.
    QStringList ChartList;

private:
    RegistryFile file_;
    bool saved_ = false;
};

}  // namespace faldmark
