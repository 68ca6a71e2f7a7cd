/*
 * Wraps one handle of the data-source library and, in TMyLogMgr, builds a site's sources from its
 * definition lines. The constructor sets the process-wide library options, loads every line (or
 * the default line), then caches upper-cased names, identifiers and type codes per library index.
 * The derived destructor optionally cleans up, then closes the root; the base destructor then
 * finds the handle already null.
 */
#include "logmgr/logmgr.h"

#include <QDir>
#include <QFile>
#include <cstdio>

#include "logmgr/sourceline.h"
#include "platform/error.h"
#include "platform/errorlog.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/textcodec.h"
#include "platform/textfile.h"

namespace faldmark {

// --- TLogMgr ---

TLogMgr::~TLogMgr() {
    if (handle_) {
        _Rillog1_Close(handle_);
        handle_ = nullptr;
    }
}

void TLogMgr::CheckSource() const {
    if (!handle_) throw Error(QStringLiteral("Empty data-source"));
}

void TLogMgr::CheckIndex(int index) const {
    CheckSource();
    // Width 3 and index 5 give "Series index 5 is outside 0 ... 2".
    if (index < 0 || index >= width_)
        throw Error(QStringLiteral("Series index %1 is outside 0 ... %2").arg(index).arg(width_ - 1));
}

void TLogMgr::RefreshWidth() { width_ = handle_ ? _Rillog1_Width(handle_) : 0; }

bool TLogMgr::AddSource(const QString& path, const QString& mask, const QString& siteFile, const QString& sourceType) {
    // handle_ is null for the first source, which becomes the root; later calls pass the root, and
    // their returned handle is not kept. The type is upper-cased, so "ste" goes in as "STE".
    RillogHandle h = _Rillog1_NewSource(handle_, QFile::encodeName(path).constData(),
                                        QFile::encodeName(mask).constData(), QFile::encodeName(siteFile).constData(),
                                        sourceType.toUpper().toUtf8().constData());
    if (!h) return false;
    if (!handle_) handle_ = h;
    RefreshWidth();
    return true;
}

void TLogMgr::Close() {
    // A root always has series (the library refuses one without), so this
    // is the "only while Width is not 0" of the interface.
    if (!handle_) return;
    _Rillog1_Close(handle_);
    handle_ = nullptr;
    // Width falls to 0 with the handle, so a Cleanup afterwards returns 0 without calling the
    // library.
    RefreshWidth();
}

int TLogMgr::Cleanup(int flag) {
    if (width_ == 0) return 0;
    CheckSource();
    return _Rillog1_Cleanup(handle_, flag);
}

QString TLogMgr::SeriesName(int index) const {
    CheckIndex(index);
    return FromLibrary(_Rillog1_SeriesName(handle_, index));
}

QString TLogMgr::SeriesID(int index) const {
    CheckIndex(index);
    return FromLibrary(_Rillog1_SeriesID(handle_, index));
}

quint8 TLogMgr::SeriesLDT(int index) const {
    CheckIndex(index);
    return static_cast<quint8>(_Rillog1_SeriesLDT(handle_, index));
}

TDateTime TLogMgr::StartTime() const {
    CheckSource();
    return _Rillog1_Start(handle_, sourceTypes_);
}

TDateTime TLogMgr::EndTime() const {
    CheckSource();
    return _Rillog1_End(handle_, sourceTypes_);
}

void TLogMgr::InitExpansion(int interval, double* values, quint8* flags, TDateTime start) {
    CheckSource();
    _Rillog1_InitExpansion(handle_, start, interval, values, flags);
}

// No source check here: it relies on InitExpansion having set up the arrays.
TDateTime TLogMgr::NextRow() { return _Rillog1_NextRow(handle_); }

void TLogMgr::SetOptions(int options) { _Rillog1_SetOptions(options); }
void TLogMgr::AddAllLogs(int flag) { _Rillog1_AddAllLogs(flag); }
QString TLogMgr::VersionStr() { return FromLibrary(_Rillog1_VersionStr()); }

// --- TMyLogMgr ---

const QString TMyLogMgr::kSeriesListFile = QStringLiteral("logmgrseries.txt");

TMyLogMgr::TMyLogMgr(const QString& dir, const QString& procId, const QStringList& definitions, bool quiet,
                     const TLogOptions& options)
    : dir_(WithSlash(QDir(ToSlashes(dir)).absolutePath())), quiet_(quiet), options_(options), definitions_(definitions) {
    // The folder is made absolute first: the default line names the site
    // folder itself, and a relative one would be joined to itself.
    if (options_.UseLogTime) SetOptions(1);
    if (options_.AddLogSrc) AddAllLogs(1);
    // The default line is stored in definitions_, so Definitions() includes it.
    if (definitions_.isEmpty()) definitions_ << DefaultSourceLine(dir_, procId);
    // The library options set above are in place before any source is added.
    LoadSources(definitions_);
    for (int i = 0; i < width_; ++i) {
        // Names are stored upper-cased so that IndexOfName can match ignoring case by upper-casing
        // its argument.
        names_ << SeriesName(i).toUpper();
        ids_ << SeriesID(i);
        typeCodes_ << TypeCodeOf(SeriesLDT(i));
    }
    if (options_.SaveSeriesNames) SaveSeriesNames();
}

TMyLogMgr::~TMyLogMgr() {
    try {
        if (options_.CleanupOnClose) Cleanup(0);
        Close();
    } catch (const std::exception& e) {
        // A failure while closing is printed rather than leaving the destructor.
        std::fprintf(stderr, "Closing the data sources of %s: %s\n", qPrintable(dir_), e.what());
    }
}

void TMyLogMgr::Report(const QString& message) {
    errors_ << message;
    // Each message is kept in errors_ and then reported as handled when quiet, otherwise as an
    // abort.
    ReportError(message, quiet_ ? kErrorHandled : kErrorAbort);
}

void TMyLogMgr::LoadSources(const QStringList& definitions) {
    for (const QString& line : definitions) {
        TSourceLine src;
        QString error = CheckSourceLine(line, dir_, options_, src);
        // A line that passes the checks but that the library refuses is reported with its four
        // fields; either way the loop goes on to the next line.
        if (error.isEmpty() && !AddSource(src.path, src.mask, src.siteFile, src.type))
            error = QStringLiteral("Datasource Error - Invalid Params : ") + src.path + u' ' + src.mask + u' ' +
                    src.siteFile + u' ' + src.type;
        if (!error.isEmpty()) Report(error);
    }
}

int TMyLogMgr::IndexOfName(const QString& name) const {
    return static_cast<int>(names_.indexOf(name.toUpper()));
}

void TMyLogMgr::SaveSeriesNames() {
    TextFile file;
    file.lines = names_;
    try {
        file.Save(dir_ + kSeriesListFile, WriteRule::SiteFile());
    } catch (const Error& e) {
        // A failed write is reported as handled, so the manager is still built.
        ReportError(e.Message(), kErrorHandled);
    }
}

}  // namespace faldmark
