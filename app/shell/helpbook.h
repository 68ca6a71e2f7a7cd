// THelpBook: the program's help, HTML pages in one folder with help.ini, which
// lists the pages of the contents, maps the help context numbers that
// windows open to pages (and anchors), and holds the index.  The book is
// installed beside the program: help/ next to the executable in the build
// tree, share/faldmark/help/ under the install prefix.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace faldmark {

struct THelpEntry {
    QString Title;
    QString Target;  // "page.html" or "page.html#anchor"
};

class THelpBook {
public:
    // The help contexts the windows open.
    enum Context {
        kContents = 1,
        kCharts = 9,
        kPreferences = 11,
        kMainLogDir = 13,
        kProperties = 14,
        kBatchStart = 15,
        kPreferencesGeneral = 17,
        kPreferencesCharts = 18,
    };

    // The folder holding help.ini: programFolder + "help/", else
    // programFolder + "../share/faldmark/help/"; empty when neither has one.
    static QString FindFolder(const QString& programFolder);
    // The book of the running program.
    static THelpBook Installed();

    explicit THelpBook(const QString& folder);

    // A folder with its help.ini was found.
    bool IsValid() const { return !folder_.isEmpty(); }
    const QString& Folder() const { return folder_; }
    const QList<THelpEntry>& Contents() const { return contents_; }
    // By title, ignoring case.
    const QList<THelpEntry>& Index() const { return index_; }
    // The target of a context; the contents page for a context the book
    // does not know.
    QString TargetOf(int context) const;
    // Every context the book maps.
    QList<int> Contexts() const;
    // The file URL of a target.
    QUrl UrlOf(const QString& target) const;

private:
    QString folder_;
    QList<THelpEntry> contents_;
    QList<THelpEntry> index_;
    QList<QPair<int, QString>> contexts_;
};

}  // namespace faldmark
