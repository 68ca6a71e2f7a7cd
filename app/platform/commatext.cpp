/*
 * Bridges QString lists to the byte-level comma-text splitter and joiner in util/commatext.h,
 * converting each way through UTF-8.
 */
#include "platform/commatext.h"

#include "util/commatext.h"

namespace faldmark {

QStringList SplitCommaText(const QString& text) {
    rillog::CommaSplitter splitter;
    QByteArray utf8 = text.toUtf8();
    splitter.Split(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    QStringList out;
    out.reserve(static_cast<qsizetype>(splitter.size()));
    for (std::string_view f : splitter.fields()) out << QString::fromUtf8(f.data(), static_cast<qsizetype>(f.size()));
    return out;
}

QString JoinCommaText(const QStringList& fields) {
    std::vector<std::string> utf8;
    utf8.reserve(static_cast<size_t>(fields.size()));
    // toStdString gives UTF-8 bytes, so the joiner quotes by the same byte rules that
    // SplitCommaText reads back.
    for (const QString& f : fields) utf8.push_back(f.toStdString());
    return QString::fromStdString(rillog::JoinCommaText(utf8));
}

}  // namespace faldmark
