#include "shell/gotocommand.h"

#include "platform/commatext.h"

namespace faldmark {
namespace {

// A leading opener is dropped together with everything from the closer on.
QString Unwrap(const QString& text, QChar opener, QChar closer) {
    if (!text.startsWith(opener)) return text;
    qsizetype end = text.indexOf(closer, 1);
    return end < 0 ? text.mid(1) : text.mid(1, end - 1);
}

bool ReadDay(const QString& field, int& day) {
    bool ok = false;
    int n = field.trimmed().toInt(&ok, 10);
    if (ok) day = n;
    return ok;
}

}  // namespace

TGotoCommand ParseGotoCommand(const QString& text, int today) {
    QString fieldsText = text;
    qsizetype at = fieldsText.indexOf(QStringLiteral("-G"));
    if (at >= 0) fieldsText = fieldsText.mid(at + 2);
    fieldsText = Unwrap(fieldsText, u'"', u'"');
    fieldsText = Unwrap(fieldsText, u'(', u')');
    const QStringList fields = SplitCommaText(fieldsText);

    TGotoCommand cmd;
    cmd.Site = fields.value(0);
    cmd.Airspace = fields.value(1);
    cmd.Chart = fields.value(2);
    if (fields.size() < 4) return cmd;  // seven days up to the last logged time

    int last = today;
    int beforeFirst = 0;  // the day before the first one
    int first;
    if (ReadDay(fields[3], first)) beforeFirst = first - 1;
    if (fields.size() > 4) ReadDay(fields[4], last);
    cmd.ViewDays = beforeFirst < last ? last - beforeFirst : 1;
    // The last day is shown whole, as a report's period shows it: the range
    // ends at the start of the day after it.  Opening moves an end after
    // the data back to the day after the last logged day.
    cmd.ViewEnd = last + 1;
    return cmd;
}

}  // namespace faldmark
