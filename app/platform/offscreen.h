// Drawing without a display: Qt's offscreen platform, the same under a
// desktop session, cron or a service.
#pragma once

namespace faldmark {

// Before the application object is made: selects the offscreen platform
// (unless `keepChosen` and QT_QPA_PLATFORM names one) and, where nothing set
// a runtime folder (cron, a service), Qt's own fallback without its warning.
void UseOffscreenPlatform(bool keepChosen = false);

}  // namespace faldmark
