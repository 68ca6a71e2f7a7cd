// The text forms of chart definitions in a site's INI files.
//
// A chart group is a section of site.ini with one key per chart:
//     Temperatures=Temperature,C,Humidity,%,40,10,30(TempIn,TempMin,TempOut,RH)
// the chart parameters before the first "(", the series names inside.  Each
// series is a key of [Chart Series] (site.ini, else the templates file):
//     TempIn=#TEMP1[0,2,Left,10]
// an expression and, in the square brackets, its series format.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace faldmark {

class TSite;

// A series format "kind,width code,axis,colour code[,special]".
struct TSeriesFormat {
    enum class Kind { FastLine = 0, Bar = 1, Point = 2 };
    enum class Special { None = -1, Direction = 0, Losses = 1 };

    Kind SeriesKind = Kind::FastLine;
    int Width = 1;          // pen width, bar size or pointer size
    bool Outlined = false;  // a pointer with an outline: width code above 10
    bool RightAxis = false;
    uint32_t Colour = 0;  // 0xRRGGBB
    Special Marker = Special::None;

    // Throws ConvertError, naming the field, when the kind, width or colour
    // code is no whole number, the kind is not 0, 1 or 2 or the colour code
    // is negative.
    static TSeriesFormat Parse(const QString& format);
    // Height of the legend's colour swatch: twice the line width for a fast
    // line, else 2.
    int SwatchHeight() const { return SeriesKind == Kind::FastLine ? 2 * Width : 2; }
};

// One key of a chart group section.
struct TChartKey {
    QString Params;            // the text before the first "("
    QStringList SeriesNames;   // between the first "(" and the closing one
    static TChartKey Parse(const QString& value);
};

// A [Chart Series] value split at its first "[".
struct TSeriesDefinition {
    QString Expression;  // the data item's definition
    QString Format;      // between the "[" and the last character
    QString File;        // where it was found: "site.ini" or the templates file's path
    static TSeriesDefinition Parse(const QString& value);
};

// The [Chart Series] definition of that name from site.ini, else from the
// site's templates file, with the file it came from; none when neither has
// it.
std::optional<TSeriesDefinition> FindSeriesDefinition(const TSite& site, const QString& name);

}  // namespace faldmark
