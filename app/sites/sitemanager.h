// Adding site folders to the registered sites and removing them, as the
// "Add/Remove Sites" window and "faldmark-cli sites" do.  A site is the key
// "Sites\<folder name>" with Path (the parent folder, ending in "/") and
// SiteID; removing a site deletes only that key, never the folder.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/registryfile.h"

namespace faldmark {

// A site just registered.
struct TAddedSite {
    QString Name;    // the key name: the folder's name as it is on disk
    QString Path;    // the parent folder, ending in "/"
    QString SiteID;  // [Site] SiteID of its site.ini
    // Path + Name, without a closing "/".
    QString Folder() const { return Path + Name; }
};

// Every registered site (its Name as the key is spelt), in the order of the
// settings file.
std::vector<TAddedSite> RegisteredSites(const RegistryFile& registry = RegistryFile());
// Path + name of every registered site, without a closing "/", in the
// order of the settings file.
QStringList RegisteredSiteFolders(const RegistryFile& registry = RegistryFile());

// Why name (blanks around it ignored) cannot name a new site, "" when it
// can: it is empty, "." or "..", holds "/", "\" or a control character, or
// is "bin" in any case (the rules the Add/Remove Sites window follows).
QString SiteNameProblem(const QString& name);

// Whether the sub-folder name of folder could be added: it is not named
// "bin" (any case), it holds a site.ini (any case) and it is not one of
// currentSites.
bool IsCandidateSite(const QString& folder, const QString& name, const QStringList& currentSites);
// The sub-folders of folder that could be added (hidden ones too), as full
// paths without a closing "/", sorted.
QStringList CandidateSites(const QString& folder, const QStringList& currentSites);

// Registers the site named name (blanks around it dropped) in the main
// logging directory: makes the folder when it is missing (a folder of that
// name in another case is the site's folder) and writes [Site] SiteID to
// its site.ini (the one it holds, else name).  Throws Error, and changes
// nothing, when the name breaks a rule of SiteNameProblem, is registered
// already in any case, or a file cannot be written (what it made is
// removed again).
TAddedSite AddNewSite(const QString& mainLogDir, const QString& name, const RegistryFile& registry = RegistryFile());
// Registers an existing site folder with the SiteID of its site.ini ("" when
// it has none).  Throws Error when the folder is no candidate: missing,
// named bin, without site.ini, or a site of its name (in any case) is
// registered already.
TAddedSite AddSiteFolder(const QString& folder, const RegistryFile& registry = RegistryFile());
// Deletes the key of the site of that name (ignoring case); the folder and
// its files stay.  False when no such site is registered.
bool RemoveSite(const QString& name, const RegistryFile& registry = RegistryFile());

// The last component of a folder path ("/a/b/" and "/a/b" give "b").
QString FolderName(const QString& folder);

}  // namespace faldmark
