// A chart's parameters: the axis titles and units, its height and the fixed
// ends of its value axes, from site.ini and the user's overrides in
// qkuser.ini.  The list has nine positions, the last four optional:
//   0 left title, 1 left units, 2 right title, 3 right units, 4 height (%),
//   5 left minimum, 6 left maximum, 7 right minimum, 8 right maximum.
// "NoTitle" in position 0 or 2 stands for an empty title.  The chart's
// title is the key of the same name in the section "<group>Title".
//
// The list is comma text in an INI file, so its numbers are always stored
// with "." as decimal separator, whatever the user's formats, and no text
// field may hold a comma.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace faldmark {

class TIniFile;

struct TAxisLimits {
    std::optional<double> Min, Max;  // none: automatic
};

// Heights a chart may take, in percent of the frame.
inline constexpr int kMinChartHeight = 1;
inline constexpr int kMaxChartHeight = 100;

struct TChartParams {
    QStringList List;  // the parameter list, "NoTitle" already made empty
    QString Title;
    QString LeftUnits, RightUnits;
    QString LeftAxisTitle, RightAxisTitle;  // title, two blanks, units
    int HeightPercent = 0;                  // 0: none given, the layout shares the room
    TAxisLimits Left, Right;
};

// Where a chart's parameters are kept: its group (the INI section) and name
// (the key).
struct TChartPlace {
    QString Group;
    QString Chart;
    QString TitleSection() const { return Group + QStringLiteral("Title"); }
    // "Chart <group>/<chart> in <file>: ", the start of every message about
    // its definition.
    QString Where(const QString& file) const;
};

// Reads a parameter list.  A field that does not read (a height that is no
// whole number from 1 to 100, an end that is no number) is left out, as
// if empty, and described in `problems`, e.g. "'sixty' is not a number for
// the value-axis maximum".
TChartParams ParseChartParams(const QString& params, QStringList& problems);

// The parameters: qkuser.ini's, else the part of site.ini's value before its
// "(", and the title likewise.  With `restore` the qkuser.ini keys are
// deleted first, so site.ini's come back.  An override in qkuser.ini that
// does not read is passed over for site.ini's (and kept in the file until
// Save or Restore replaces it); a damaged field of site.ini is left out.
// Each is described in `problems` with the chart and the file named.
TChartParams LoadChartParams(const TChartPlace& place, const TIniFile& siteIni, TIniFile& userIni, bool restore,
                             QStringList& problems);

// The parameter list to save: `list` with the units, the height and the
// axes' current ends (fixed-point, 3 decimals) put in; a shorter list grows
// to all nine positions.  An empty title is written "NoTitle", so that
// reading the list back keeps every position in place; no height (0) is
// written empty.
QString SavedChartParams(QStringList list, const QString& leftUnits, const QString& rightUnits, int heightPercent,
                         double leftMin, double leftMax, double rightMin, double rightMax);

// Writes a parameter list to qkuser.ini.
void StoreChartParams(const TChartPlace& place, TIniFile& userIni, const QString& params);

// The refusal of a text for a title or units field, or empty when the text
// can be stored: a comma would end the field and move every later one.
QString ChartTextProblem(const QString& text, const QString& fieldName);

// A value-axis end as typed: empty (automatic), or a number with "." or the
// user's decimal separator.  The stored form ("." as separator), or none
// when the text is no number.
std::optional<QString> StoredChartLimit(const QString& text);

}  // namespace faldmark
