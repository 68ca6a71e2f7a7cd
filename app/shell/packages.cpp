/*
 * Parses two binary layouts. An init package holds a user name, a password and then site records;
 * a site data package holds a signature, a site name, a SiteID, a ServerIndex and then file
 * records, each with a name, a length and the content. TPackageReader moves a single cursor
 * through the bytes. It reads fixed-width, length-prefixed strings decoded as Windows-1252 and
 * little-endian 32-bit integers. Any shortfall or over-long field throws EPackageError naming that
 * field. Names must pass IsPlainFileName. The record loops stop once fewer than two bytes remain,
 * so a single trailing byte is ignored.
 */
#include "shell/packages.h"

#include "platform/error.h"
#include "platform/files.h"
#include "platform/textcodec.h"

namespace faldmark {
namespace {

// Reads the fields of a package in order, refusing any that runs past the
// end or holds more than its field allows.
class TPackageReader {
public:
    // The view does not own the bytes, so they must stay alive while the reader is in use.
    explicit TPackageReader(QByteArrayView bytes) : bytes_(bytes) {}

    qsizetype Left() const { return bytes_.size() - pos_; }

    // A short string in a field of 1 + maxChars bytes.
    QString ShortString(int maxChars, const QString& what) {
        // The whole field must be present even when the text is shorter. For example, maxChars 15
        // always uses 16 bytes.
        Need(1 + maxChars, what);
        const int length = static_cast<uint8_t>(bytes_[pos_]);
        if (length > maxChars)
            throw EPackageError(QStringLiteral("%1 is %2 characters long, more than the %3 its field holds")
                            .arg(what)
                            .arg(length)
                            .arg(maxChars));
        QString text = DecodeWindows1252(bytes_.sliced(pos_ + 1, length));
        // The cursor skips the padding after the text as well.
        pos_ += 1 + maxChars;
        return text;
    }

    int32_t Int32(const QString& what) {
        Need(4, what);
        const auto* p = reinterpret_cast<const uint8_t*>(bytes_.data() + pos_);
        pos_ += 4;
        // The bytes are little-endian: 01 00 00 80 gives 0x80000001, a negative value. The last
        // byte is widened to uint32 so that shifting it by 24 cannot overflow an int.
        return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
    }

    QByteArray Bytes(qsizetype n, const QString& what) {
        Need(n, what);
        // The bytes are copied, so the result outlives the view.
        QByteArray out = bytes_.sliced(pos_, n).toByteArray();
        pos_ += n;
        return out;
    }

    void Need(qsizetype n, const QString& what) const {
        if (Left() < n)
            throw EPackageError(QStringLiteral("%1 runs past the end of the package (%2 bytes needed at byte %3, %4 left)")
                            .arg(what)
                            .arg(n)
                            .arg(pos_)
                            .arg(Left()));
    }

private:
    QByteArrayView bytes_;
    qsizetype pos_ = 0;
};

// A site name becomes a folder name and a settings key.
QString PlainName(const QString& name, const QString& what) {
    if (!IsPlainFileName(name))
        throw EPackageError(QStringLiteral("%1 \"%2\" is not a plain name (no \"/\" or \"\\\", no control "
                                           "characters, not \".\" or \"..\")")
                                .arg(what, PrintableName(name)));
    return name;
}

// The identifier prefixes the site's file names; an empty one is allowed.
QString SiteIdentifier(const QString& id, const QString& what) {
    // An empty SiteID is returned as it is; any other SiteID must be a plain name.
    return id.isEmpty() ? id : PlainName(id, what);
}

}  // namespace

TInitPackage ParseInitPackage(QByteArrayView plain) {
    TPackageReader in(plain);
    TInitPackage package;
    package.UserName = in.ShortString(20, QStringLiteral("The user name"));
    package.Password = in.ShortString(15, QStringLiteral("The password"));
    // A site record is 16 + 6 + 4 = 26 bytes. Checking for all 26 first means a short tail of 2 to
    // 25 bytes is reported as a truncated record.
    for (int record = 1; in.Left() >= 2; ++record) {
        const QString what = QStringLiteral("Site record %1: ").arg(record);
        in.Need(26, QStringLiteral("Site record %1").arg(record));
        TInitSite site;
        site.Name = PlainName(in.ShortString(15, what + QStringLiteral("the site name")), what + QStringLiteral("the site name"));
        site.SiteID = SiteIdentifier(in.ShortString(5, what + QStringLiteral("the SiteID")), what + QStringLiteral("the SiteID"));
        site.ServerIndex = in.Int32(what + QStringLiteral("the ServerIndex"));
        package.Sites.push_back(site);
    }
    return package;
}

bool IsSiteDataPackage(QByteArrayView bytes) {
    const QByteArrayView signature(kSiteDataSignature);
    // The first byte must equal the signature's length, and the signature's bytes must follow it.
    return bytes.size() >= 1 + signature.size() && static_cast<uint8_t>(bytes[0]) == signature.size() &&
           bytes.sliced(1, signature.size()) == signature;
}

TSiteDataPackage ParseSiteDataPackage(QByteArrayView bytes) {
    TPackageReader in(bytes);
    // The signature decides first, so that any other file is named for what it is.
    if (in.Left() < 31 || !IsSiteDataPackage(bytes))
        throw EPackageError(QStringLiteral("Unsupported file type: no site data package, it does not start with the "
                                           "signature \"%1\"")
                                .arg(QLatin1String(kSiteDataSignature)));
    // The signature was already checked, so its field is only skipped.
    in.ShortString(30, QStringLiteral("The signature"));
    TSiteDataPackage package;
    package.SiteName = PlainName(in.ShortString(20, QStringLiteral("The site name")), QStringLiteral("The site name"));
    package.SiteID = SiteIdentifier(in.ShortString(6, QStringLiteral("The SiteID")), QStringLiteral("The SiteID"));
    package.ServerIndex = in.Int32(QStringLiteral("The ServerIndex"));
    for (int record = 1; in.Left() >= 2; ++record) {
        const QString what = QStringLiteral("File record %1").arg(record);
        TPackageFile file;
        file.Name = PlainName(in.ShortString(30, what + QStringLiteral(": the file name")), what + QStringLiteral(": the file name"));
        const int32_t length = in.Int32(what + QStringLiteral(": the content length"));
        // The length is checked before Bytes is called, so a negative or oversized int32 never
        // reaches the reader.
        if (length < 0 || length > kMaxPackageFileBytes)
            throw EPackageError(QStringLiteral("%1 (%2): the content length %3 is outside 0 ... %4 bytes")
                            .arg(what, file.Name)
                            .arg(length)
                            .arg(kMaxPackageFileBytes));
        file.Content = in.Bytes(length, QStringLiteral("%1 (%2): the content").arg(what, file.Name));
        package.Files.push_back(std::move(file));
    }
    return package;
}

}  // namespace faldmark
