// An airspace's properties: the stored numbers its expressions read as
// "~NAME", kept in site.ini in the airspace's section, one key each.  A
// property without a key reads as 1.  The values are edited as texts and
// written back all at once.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/datetime.h"

namespace faldmark {

class TAirspace;

class TPropertyValues {
public:
    // Reads every property of the airspace (its PropertyNames, in order):
    // the text stored in site.ini, "1" when there is none.
    explicit TPropertyValues(const TAirspace& airspace);

    const QStringList& Names() const { return names_; }
    const QStringList& Values() const { return values_; }
    // The index of a property by name, ignoring case; -1 when there is none.
    int IndexOf(const QString& name) const;

    // Keeps the text as the property's value when it reads as a number in
    // fs; false, and nothing changed, otherwise (so "12,5" is refused where
    // the decimal separator is ".").
    bool SetValue(int index, const QString& text, const TFormatSettings& fs);

    // Writes every property to site.ini, changed or not.
    void Write() const;

private:
    const TAirspace& airspace_;
    QStringList names_, values_;
};

}  // namespace faldmark
