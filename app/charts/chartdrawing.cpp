/*
 * Finds a chart group by name and draws it offscreen: a TChartFrm is sized, opened on the group
 * and range, shown and given a turn of the event loop, then exported in the chosen format before
 * its chart set is freed.
 */
#include "charts/chartdrawing.h"

#include <QApplication>

#include "airspace/airspace.h"
#include "charts/chartexport.h"
#include "charts/chartframe.h"

namespace faldmark {

QString FindChartGroup(const TAirspace& airspace, const QString& name) {
    for (const QString& group : airspace.ChartGroups)
        if (group.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return group;
    return QString();
}

std::optional<QByteArray> DrawChartGroup(TAirspace& airspace, const QString& group, const TChartRange& range,
                                         QSize size, TChartFormat format) {
    // The frame is laid out at the drawing's size, as in a window of it.
    TChartFrm frame;
    frame.resize(size);
    if (!frame.OpenGroup(airspace, group, range)) return std::nullopt;
    frame.show();
    // Lets the shown frame handle its pending show and resize events, and with them its layout,
    // before it is drawn.
    QApplication::processEvents();
    QByteArray bytes;
    switch (format) {
        case TChartFormat::Png: bytes = ChartPng(frame, size); break;
        case TChartFormat::Svg: bytes = ChartSvg(frame, size); break;
        case TChartFormat::Pdf: bytes = ChartPdf(frame, size); break;
    }
    frame.FreeChartSet();
    return bytes;
}

}  // namespace faldmark
