// The server index: which server serves which site.  Decrypted, it is text
// lines: a header, server lines (comma text host, folder, flags) up to a line
// of one field or an empty line, then site lines (server number, site name).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace faldmark {

struct ServerEntry {
    QStringList fields;  // host, folder, flags as listed
    int flags = 0;       // a missing or unreadable flags field counts as 0
    // Bit 1: the default server; bit 2: every folder has a listing page.
    static constexpr int kDefault = 1;
    static constexpr int kListingPage = 2;
};

struct ServerIndex {
    std::vector<ServerEntry> servers;
    int defaultServer = -1;  // the last server line with the default flag
    // Server number and site name of every readable site line, in order.
    std::vector<std::pair<int, QString>> sites;
};

inline constexpr const char* kServerIndexHeader = "*** Vostrel-Tovan server-index ***";

// Nothing when the text is no server index: one line or none, another first
// line than the header, or no server line.
std::optional<ServerIndex> ParseServerIndex(const QStringList& lines);

}  // namespace faldmark
