/*
 * Holds an airspace's property texts in the order of its PropertyNames, read from and written to
 * the site ini's section named after the airspace. values_ stays parallel to names_, one text per
 * name, and SetValue changes only texts that parse as numbers.
 */
#include "commands/properties.h"

#include "airspace/airspace.h"
#include "platform/inifile.h"
#include "sites/site.h"

namespace faldmark {

TPropertyValues::TPropertyValues(const TAirspace& airspace) : airspace_(airspace), names_(airspace.PropertyNames) {
    const TIniFile& ini = *airspace.Site().SiteIni;
    for (const QString& name : names_) values_ << ini.ReadString(airspace.Name, name, QStringLiteral("1"));
}

int TPropertyValues::IndexOf(const QString& name) const {
    for (qsizetype i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

bool TPropertyValues::SetValue(int index, const QString& text, const TFormatSettings& fs) {
    if (index < 0 || index >= names_.size()) return false;
    double number = 0;
    // The parsed number is thrown away: the check alone matters, and the text is kept as typed.
    if (!TryStrToFloat(text, fs, number)) return false;
    values_[index] = text;
    return true;
}

void TPropertyValues::Write() const {
    TIniFile& ini = *airspace_.Site().SiteIni;
    for (qsizetype i = 0; i < names_.size(); ++i) ini.WriteString(airspace_.Name, names_[i], values_[i]);
}

}  // namespace faldmark
