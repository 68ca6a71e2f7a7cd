// faldmark-cli report SITE [AIRSPACE] [--batches] [--model FILE.mdl] [--csv]
//                    [--save-data OUT.csv] [--print OUT.pdf]:
// an airspace's report grid as the window shows it: the header row, the
// view rows and, with --batches, the historical batch rows.  With --model
// the report carries the model (target) values of a model file; with
// --save-data it goes to a file as the window's "Save Data" writes it, with
// --print onto a PDF file as the window prints it.
#include <QFileInfo>

#include "airspace/airspace.h"
#include "airspace/opensite.h"
#include "cli/commands.h"
#include "cli/table.h"
#include "commands/reporttext.h"
#include "logmgr/logmgr.h"
#include "platform/arguments.h"
#include "platform/atomicfile.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/helpers.h"

namespace faldmark::cli {

namespace {

// A model file by name in the site's model folder, or by path.
std::unique_ptr<TMyLogMgr> OpenModel(const TSite& site, const QString& file) {
    QString path = ToSlashes(file);
    if (!path.contains(u'/')) path = FindFileIgnoringCase(site.ModelDir, path);
    if (!FileExists(path)) throw Error(QStringLiteral("No model file %1").arg(file));
    const QFileInfo info(path);
    const QString folder = info.absolutePath(), name = info.fileName();
    auto model = site.SingleSourceLogMgr(QuoteIfNeeded(folder) + u',' + QuoteIfNeeded(name) + QStringLiteral(", ,csv"));
    if (model->GetWidth() == 0) throw Error(QStringLiteral("No model data in %1").arg(file));
    return model;
}

// The cell as the window draws it: the value, a blank and the units, and
// with model values the model value after it.
QString ShownCell(const TAirspace& airspace, const TView& view, int item) {
    const QString text = airspace.DrawnCell(view, item);
    const QString model = view.ModelCells[TReportDI::kModelValue].value(item);
    if (view.HasModel && !model.isEmpty()) {
        switch (airspace.ModelBand(view, item)) {
            case TModelBand::Above: return text + QStringLiteral(" (") + model + QStringLiteral(", above)");
            case TModelBand::Below: return text + QStringLiteral(" (") + model + QStringLiteral(", below)");
            default: return text + QStringLiteral(" (") + model + u')';
        }
    }
    return text;
}

}  // namespace

int Report(const QStringList& words) {
    TArguments args;
    QString problem;
    if (!SplitArguments(words, {QStringLiteral("--batches"), QStringLiteral("--csv")}, {QStringLiteral("--model"), QStringLiteral("--save-data"), QStringLiteral("--print")}, args,
                        problem))
        return Usage(problem);
    if (args.Positional.isEmpty() || args.Positional.size() > 2)
        return Usage(QStringLiteral("report needs SITE and at most one AIRSPACE"));

    auto open = OpenSite(args.Positional[0]);
    TAirspace& airspace = SelectAirspace(*open->Site, args.Positional.value(1));
    if (args.Has(QStringLiteral("--model"))) {
        auto model = OpenModel(*open->Site, args.Value(QStringLiteral("--model")));
        airspace.LoadModel(*model);
    } else {
        airspace.PresentReport();
    }
    const bool batches = args.Has(QStringLiteral("--batches"));
    if (args.Has(QStringLiteral("--save-data"))) {
        const QString path = args.Value(QStringLiteral("--save-data"));
        if (path.trimmed().isEmpty()) return Usage(QStringLiteral("report --save-data needs the name of the CSV file"));
        // The folder is made when missing, as export makes its folder.
        const QFileInfo file(ToSlashes(path));
        if (!QFileInfo(file.absolutePath()).exists()) EnsureFolder(file.absolutePath());
        WriteFileAtomically(path, SaveDataText(airspace, batches).toUtf8(), WriteRule::UserFile());
        PrintLine(path);
        return 0;
    }
    if (args.Has(QStringLiteral("--print"))) return PrintReport(airspace, batches, args.Value(QStringLiteral("--print")));
    const TReportGrid grid = airspace.BuildGrid(batches);

    if (args.Has(QStringLiteral("--csv"))) {
        std::vector<QStringList> rows = grid.Rows;
        if (airspace.ModelLoaded) {
            // One row of model values after each view row.
            rows.clear();
            rows.push_back(grid.Rows[0]);
            for (int v = 0; v < grid.ViewRows; ++v) {
                const TView& view = airspace.Views[static_cast<size_t>(v)];
                rows.push_back(grid.Rows[static_cast<size_t>(v) + 1]);
                QStringList model{view.Name + QStringLiteral(" model")};
                for (size_t i = 0; i < airspace.ReportItems.size(); ++i)
                    model << view.ModelCells[TReportDI::kModelValue].value(static_cast<qsizetype>(i));
                model << QString();
                rows.push_back(model);
            }
            for (size_t r = static_cast<size_t>(grid.ViewRows) + 1; r < grid.Rows.size(); ++r) rows.push_back(grid.Rows[r]);
        }
        PrintCsv(rows);
        return 0;
    }

    PrintLine(open->Site->Caption() + QStringLiteral(" / ") + airspace.Name.trimmed());
    std::vector<QStringList> rows;
    QStringList header = grid.Rows[0];
    header.removeLast();  // the filler column
    rows.push_back(header);
    for (int v = 0; v < grid.ViewRows; ++v) {
        const TView& view = airspace.Views[static_cast<size_t>(v)];
        QStringList row{view.Name};
        for (int i = 0; i < static_cast<int>(airspace.ReportItems.size()); ++i) row << ShownCell(airspace, view, i);
        rows.push_back(row);
    }
    for (int b = 0; b < grid.BatchRows; ++b) {
        QStringList row = grid.Rows[static_cast<size_t>(grid.ViewRows + 1 + b)];
        row.removeLast();
        for (QString& cell : row) cell = cell.trimmed();  // "mean units" without units
        rows.push_back(row);
    }
    PrintTable(rows);
    return 0;
}

}  // namespace faldmark::cli
