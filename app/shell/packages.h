// The two packages a new installation or a new site arrives with, read from
// their bytes.  Both come from outside: every length is checked against its
// field and the end of the content, and every name that becomes a folder or
// file name must be a plain name (control characters refused too).  A
// package that fails a check is refused whole (EPackageError with the
// reason), before anything is written.
//
// Strings are Pascal short strings: a length byte, then that many 8-bit
// (Windows-1252) characters, padded to the field's size.  Numbers are
// 32-bit signed little-endian.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/error.h"

namespace faldmark {

// A package that is not what it should be.  The message says what is wrong
// with its content; the caller knows the file and names it.
class EPackageError : public Error {
public:
    using Error::Error;
};

// qkinit.dat, decrypted: the server credentials and the user's sites.
//   0  21  user name (up to 20 characters)
//   21 16  password (up to 15 characters)
//   37 ... site records of 26 bytes while at least two bytes remain:
//          site name 16 (up to 15), SiteID 6 (up to 5), ServerIndex 4
struct TInitSite {
    QString Name;
    QString SiteID;
    int32_t ServerIndex = 0;
};
struct TInitPackage {
    QString UserName;
    QString Password;
    std::vector<TInitSite> Sites;
};
TInitPackage ParseInitPackage(QByteArrayView plain);

// qksitedata.dat (not encrypted): one site's registration and files.
//   0  31  signature "Faldmark Data Structure" (up to 30 characters)
//   31 21  site name (up to 20 characters)
//   52 7   SiteID (up to 6 characters)
//   59 4   ServerIndex
//   63 ... file records while at least two bytes remain:
//          file name 31 (up to 30), N 4 (0 ... 35,000), N bytes of content
struct TPackageFile {
    QString Name;
    QByteArray Content;
};
struct TSiteDataPackage {
    QString SiteName;
    QString SiteID;
    int32_t ServerIndex = 0;
    std::vector<TPackageFile> Files;
};
inline constexpr char kSiteDataSignature[] = "Faldmark Data Structure";
inline constexpr int32_t kMaxPackageFileBytes = 35000;
TSiteDataPackage ParseSiteDataPackage(QByteArrayView bytes);
// Whether the bytes start with the site data package's signature.
bool IsSiteDataPackage(QByteArrayView bytes);

}  // namespace faldmark
