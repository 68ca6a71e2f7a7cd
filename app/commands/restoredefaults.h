// "Restore Defaults": a site's user settings (qkuser.ini: column widths,
// chart scales, the live batch start) thrown away after a question.
#pragma once

namespace faldmark {

class TSite;

// Asks "Restore default user settings for the current site?"; on Yes, when
// the site has a qkuser.ini, deletes it; the site's UserIni then reads as a
// new empty file.  True when the settings were thrown away: the caller then
// resets the report grid's column widths and opens the site again.  Throws Error "Unable to
// delete user ini file" when the file stays; the site keeps its settings.
bool RestoreDefaults(TSite& site);

}  // namespace faldmark
