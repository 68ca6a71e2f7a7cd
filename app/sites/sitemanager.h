// Adding site folders to the registered sites and removing them, as the
// "Add/Remove Sites" window and "faldmark-cli sites" do.  A site is the key
// "Sites\<folder name>" with Path (the parent folder, ending in "/") and
// SiteID; removing a site deletes only that key, never the folder.
#pragma once

#include <QString>
#include <QStringList>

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

// Path + name of every registered site, without a closing "/", in the
// order of the settings file.
QStringList RegisteredSiteFolders(const RegistryFile& registry = RegistryFile());

// Whether the sub-folder name of folder could be added: it is not named
// "bin" (any case), it holds a site.ini (any case) and it is not one of
// currentSites.
bool IsCandidateSite(const QString& folder, const QString& name, const QStringList& currentSites);
// The sub-folders of folder that could be added (hidden ones too), as full
// paths without a closing "/", sorted.
QStringList CandidateSites(const QString& folder, const QStringList& currentSites);

// Registers the site named name in the main logging directory: makes the
// folder when it is missing and writes [Site] SiteID to its site.ini (the
// one it holds, else name).  Throws Error when the name is not a plain
// folder name or the folder cannot be made; nothing is registered then.
TAddedSite AddNewSite(const QString& mainLogDir, const QString& name, const RegistryFile& registry = RegistryFile());
// Registers an existing site folder with the SiteID of its site.ini ("" when
// it has none).  Throws Error when the folder is no candidate: missing,
// named bin, without site.ini, or registered already.
TAddedSite AddSiteFolder(const QString& folder, const RegistryFile& registry = RegistryFile());
// Deletes the key of the site of that name (ignoring case); the folder and
// its files stay.  False when no such site is registered.
bool RemoveSite(const QString& name, const RegistryFile& registry = RegistryFile());

// The last component of a folder path ("/a/b/" and "/a/b" give "b").
QString FolderName(const QString& folder);

}  // namespace faldmark
