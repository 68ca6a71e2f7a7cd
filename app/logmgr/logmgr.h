// The program's one door into the data-source library: TLogMgr wraps one
// library handle (one operation per export); TMyLogMgr builds a site's
// sources from its definition lines and keeps the series names, identifiers
// and type codes the rest of the program finds series by.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "logmgr/logoptions.h"
#include "platform/datetime.h"
#include "rillog.h"

namespace faldmark {

class TLogMgr {
public:
    TLogMgr() = default;
    // Closes the root source when it is still open.
    virtual ~TLogMgr();
    TLogMgr(const TLogMgr&) = delete;
    TLogMgr& operator=(const TLogMgr&) = delete;

    // Throws Error "Empty data-source" while no source is open.
    void CheckSource() const;
    void RefreshWidth();
    // The first source added becomes the root; later ones are attached to
    // it.  False (and nothing changed) when the library refuses the source.
    bool AddSource(const QString& path, const QString& mask, const QString& siteFile, const QString& sourceType);
    void Close();
    int Cleanup(int flag);
    int GetWidth() const { return width_; }
    RillogHandle Handle() const { return handle_; }
    int SourceTypes() const { return sourceTypes_; }

    // Series by library index, 0 ... GetWidth() - 1; an index outside that
    // range throws Error.
    QString SeriesName(int index) const;
    QString SeriesID(int index) const;
    quint8 SeriesLDT(int index) const;

    // Earliest and latest date-time over all sources.
    TDateTime StartTime() const;
    TDateTime EndTime() const;
    // The library keeps both arrays (GetWidth() entries each) for the rows
    // that follow; mark unwanted series with 0x80 in flags before the first
    // NextRow.
    void InitExpansion(int interval, double* values, quint8* flags, TDateTime start);
    // The date-time of the new row, whose values are now in the arrays.
    TDateTime NextRow();

    // Process-wide library options.
    static void SetOptions(int options);
    static void AddAllLogs(int flag);
    static QString VersionStr();

protected:
    RillogHandle handle_ = nullptr;
    int width_ = 0;
    int sourceTypes_ = -1;  // every kind of source counts for the time span

private:
    void CheckIndex(int index) const;
};

class TMyLogMgr : public TLogMgr {
public:
    // dir: the site folder (a relative one lies in the current folder, and
    // Dir() is then absolute); procId: the site's ProcID; definitions: its
    // data-source lines (the default line is used when there are none).
    // Lines the checks or the library reject are reported (level 200, or
    // 100 when quiet) and skipped; the object exists even when none loads.
    TMyLogMgr(const QString& dir, const QString& procId, const QStringList& definitions, bool quiet,
              const TLogOptions& options = LogOptions());
    ~TMyLogMgr() override;

    void LoadSources(const QStringList& definitions);

    const QString& Dir() const { return dir_; }
    bool Quiet() const { return quiet_; }
    // The lines the sources were built from, the default line included.
    const QStringList& Definitions() const { return definitions_; }
    // The messages reported while loading, in order.
    const QStringList& Errors() const { return errors_; }

    // Upper-cased series names, identifiers as the library gives them, and
    // type codes; index = library series index.
    const QStringList& Names() const { return names_; }
    const QStringList& IDs() const { return ids_; }
    const QStringList& TypeCodes() const { return typeCodes_; }
    QString TypeCode(int i) const { return typeCodes_.value(i); }
    // Index of a series by name, ignoring case; -1 when there is none.
    int IndexOfName(const QString& name) const;

    static const QString kSeriesListFile;  // "logmgrseries.txt"

private:
    void Report(const QString& message);
    void SaveSeriesNames();

    QString dir_;
    bool quiet_;
    TLogOptions options_;
    QStringList definitions_;
    QStringList errors_;
    QStringList names_, ids_, typeCodes_;
};

}  // namespace faldmark
