// TSecure: the credentials with which the download proves the user's
// access to the maker's server, and the import of the two packages a new
// installation or a new site arrives with (packages.h): the protected
// start-up file qkinit.dat in the program's data folder and the site data
// package qksitedata.dat in the main logging directory or the drop folder.
//
// A package imported without error is deleted; one that fails stays where
// it is and is tried again at the next start.  The password is a secret:
// it never appears in a log line or a message.
#pragma once

#include <QByteArray>
#include <QString>

#include "platform/folders.h"
#include "platform/registryfile.h"
#include "shell/packages.h"

namespace faldmark {

// The passwords of the protected files, settings under "Settings" with the
// values the maker's files are made with as defaults: "InitFilePassword"
// for qkinit.dat, "FilePassword" for the files fetched from the server.
QByteArray InitFilePassword(const RegistryFile& registry = RegistryFile());
QByteArray ServerFilePassword(const RegistryFile& registry = RegistryFile());

// The stored credentials: settings "UserN" (default "DemoUser") and "UserP"
// (default "wabeskint").  The password is a secret.
struct TStoredUser {
    QString name;
    QString password;
};
TStoredUser ReadStoredUser(const RegistryFile& registry = RegistryFile());

class TSecure {
public:
    static const QString kInitFileName;      // "qkinit.dat"
    static const QString kSiteDataFileName;  // "qksitedata.dat"

    // Reads the credentials (settings "UserN", default "DemoUser", and
    // "UserP", default "wabeskint").  When the main logging directory is
    // known, imports qkinit.dat of the program folder, then qksitedata.dat
    // of the main logging directory and of the drop folder; each failure is
    // reported (logged and shown) and the next package is still tried.
    explicit TSecure(const TProgramFolders& folders, const RegistryFile& registry = RegistryFile());

    // A package's site names are resolved against the registered sites
    // ignoring case, as the settings compare them: "FARM1" is the registered
    // "Farm1" and its folder.  Every record and name is checked before
    // anything is made, and a failure leaves no folder, file or setting of
    // the package behind.
    //
    // Decrypts the start-up file, stores its credentials and registers its
    // sites (an existing site keeps its Path; a new one gets base), makes
    // the site folders and deletes the file.  Throws ECryptError for a file
    // that cannot be decrypted, EPackageError for content that is no
    // start-up file (saying when the password is probably wrong), Error.
    TInitPackage ProcessInitFile(const QString& base, const QString& file);
    // Writes the package's files (qkt.dat into base; .csv, .bch, .qkc files
    // into the site's csvdata, batches and qkcdata folders; any other into
    // the site folder), all of them or none, then registers its site (Path
    // base when it has none) and deletes the package.  Throws EPackageError
    // for content that is no site data package, Error.
    TSiteDataPackage ProcessSiteData(const QString& file, const QString& base);

    QString UserN;
    QString UserP;

private:
    RegistryFile registry_;
};

}  // namespace faldmark
