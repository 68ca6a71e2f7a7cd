#include "platform/formats.h"

namespace faldmark {
namespace {

struct FormatState {
    TFormatSettings locale, iso, current, saved;
    QString localeDateEdit;  // the user's short date as a Qt pattern
    bool switched = false;
    bool isoFormatting = false;
};

// The items the switch exchanges; the rest of the record stays the locale's.
void CopySwitched(TFormatSettings& to, const TFormatSettings& from) {
    to.ShortDateFormat = from.ShortDateFormat;
    to.ShortTimeFormat = from.ShortTimeFormat;
    to.LongTimeFormat = from.LongTimeFormat;
    to.DateSeparator = from.DateSeparator;
    to.TimeSeparator = from.TimeSeparator;
    to.DecimalSeparator = from.DecimalSeparator;
}

void Fill(FormatState& s, const QLocale& locale) {
    s.locale = FormatSettingsFromLocale(locale);
    s.localeDateEdit = locale.dateFormat(QLocale::ShortFormat);
    if (locale.language() == QLocale::C) {
        // The C locale (a bare system, a script's LANG=C) states no regional
        // preference: its user gets the ISO formats rather than "1 Mar 2025".
        CopySwitched(s.locale, TFormatSettings{});
        s.localeDateEdit = QStringLiteral("yyyy-MM-dd");
    }
    s.iso = s.locale;
    CopySwitched(s.iso, TFormatSettings{});  // the record's defaults are the ISO items
    s.current = s.locale;
    s.switched = false;
}

FormatState& State() {
    static FormatState state = [] {
        FormatState s;
        Fill(s, QLocale());
        return s;
    }();
    return state;
}

}  // namespace

void InitFormats() { InitFormats(QLocale()); }

void InitFormats(const QLocale& locale) { Fill(State(), locale); }

void SwitchToISO() {
    FormatState& s = State();
    if (s.switched) return;
    CopySwitched(s.saved, s.current);
    CopySwitched(s.current, s.iso);
    s.switched = true;
}

void RestoreLocale(bool force) {
    FormatState& s = State();
    if (!s.switched || (s.isoFormatting && !force)) return;
    CopySwitched(s.current, s.saved);
    s.switched = false;
}

bool FormatsSwitched() { return State().switched; }
void SetISOFormatting(bool on) { State().isoFormatting = on; }
bool ISOFormatting() { return State().isoFormatting; }
const TFormatSettings& Formats() { return State().current; }
const TFormatSettings& LocaleFormats() { return State().locale; }
const TFormatSettings& IsoFormats() { return State().iso; }

const TFormatSettings& ScreenFormats() {
    const FormatState& s = State();
    return s.isoFormatting ? s.iso : s.locale;
}

QString ScreenDateEditFormat() {
    const FormatState& s = State();
    return s.isoFormatting ? QStringLiteral("yyyy-MM-dd") : s.localeDateEdit;
}

namespace {

// Each `from` between two digits becomes `to`.
QString ReplaceDecimals(const QString& text, QChar from, QChar to) {
    if (from == to) return text;
    QString out = text;
    for (qsizetype i = 1; i + 1 < out.size(); ++i)
        if (out[i] == from && out[i - 1].isDigit() && out[i + 1].isDigit()) out[i] = to;
    return out;
}

}  // namespace

QString LocalNumbers(const QString& text, const TFormatSettings& fs) {
    return ReplaceDecimals(text, u'.', fs.DecimalSeparator);
}

QString IsoNumbers(const QString& text, const TFormatSettings& fs) {
    return ReplaceDecimals(text, fs.DecimalSeparator, u'.');
}

}  // namespace faldmark
