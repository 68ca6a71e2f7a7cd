// The program's command line.  The switches (-G, -D, -P, -2) are searched
// in the whole line, case-sensitively: the arguments joined by single
// blanks, the program path first.  The first argument doubles as the name
// of the site to open and carries the diagnostic letters "l" (series names)
// and "x" (grid dump).
#pragma once

#include <QString>
#include <QStringList>

namespace faldmark {

class TCommandLine {
public:
    TCommandLine() = default;
    // arguments: the program path first, as argv gives them.
    explicit TCommandLine(const QStringList& arguments);

    const QStringList& Arguments() const { return arguments_; }
    // Argument i (0 the program path); empty when there is none.
    QString Argument(int i) const { return arguments_.value(i); }
    // The arguments joined by single blanks.
    const QString& Text() const { return text_; }
    bool Contains(const QString& part) const { return text_.contains(part); }

    // -G: go to a site, airspace, chart and period.
    bool HasGoto() const { return Contains(QStringLiteral("-G")); }
    // -D: download at the first idle moment.
    bool HasDownload() const { return Contains(QStringLiteral("-D")); }
    // -P: print the chart at the first idle moment.
    bool HasPrint() const { return Contains(QStringLiteral("-P")); }
    // -2: the I2S command is offered.
    bool HasI2S() const { return Contains(QStringLiteral("-2")); }
    // The first argument holds a lower-case "l": write the series names of
    // each site opened.
    bool WantsSeriesNames() const { return Argument(1).contains(u'l'); }
    // The first argument holds a lower-case "x": write each loaded grid to
    // a CSV file in the site folder.
    bool WantsGridDump() const { return Argument(1).contains(u'x'); }

    // The text handed to a first instance: Text() cut to 1024 characters.
    QString HandOverText() const { return text_.left(kMaxHandOver); }
    static constexpr int kMaxHandOver = 1024;

private:
    QStringList arguments_;
    QString text_;
};

// The program's own command line; empty until set.
const TCommandLine& CommandLine();
void SetCommandLine(const TCommandLine& commandLine);

}  // namespace faldmark
