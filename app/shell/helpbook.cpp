/*
 * Reads the help book's help.ini from a help folder and answers which page a help context leads to
 * and where that page lies on disk. The constructor reads the Contents, Index and Contexts
 * sections once. TargetOf falls back from the requested context to the kContents context, then to
 * the first contents entry, then to index.html. UrlOf turns a target into a local file URL with an
 * optional fragment.
 */
#include "shell/helpbook.h"

#include <QDir>
#include <algorithm>

#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/folders.h"
#include "platform/inifile.h"

namespace faldmark {
namespace {

const QString kBookFile = QStringLiteral("help.ini");

QList<THelpEntry> ReadEntries(const TIniFile& ini, const QString& section) {
    QList<THelpEntry> entries;
    // Each key of the section is a title and its value is the target page, kept in the order
    // ReadSection returns them.
    for (const QString& title : ini.ReadSection(section))
        entries.append({title, ini.ReadString(section, title, QString())});
    return entries;
}

}  // namespace

QString THelpBook::FindFolder(const QString& programFolder) {
    const QString base = WithSlash(programFolder);
    // The help/ folder beside the program is tried first, then the installed share folder.
    // cleanPath removes the ".." from the second path.
    for (const QString& candidate : {base + QStringLiteral("help/"), base + QStringLiteral("../share/faldmark/help/")}) {
        if (FileExists(candidate + kBookFile)) return WithSlash(QDir::cleanPath(candidate));
    }
    return QString();
}

THelpBook THelpBook::Installed() { return THelpBook(FindFolder(ProgramFolder())); }

THelpBook::THelpBook(const QString& folder) {
    // Without help.ini the book stays empty with no folder, so TargetOf falls back to index.html.
    if (folder.isEmpty() || !FileExists(WithSlash(folder) + kBookFile)) return;
    folder_ = WithSlash(folder);
    const TIniFile ini(folder_ + kBookFile);
    contents_ = ReadEntries(ini, QStringLiteral("Contents"));
    index_ = ReadEntries(ini, QStringLiteral("Index"));
    // A stable sort keeps the file's order among titles that differ only in case.
    std::stable_sort(index_.begin(), index_.end(), [](const THelpEntry& a, const THelpEntry& b) {
        return a.Title.compare(b.Title, Qt::CaseInsensitive) < 0;
    });
    for (const THelpEntry& entry : ReadEntries(ini, QStringLiteral("Contexts"))) {
        bool ok = false;
        // Context keys must be whole numbers; any other key is skipped.
        const int context = entry.Title.toInt(&ok);
        if (ok) contexts_.append({context, entry.Target});
    }
}

QString THelpBook::TargetOf(int context) const {
    for (const auto& [number, target] : contexts_)
        if (number == context) return target;
    for (const auto& [number, target] : contexts_)
        if (number == kContents) return target;
    return contents_.isEmpty() ? QStringLiteral("index.html") : contents_.first().Target;
}

QList<int> THelpBook::Contexts() const {
    QList<int> numbers;
    for (const auto& entry : contexts_) numbers << entry.first;
    return numbers;
}

QUrl THelpBook::UrlOf(const QString& target) const {
    // Worked example: "page.html#part" gives the file folder_ + "page.html" with the fragment
    // "part"; a target without # becomes a plain file URL.
    const qsizetype hash = target.indexOf(u'#');
    QUrl url = QUrl::fromLocalFile(folder_ + (hash < 0 ? target : target.left(hash)));
    if (hash >= 0) url.setFragment(target.mid(hash + 1));
    return url;
}

}  // namespace faldmark
