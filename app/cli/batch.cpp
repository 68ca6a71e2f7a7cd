// faldmark-cli batch ACTION SITE AIRSPACE ...: the batch operations of an
// airspace.
//   list                              the batch files: start, end, file and the cells
//   define --from DATE --to DATE      computes and writes a batch file
//   update START                      computes the batch that starts on START again
//   delete START                      asks, then deletes its file (--yes / --no)
//   save-model START [FILE.mdl]       writes a model file (default: the model folder)
//   set-start DATE                    the current batch starts on DATE
//   toggle-rows                       shows or hides the batch rows of the report
#include <QFileInfo>

#include "airspace/airspace.h"
#include "airspace/daytime.h"
#include "airspace/opensite.h"
#include "airspace/reportswitches.h"
#include "cli/commands.h"
#include "cli/table.h"
#include "platform/arguments.h"
#include "platform/commatext.h"
#include "platform/error.h"
#include "platform/files.h"
#include "sites/site.h"
#include "util/datetime.h"

namespace faldmark::cli {

namespace {

QString Iso(double day) { return QString::fromStdString(rillog::FormatIsoDate(day)); }

const TBatch& BatchStarting(const TAirspace& airspace, double start) {
    const TBatch* batch = airspace.FindBatch(start);
    if (!batch) throw Error(QStringLiteral("%1 has no batch starting %2").arg(airspace.Name.trimmed(), Iso(start)));
    return *batch;
}

void ListBatches(const TAirspace& airspace) {
    QStringList header{QStringLiteral("start"), QStringLiteral("end"), QStringLiteral("file")};
    for (const auto& item : airspace.ReportItems) header << item->ShortName;
    std::vector<QStringList> rows{header};
    for (const auto& batch : airspace.Batches) {
        QStringList row{Iso(batch->Start), Iso(batch->End), QFileInfo(batch->Path).fileName()};
        row << batch->Cells.mid(1);
        rows.push_back(row);
    }
    PrintCsv(rows);
}

}  // namespace

int Batch(const QStringList& words) {
    TArguments args;
    QString problem;
    if (!SplitArguments(words, {}, {QStringLiteral("--from"), QStringLiteral("--to")}, args, problem)) return Usage(problem);
    const QStringList& p = args.Positional;
    if (p.size() < 3) return Usage(QStringLiteral("batch needs ACTION, SITE and AIRSPACE"));
    const QString action = p[0];
    struct Shape {
        const char* action;
        int extra;  // positional words after AIRSPACE: exactly, or -1 for 0 or 1
    } shapes[] = {{"list", 0}, {"define", 0}, {"update", 1}, {"delete", 1}, {"save-model", -2}, {"set-start", 1},
                  {"toggle-rows", 0}};
    const Shape* shape = nullptr;
    for (const Shape& s : shapes)
        if (action == QLatin1String(s.action)) shape = &s;
    if (!shape) return Usage(QStringLiteral("unknown batch action %1").arg(action));
    const qsizetype extra = p.size() - 3;
    if (shape->extra >= 0 ? extra != shape->extra : (extra < 1 || extra > 2))
        return Usage(QStringLiteral("wrong number of arguments for batch %1").arg(action));
    double date = 0;
    if (extra >= 1 && !ParseDate(p[3], date)) return Usage(QStringLiteral("%1 is not a date yyyy-mm-dd").arg(p[3]));
    double from = 0, to = 0;
    if (action == QLatin1String("define") &&
        (!ParseDate(args.Value(QStringLiteral("--from")), from) || !ParseDate(args.Value(QStringLiteral("--to")), to)))
        return Usage(QStringLiteral("batch define needs --from and --to dates yyyy-mm-dd"));

    auto open = OpenSite(p[1]);
    TAirspace& airspace = SelectAirspace(*open->Site, p[2]);
    airspace.Batches = airspace.LoadBatches();
    airspace.SortBatchesNewestFirst();

    if (action == QLatin1String("list")) {
        ListBatches(airspace);
    } else if (action == QLatin1String("define")) {
        if (!airspace.DefineBatch(from, to)) return 1;
        PrintLine(airspace.BatchFilePath(from));
    } else if (action == QLatin1String("update")) {
        if (!airspace.UpdateBatch(BatchStarting(airspace, date))) return 1;
        PrintLine(airspace.BatchFilePath(date));
    } else if (action == QLatin1String("delete")) {
        const TBatch& batch = BatchStarting(airspace, date);
        const QString path = batch.Path;
        if (!airspace.DeleteBatch(batch)) {
            PrintLine(QStringLiteral("kept ") + path);
            return 1;
        }
        PrintLine(QStringLiteral("deleted ") + path);
    } else if (action == QLatin1String("save-model")) {
        const TBatch& batch = BatchStarting(airspace, date);
        QString path = extra == 2 ? p[4] : airspace.ModelFileName(batch);
        if (!path.contains(u'/')) path = open->Site->ModelDir + path;
        if (!airspace.SaveBatchAsModel(batch, path)) return 1;
        PrintLine(path);
    } else if (action == QLatin1String("set-start")) {
        airspace.ChangeBatchStart(date);
        PrintLine(QStringLiteral("LiveBatchStart=%1 (%2)").arg(WholeDays(airspace.BatchStart)).arg(Iso(airspace.BatchStart)));
    } else {
        airspace.PresentReport();
        airspace.ToggleShowBatches();
        PrintLine(QStringLiteral("ShowBatches=%1").arg(ReportSwitches().ShowBatches ? 1 : 0));
    }
    return 0;
}

}  // namespace faldmark::cli
