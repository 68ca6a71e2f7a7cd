// Batches: the batch start, batch files (one line of daily column values per
// day of a past batch), the historical batch rows and model files.
#include <QFile>

#include "airspace/airspace.h"
#include "airspace/daytime.h"
#include "airspace/reportswitches.h"
#include "expr/evalstate.h"
#include "logmgr/logmgr.h"
#include "platform/atomicfile.h"
#include "platform/commatext.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/formats.h"
#include "platform/screen.h"
#include "platform/textfile.h"
#include "sites/site.h"
#include "util/datetime.h"
#include "util/textutil.h"

namespace faldmark {

namespace {

QString IsoDate(TDateTime t) { return QString::fromStdString(rillog::FormatIsoDate(WholeDays(t))); }

bool ReadIsoDate(const QString& text, TDateTime& day) {
    return rillog::ParseIsoDate(text.trimmed().toStdString(), day);
}

// The lines of a text file that hold anything.
QStringList NonBlankLines(const QString& path) {
    TextFile file;
    file.Load(path);
    QStringList lines;
    for (const QString& line : file.lines)
        if (!line.trimmed().isEmpty()) lines << line;
    return lines;
}

qsizetype FindField(const QStringList& header, const QString& name) {
    for (qsizetype k = 0; k < header.size(); ++k)
        if (header[k].compare(name, Qt::CaseInsensitive) == 0) return k;
    return -1;
}

void WriteLines(const QString& path, const QStringList& lines, const WriteRule& rule) {
    QByteArray text;
    for (const QString& line : lines) text += line.toUtf8() + '\n';
    WriteFileAtomically(path, text, rule);
}

}  // namespace

QString TAirspace::BatchFilePath(TDateTime start) const {
    return site_.BatchDir + Code + QString::number(WholeDays(start)) + QStringLiteral(".bch");
}

QString TAirspace::ModelFileName(const TBatch& batch) const { return Code + IsoDate(batch.Start) + QStringLiteral(".mdl"); }

const TBatch* TAirspace::FindBatch(TDateTime start) const {
    for (const auto& b : Batches)
        if (WholeDays(b->Start) == WholeDays(start)) return b.get();
    return nullptr;
}

void TAirspace::ChangeBatchStart(TDateTime day) {
    SetBatchStart(day);
    BuildViews();
    TDateTime stored = BatchStart;
    for (const TView& v : Views)
        if (v.Kind == TView::kCurrentBatch) stored = v.Start;
    site_.UserIni->WriteInteger(Name, QStringLiteral("LiveBatchStart"), WholeDays(stored));
    if (ModelLoaded) ComputeModelCells();
    ReportReady = false;
    PresentReport();
}

bool TAirspace::DefineBatch(TDateTime start, TDateTime end) {
    // An end before the start would make a file of no day, which no batch
    // list shows: refused like dates outside the data.
    if (Later(site_.LogMgr->StartTime(), start) || Later(end, LastDay) || WholeDays(end) < WholeDays(start)) {
        Screen().ShowMessage(QStringLiteral("Batch dates must be within batch parameters"),
                             TScreen::MessageKind::Warning);
        return false;
    }
    RangeStart = WholeDays(start) + DayStart;
    RangeEnd = WholeDays(end) + 1 + DayStart;
    LoadGrid(900, false, false);
    EvalDaily(EvalMode::Batch);
    FreeSeriesData();
    WriteBatchFile(BatchFilePath(start));
    for (const auto& item : ReportItems) std::vector<float>().swap(item->BatchValues);
    Batches = LoadBatches();
    FillGrid();
    return true;
}

void TAirspace::WriteBatchFile(const QString& path) const {
    QStringList header{QStringLiteral("Date")};
    for (const auto& item : ReportItems) header << item->ShortName;
    QStringList lines{JoinCommaText(header)};
    // The daily evaluation leaves NumDays at 1: the days are the range's.
    const int days = std::max(0, WholeDays(RangeEnd - RangeStart));
    for (int d = 0; d < days; ++d) {
        QStringList fields{IsoDate(RangeStart + d)};
        for (const auto& item : ReportItems) {
            const float v = static_cast<size_t>(d) < item->BatchValues.size() ? item->BatchValues[static_cast<size_t>(d)] : 0.0f;
            fields << QString::fromStdString(rillog::FormatFixed(v, 5, 2));
        }
        lines << JoinCommaText(fields);
    }
    EnsureFolder(site_.BatchDir);
    // A batch downloaded as h146309.bch is the one H146309.bch replaces.
    WriteLines(path, lines, WriteRule::SiteFile());
}

bool TAirspace::UpdateBatch(const TBatch& batch) {
    // The batch list is rebuilt by DefineBatch: copy the dates first.
    const TDateTime start = batch.Start, end = batch.End;
    return DefineBatch(start, end);
}

bool TAirspace::DeleteBatch(const TBatch& batch) {
    const QString question =
        QStringLiteral("Delete batch commencing ") + DateToStr(batch.Start, LocaleFormats()) + QStringLiteral("?");
    if (Screen().Ask(question, TScreen::Buttons::YesNoCancel) != TScreen::Answer::Yes) return false;
    const QString path = batch.Path;
    if (!QFile::remove(path)) throw Error(QStringLiteral("Cannot delete the batch file %1").arg(path));
    Batches = LoadBatches();
    FillGrid();
    return true;
}

std::vector<std::unique_ptr<TBatch>> TAirspace::LoadBatches() {
    std::vector<std::unique_ptr<TBatch>> batches;
    Screen().BeginBusy(QStringLiteral("Loading Historical Batches"));
    const QStringList files = FindFiles(site_.BatchDir, Code + QStringLiteral("*.bch"));
    for (qsizetype i = 0; i < files.size(); ++i) {
        Screen().SetProgress(static_cast<int>((i + 1) * 100 / files.size()));
        try {
            if (auto batch = ReadBatchFile(site_.BatchDir + files[i], files[i])) batches.push_back(std::move(batch));
        } catch (const Error&) {
            // An unreadable file is not one of the batches.
        }
    }
    Screen().EndBusy();
    return batches;
}

bool TAirspace::OwnsBatchFile(const QString& name, TDateTime start) const {
    // The mask Code + "*" also matches other airspaces' files when one code
    // begins with the other: H1 and H10, or H1 and H14, whose names
    // H1 + 45323 and H14 + 45323 read alike.  A file written under a code
    // for its first day is that code's; otherwise one whose name begins
    // with a longer code of another airspace is that airspace's; any other
    // is this one's, a renamed file (H1old.bch) too.
    const QString day = QString::number(WholeDays(start)) + QStringLiteral(".bch");
    if (name.compare(Code + day, Qt::CaseInsensitive) == 0) return true;
    for (const auto& other : site_.Airspaces) {
        if (other.get() == this || other->Code.compare(Code, Qt::CaseInsensitive) == 0) continue;
        if (name.compare(other->Code + day, Qt::CaseInsensitive) == 0) return false;
        if (other->Code.size() > Code.size() && other->Code.startsWith(Code, Qt::CaseInsensitive) &&
            name.startsWith(other->Code, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

std::unique_ptr<TBatch> TAirspace::ReadBatchFile(const QString& path, const QString& name) {
    const QStringList lines = NonBlankLines(path);
    if (lines.size() <= 1) return nullptr;
    auto batch = std::make_unique<TBatch>();
    batch->Path = path;
    if (!ReadIsoDate(SplitCommaText(lines[1]).value(0), batch->Start) ||
        !ReadIsoDate(SplitCommaText(lines.last()).value(0), batch->End))
        return nullptr;
    if (!OwnsBatchFile(name, batch->Start)) return nullptr;

    batch->Cells << DateToStr(batch->Start, Formats());
    const QStringList header = SplitCommaText(lines[0]);
    std::vector<QStringList> rows;
    for (qsizetype l = 1; l < lines.size(); ++l) rows.push_back(SplitCommaText(lines[l]));
    for (const auto& item : ReportItems) {
        const qsizetype k = FindField(header, item->ShortName);
        if (k < 0) {
            batch->Cells << QString();
            continue;
        }
        double sum = 0;
        int count = 0;
        for (const QStringList& row : rows) {
            double v;
            if (k < row.size() && rillog::ParseNumber(row[k].toStdString(), v)) {
                sum += v;
                ++count;
            }
        }
        // A column in which nothing reads as a number has no mean.
        const QString cell = count == 0 ? QStringLiteral("N/A")
                                        : QString::fromStdString(rillog::FormatFixed(sum / count, 5, item->Decimals)) +
                                              u' ' + item->Units;
        batch->Cells << cell;
        if (cell.size() > item->WidestText.size()) item->WidestText = cell;
    }
    return batch;
}

void TAirspace::ToggleShowBatches() {
    ReportSwitches().ShowBatches = !ReportSwitches().ShowBatches;
    site_.SiteIni->WriteBool(Name, QStringLiteral("ShowBatches"), ReportSwitches().ShowBatches);
    FillGrid();
}

bool TAirspace::SaveBatchAsModel(const TBatch& batch, const QString& path) {
    const QStringList lines = NonBlankLines(batch.Path);
    const QStringList header = SplitCommaText(lines.value(0));
    QStringList names;
    std::vector<qsizetype> fields;
    for (const auto& item : ReportItems) {
        if (!item->HasModelName()) continue;
        const qsizetype k = FindField(header, item->ShortName);
        if (k < 0) continue;
        names << item->ModelName;
        fields.push_back(k);
    }
    if (names.isEmpty()) {
        Screen().ShowMessage(QStringLiteral("No batch series are marked for export"), TScreen::MessageKind::Warning);
        return false;
    }
    // Model files are read back as CSV data, whose second column is the
    // time of day: every line carries 00:00 there.
    QStringList out{JoinCommaText(QStringList{QStringLiteral("Date"), QStringLiteral("Time")} + names)};
    for (qsizetype l = 1; l < lines.size(); ++l) {
        const QStringList row = SplitCommaText(lines[l]);
        QStringList line{row.value(0), QStringLiteral("00:00")};
        for (qsizetype k : fields) line << row.value(k);
        out << JoinCommaText(line);
    }
    for (QString& line : out) line.remove(u'"');
    WriteLines(path, out, site_.WriteRuleFor(path));
    return true;
}

}  // namespace faldmark
