/*
 * Parses the decrypted lines of a server index into server entries, the default server and site
 * lines. Text without the header or without a server line is rejected.
 */
#include "download/serverindex.h"

#include "platform/commatext.h"

namespace faldmark {

std::optional<ServerIndex> ParseServerIndex(const QStringList& lines) {
    if (lines.size() <= 1 || lines[0].trimmed() != QLatin1String(kServerIndexHeader)) return std::nullopt;
    ServerIndex index;
    qsizetype i = 1;
    for (; i < lines.size(); ++i) {
        const QStringList fields = SplitCommaText(lines[i]);
        if (fields.size() <= 1) {
            ++i;  // the line that ends the server lines is dropped
            break;
        }
        ServerEntry entry;
        entry.fields = fields;
        bool ok = false;
        // A line with only host and folder gets flags 0, and so does a flags field that does not
        // read as a number.
        entry.flags = fields.size() > 2 ? fields[2].trimmed().toInt(&ok) : 0;
        if (!ok) entry.flags = 0;
        if (entry.flags & ServerEntry::kDefault) index.defaultServer = int(index.servers.size());
        index.servers.push_back(std::move(entry));
    }
    if (index.servers.empty()) return std::nullopt;
    for (; i < lines.size(); ++i) {
        const QStringList fields = SplitCommaText(lines[i]);
        // Site lines with fewer than two fields or an unreadable server number are skipped; the
        // number is not checked against the server count.
        if (fields.size() < 2) continue;
        bool ok = false;
        const int server = fields[0].trimmed().toInt(&ok);
        if (!ok) continue;
        index.sites.emplace_back(server, fields[1]);
    }
    return index;
}

}  // namespace faldmark
