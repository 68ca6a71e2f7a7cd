/*
 * Keeps the program-wide format records in one static state, built from the system locale on first
 * use: the locale's record, the ISO record derived from it, the record in effect and the saved
 * locale items. SwitchToISO and RestoreLocale exchange only the six items CopySwitched copies.
 * Saving the current items into saved before switching means a restore puts back exactly what was
 * in effect before.
 */
#include "platform/formats.h"

namespace faldmark {
namespace {

struct FormatState {
    TFormatSettings locale, iso, current, saved;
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
    s.iso = s.locale;
    CopySwitched(s.iso, TFormatSettings{});  // the record's defaults are the ISO items
    s.current = s.locale;
    // Refilling clears switched, so a later RestoreLocale does nothing; isoFormatting and saved
    // are left as they were.
    s.switched = false;
}

FormatState& State() {
    static FormatState state = [] {
        FormatState s;
        Fill(s, QLocale::system());
        return s;
    }();
    return state;
}

}  // namespace

void InitFormats() { InitFormats(QLocale::system()); }

void InitFormats(const QLocale& locale) { Fill(State(), locale); }

void SwitchToISO() {
    FormatState& s = State();
    // The guard keeps a second switch from overwriting saved with ISO items, after which a restore
    // would keep ISO.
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
const TFormatSettings& ScreenFormats() { return State().isoFormatting ? State().iso : State().locale; }
const TFormatSettings& IsoFormats() { return State().iso; }

}  // namespace faldmark
