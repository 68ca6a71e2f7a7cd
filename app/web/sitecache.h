// The registered sites as the web server reads them: each opened once and
// kept open between requests, opened again when a file in its folder
// changed (a download from cron shows on the next page load).  Names come
// from URLs: they are looked up among the registered sites, never used as
// paths.
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "airspace/opensite.h"

namespace faldmark::web {

// A registered site as the server shows it: open, or the reason it is not.
struct TWebSite {
    QString Name;    // the registered name, as the settings spell it
    QString Folder;  // without a closing "/"
    std::unique_ptr<TOpenSite> Open;
    QString Problem;  // why it did not open; empty when open
    QByteArray Stamp;  // what the folder held when it was opened
};

class TSiteCache {
public:
    // The registered sites in the order of the settings, each brought up to
    // date with its folder.
    std::vector<TWebSite*> All();
    // The registered site of that name (ignoring case), up to date; null when
    // none is registered under it.
    TWebSite* Find(const QString& name);

private:
    TWebSite* Refresh(const QString& name, const QString& folder);
    std::map<QString, std::unique_ptr<TWebSite>> sites_;  // by lower-case name
};

// Names, sizes and times of the files in the folder and in its
// sub-folders one level down: cheap to read each request, different after
// any download, import or edit of the site files.
QByteArray FolderStamp(const QString& folder);

}  // namespace faldmark::web
