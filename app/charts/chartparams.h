// A chart's parameters: the axis titles and units, its height and the fixed
// ends of its value axes, from site.ini and the user's overrides in
// qkuser.ini.  The list has nine positions, the last four optional:
//   0 left title, 1 left units, 2 right title, 3 right units, 4 height (%),
//   5 left minimum, 6 left maximum, 7 right minimum, 8 right maximum.
// "NoTitle" in position 0 or 2 stands for an empty title.  The chart's
// title is the key of the same name in the section "<group>Title".
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace faldmark {

class TIniFile;

struct TAxisLimits {
    std::optional<double> Min, Max;  // none: automatic
};

struct TChartParams {
    QStringList List;  // the parameter list, "NoTitle" already made empty
    QString Title;
    QString LeftUnits, RightUnits;
    QString LeftAxisTitle, RightAxisTitle;  // title, two blanks, units
    int HeightPercent = 0;                  // 0 when position 4 is empty
    TAxisLimits Left, Right;
};

// Where a chart's parameters are kept: its group (the INI section) and name
// (the key).
struct TChartPlace {
    QString Group;
    QString Chart;
    QString TitleSection() const { return Group + QStringLiteral("Title"); }
};

// The parameters: qkuser.ini's, else the part of site.ini's value before its
// "(", and the title likewise.  With `restore` the qkuser.ini keys are
// deleted first, so site.ini's come back.  Numbers are read in the formats
// in effect; throws ConvertError for a height or a limit that is no number.
TChartParams LoadChartParams(const TChartPlace& place, const TIniFile& siteIni, TIniFile& userIni, bool restore);

// The parameter list to save: `list` with the units, the height and, where
// the list has those positions, the axes' current ends (fixed-point,
// 3 decimals) put in.  An empty title is written "NoTitle", so that reading
// the list back keeps every position in place.
QString SavedChartParams(QStringList list, const QString& leftUnits, const QString& rightUnits, int heightPercent,
                         double leftMin, double leftMax, double rightMin, double rightMax);

// Writes a parameter list to qkuser.ini.
void StoreChartParams(const TChartPlace& place, TIniFile& userIni, const QString& params);

}  // namespace faldmark
