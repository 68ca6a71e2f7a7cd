// Character references of HTML text and attribute values: numeric ones
// (&#233; &#xE9;) and the named ones of HTML 4's Latin-1 set, its markup
// characters and the common typographic ones.
#pragma once

#include <QByteArrayView>
#include <string>

namespace faldmark {

// Appends text to out with its character references decoded to UTF-8; an
// unknown or malformed reference stays as written, and a number that names
// no character (0, a surrogate, beyond U+10FFFF) becomes U+FFFD.
void DecodeCharacterReferences(QByteArrayView text, std::string& out);

}  // namespace faldmark
