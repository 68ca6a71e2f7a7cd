// Comma text of QStrings, by the rules of util/commatext.h: fields separated
// by commas, blanks outside double quotes also end a field, a field holding
// blanks, commas or quotes is written in double quotes with inner quotes
// doubled.
#pragma once

#include <QString>
#include <QStringList>

namespace faldmark {

QStringList SplitCommaText(const QString& text);
QString JoinCommaText(const QStringList& fields);

}  // namespace faldmark
