/*
 * Turns a TExportRequest into CSV text. The interval and the series are checked first; then
 * WriteRows drives the log manager's expansion row by row and hands the text out in pieces of
 * about a megabyte. ExportData sends those pieces into an atomic writer that commits only after
 * the last one, while ExportText passes them to the caller. Every check that can throw runs before
 * the first piece.
 */
#include "commands/export.h"

#include <cmath>
#include <string>

#include "commands/exporttext.h"
#include "logmgr/logmgr.h"
#include "platform/atomicfile.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "util/textutil.h"

namespace faldmark {

namespace {

constexpr quint8 kWanted = 0x00, kUnwanted = 0x80;

}  // namespace

int ExportInterval(const QString& text) {
    bool ok = false;
    // Blanks around the number are allowed: " 60 " gives 60; "1.5" or an empty text throws
    // ConvertError, and "0" throws Error.
    const int seconds = text.trimmed().toInt(&ok);
    if (!ok)
        throw ConvertError(QStringLiteral("Export interval: '%1' is not a valid integer value (seconds between rows)")
                               .arg(text));
    if (seconds < 1) throw Error(QStringLiteral("Export interval: the interval must be at least 1 second"));
    return seconds;
}

namespace {

// The series asked for, in library order; flags marks them wanted.
std::vector<int> TickedSeries(const TLogMgr& logMgr, const TExportRequest& request, std::vector<quint8>& flags) {
    const int width = logMgr.GetWidth();
    // Every series starts unwanted, and an out-of-range index throws below. A duplicate index only
    // sets the same flag twice, so Series {5, 2, 5} gives ticked {2, 5}.
    flags.assign(static_cast<size_t>(width), kUnwanted);
    for (int index : request.Series) {
        if (index < 0 || index >= width) throw Error(QStringLiteral("No series %1").arg(index));
        flags[static_cast<size_t>(index)] = kWanted;
    }
    std::vector<int> ticked;
    for (int i = 0; i < width; ++i)
        if (flags[static_cast<size_t>(i)] == kWanted) ticked.push_back(i);
    return ticked;
}

// Written in pieces: a long range at a short interval need not fit in memory.
void WriteRows(TLogMgr& logMgr, const TExportRequest& request, const TFormatSettings& fs, int interval,
               std::vector<quint8>& flags, const std::vector<int>& ticked,
               const std::function<void(const QByteArray&)>& write, const std::function<void(int)>& progress) {
    const int width = logMgr.GetWidth();
    const std::string site = request.SiteName.toStdString();
    QByteArray out = "DATE,TIME";
    if (request.SiteColumn) out += ",SITE";
    for (int i : ticked) out += ',' + logMgr.SeriesName(i).toUtf8();

    std::vector<double> values(static_cast<size_t>(width), 0.0);
    // Both bounds are whole days: StartDate 45000 and EndDate 45001 give rows from 45000 up to,
    // but not including, 45002.
    const TDateTime start = std::round(request.StartDate);
    const TDateTime end = std::round(request.EndDate + 1);
    constexpr qsizetype kChunk = 1 << 20;
    const auto flush = [&] {
        write(out);
        out.resize(0);  // keeps its room for the next piece
    };
    // Headroom past kChunk, so the line that crosses it fits without a regrow before the flush.
    out.reserve(kChunk + 4096);
    // values and flags are handed over by pointer, and the loop reads values after each NextRow,
    // so both must live until the loop ends.
    logMgr.InitExpansion(interval, values.data(), flags.data(), start);

    int shown = -1;
    TExportText text(fs);
    std::string line;
    for (TDateTime t = start;;) {
        // The percent of the span reached by the previous row. end > start guards the division,
        // and progress hears only a changed percent.
        const int percent = end > start ? static_cast<int>((t - start) * 100 / (end - start)) : 100;
        if (progress && percent != shown) progress(shown = percent);
        t = logMgr.NextRow();
        if (t >= end) break;
        // Each row starts with its own line break, so the heading needs none and the last row
        // needs the closing one after the loop.
        line.assign(1, '\n');
        text.AppendDate(line, t);
        line += ',';
        text.AppendTime(line, t);
        if (request.SiteColumn) {
            line += ',';
            line += site;
        }
        for (int i : ticked) {
            line += ',';
            // A field gets a number only where its flag holds 1 once the expansion has run;
            // otherwise it stays empty between its commas.
            if (flags[static_cast<size_t>(i)] == 1) text.AppendNumber(line, values[static_cast<size_t>(i)]);
        }
        out.append(line.data(), static_cast<qsizetype>(line.size()));
        if (out.size() >= kChunk) flush();
    }
    out += '\n';
    flush();
    if (progress) progress(100);
}

}  // namespace

QString ExportData(TLogMgr& logMgr, const TExportRequest& request, const TFormatSettings& fs,
                   const std::function<void(int)>& progress) {
    const int interval = ExportInterval(request.Interval);
    if (logMgr.GetWidth() <= 0) throw Error(QStringLiteral("No data"));
    std::vector<quint8> flags;
    const std::vector<int> ticked = TickedSeries(logMgr, request, flags);

    if (request.FileName.trimmed().isEmpty()) throw Error(QStringLiteral("No file name was given for the export"));
    const QString directory = ToSlashes(request.Directory);
    const QString path = (directory.isEmpty() ? QString() : WithSlash(directory)) + request.FileName;
    // The folder is made before the writer opens the file inside it; an empty directory leaves
    // path as the bare file name.
    if (!directory.isEmpty()) EnsureFolder(directory);

    // The old file stays until the new one is whole: a kill or a full disk
    // leaves it as it was.
    AtomicWriter file(path, WriteRule::UserFile());
    WriteRows(logMgr, request, fs, interval, flags, ticked, [&](const QByteArray& piece) { file.Write(piece); },
              progress);
    // Reached only when WriteRows returned; a throw from it or from a write skips the commit.
    file.Commit();
    return path;
}

void ExportText(TLogMgr& logMgr, const TExportRequest& request, const TFormatSettings& fs,
                const std::function<void(const QByteArray&)>& write, const std::function<void(int)>& progress) {
    const int interval = ExportInterval(request.Interval);
    if (logMgr.GetWidth() <= 0) throw Error(QStringLiteral("No data"));
    std::vector<quint8> flags;
    const std::vector<int> ticked = TickedSeries(logMgr, request, flags);
    WriteRows(logMgr, request, fs, interval, flags, ticked, write, progress);
}

}  // namespace faldmark
