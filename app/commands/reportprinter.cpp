/*
 * Draws the report grid onto a QPrinter page by page, and reads the print orientation and margins
 * from the settings. PrintReportGrid lays out the printable area through LayOutReportPrint. On
 * each page it draws the centred title, two rules, the footer and that page's cells through
 * TSheet, which turns tenths of a millimetre into the printer's device pixels. The font is set
 * again before each item because each has its own cell height.
 */
#include "commands/reportprinter.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>

#include "commands/reportlayout.h"
#include "platform/error.h"
#include "platform/inireg.h"

namespace faldmark {

namespace {

double MarginSetting(const TIniReg& settings, const char* name) {
    bool ok = false;
    const double inches = settings.ReadString(QLatin1String(name), QStringLiteral("0")).toDouble(&ok);
    // Unreadable, zero or negative text gives no margin.
    return ok && inches > 0 ? inches : 0;
}

// Tenths of a millimetre on the printer's device pixels.
class TSheet {
public:
    TSheet(QPrinter& printer, QPainter& painter)
        : painter_(painter), dpiX_(printer.logicalDpiX()), dpiY_(printer.logicalDpiY()) {}

    // 254 tenths of a millimetre make an inch: at 600 dpi, 100 tenths is 236.2 pixels.
    double X(int tenths) const { return tenths * dpiX_ / 254.0; }
    double Y(int tenths) const { return tenths * dpiY_ / 254.0; }

    // The painter's font made so that its character cell (ascent and
    // descent) is that many tenths of a millimetre high.
    void UseFont(int cellHeight) {
        QFont font = QGuiApplication::font();
        const double wanted = Y(cellHeight);
        font.setPixelSize(std::max(1, qRound(wanted)));
        const double got = QFontMetricsF(font, painter_.device()).height();
        // Scales by wanted over measured: 32 tenths at 600 dpi want 75.6, size 76 measures 88, so
        // the size becomes 75.6 * 75.6 / 88, or 65.
        if (got > 0) font.setPixelSize(std::max(1, qRound(wanted * wanted / got)));
        painter_.setFont(font);
    }
    // Text whose character cell's top left corner is at (x, top).
    void Text(double x, int top, const QString& text) {
        // drawText takes the baseline, so the ascent is added to bring the cell's top to top; x is
        // already in pixels.
        painter_.drawText(QPointF(x, Y(top) + painter_.fontMetrics().ascent()), text);
    }
    void Centred(int centreX, int top, const QString& text) {
        // Starts half the text's advance left of the centre.
        Text(X(centreX) - QFontMetricsF(painter_.font(), painter_.device()).horizontalAdvance(text) / 2, top, text);
    }
    void Rule(int left, int right, int y) { painter_.drawLine(QPointF(X(left), Y(y)), QPointF(X(right), Y(y))); }

private:
    QPainter& painter_;
    double dpiX_, dpiY_;
};

}  // namespace

QPageLayout::Orientation PrintOrientation(const TIniReg& settings) {
    return settings.ReadBool(QStringLiteral("PrintLandscape"), true) ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void ApplyPrintMargins(QPrinter& printer, const TIniReg& settings) {
    printer.setPageMargins(QMarginsF(MarginSetting(settings, "LeftMargin"), MarginSetting(settings, "TopMargin"),
                                     MarginSetting(settings, "RightMargin"), MarginSetting(settings, "BottomMargin")),
                           QPageLayout::Inch);
}

int PrintReportGrid(QPrinter& printer, const QString& title, const std::vector<QStringList>& rows,
                    const std::vector<int>& screenWidths) {
    printer.setDocName(title);
    // The area inside the margins, so ApplyPrintMargins must come before this call to count.
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    const TReportPrintLayout layout =
        LayOutReportPrint(area.width(), area.height(), screenWidths, static_cast<int>(rows.size()));

    QPainter painter;
    if (!painter.begin(&printer)) {
        // The message names the file when printing into one, else the printer.
        const QString target = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        throw Error(QStringLiteral("Cannot print on %1").arg(target));
    }
    TSheet sheet(printer, painter);
    QPen rule(Qt::black);
    rule.setWidthF(sheet.Y(TReportPrintLayout::kRulePen));
    for (int page = 1; page <= layout.Pages; ++page) {
        // A new page only between pages, since one before the first would add a blank sheet.
        if (page > 1) printer.newPage();
        // The rule pen is set only around the rules, and the title and footer are written with a
        // plain black pen.
        painter.setPen(Qt::black);
        sheet.UseFont(TReportPrintLayout::kTitleFont);
        sheet.Centred(layout.CentreX(), TReportPrintLayout::kTitleTop, title);

        painter.setPen(rule);
        sheet.Rule(TReportPrintLayout::kLeft, layout.RuleRight(), TReportPrintLayout::kHeadRule);
        sheet.Rule(TReportPrintLayout::kLeft, layout.RuleRight(), layout.FootRule());

        painter.setPen(Qt::black);
        sheet.UseFont(TReportPrintLayout::kFooterFont);
        sheet.Centred(layout.CentreX(), layout.FooterTop(), layout.Footer(page));

        // Set last, so the cell font is in use for all the page's cells.
        sheet.UseFont(layout.CellFontHeight());
        for (const TPrintedCell& cell : PageCells(layout, rows, page)) sheet.Text(sheet.X(cell.X), cell.Top, cell.Text);
    }
    painter.end();
    return layout.Pages;
}

}  // namespace faldmark
