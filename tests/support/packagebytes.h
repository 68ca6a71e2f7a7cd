// The bytes of the packages a new installation or site arrives with
// (shell/packages.h), built field by field for tests.
#pragma once

#include <QByteArray>
#include <cstdint>

// A short string field: length byte (the text's length unless given), the
// text, zero padding to the field's size.
inline QByteArray Short(const QByteArray& text, int fieldSize, int lengthByte = -1) {
    QByteArray out(1, static_cast<char>(lengthByte < 0 ? text.size() : lengthByte));
    out += text;
    out.resize(fieldSize, '\0');
    return out;
}

inline QByteArray Int32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    QByteArray out;
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((u >> (8 * i)) & 0xff));
    return out;
}

// qkinit.dat, decrypted: the credentials, then one record per site.
inline QByteArray InitHead(const QByteArray& user = "farmer", const QByteArray& password = "s3cret") {
    return Short(user, 21) + Short(password, 16);
}
inline QByteArray InitSite(const QByteArray& name, const QByteArray& id, int32_t server) {
    return Short(name, 16) + Short(id, 6) + Int32(server);
}

// qksitedata.dat: the head, then one record per file.
inline QByteArray SiteDataHead(const QByteArray& site = "barn", const QByteArray& id = "7brn", int32_t server = 2) {
    return Short("Faldmark Data Structure", 31) + Short(site, 21) + Short(id, 7) + Int32(server);
}
inline QByteArray FileRecord(const QByteArray& name, const QByteArray& content) {
    return Short(name, 31) + Int32(static_cast<int32_t>(content.size())) + content;
}
