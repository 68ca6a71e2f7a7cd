// The words of a command line split into positional arguments, switches and
// options with a value ("--days 5").
#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace faldmark {

struct TArguments {
    QStringList Positional;
    QSet<QString> Switches;
    QMap<QString, QString> Values;

    bool Has(const QString& name) const { return Switches.contains(name) || Values.contains(name); }
    QString Value(const QString& name) const { return Values.value(name); }
};

// Words beginning with "--" must be one of `switches` or `valued` (which take
// the next word); false with the problem otherwise.
bool SplitArguments(const QStringList& words, const QStringList& switches, const QStringList& valued, TArguments& out,
                    QString& problem);

}  // namespace faldmark
