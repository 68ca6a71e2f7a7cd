#include "charts/chartexport.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <functional>
#include <vector>

#include "charts/chartframe.h"
#include "charts/chartplot.h"

namespace faldmark {

namespace {

const QString kTitle = QStringLiteral("Faldmark Chart");

// A small border around the heading and charts.
QRect Inside(const QRect& page) { return page.adjusted(10, 10, -10, -10); }

// A white page with the heading and charts.
void Draw(const TChartFrm& frame, QPainter& painter, const QRect& page) {
    painter.fillRect(page, Qt::white);
    frame.Render(painter, Inside(page));
}

}  // namespace

QImage ChartImage(const TChartFrm& frame, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(kChartDpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&image);
    Draw(frame, painter, image.rect());
    return image;
}

QByteArray ChartPng(const TChartFrm& frame, QSize size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ChartImage(frame, size).save(&buffer, "PNG");
    return bytes;
}

namespace {

// The SVG of one drawing of the frame at `size`.
QByteArray SvgOf(QSize size, const std::function<void(QPainter&)>& draw) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setTitle(kTitle);
    svg.setResolution(kChartDpi);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter(&svg);
    draw(painter);
    painter.end();
    return bytes;
}

// Where what a generated SVG draws begins: inside its root element, after
// the title and description.
qsizetype SvgBodyStart(const QByteArray& svg) {
    const qsizetype desc = svg.indexOf("</desc>");
    return desc >= 0 ? desc + 7 : svg.indexOf('>', svg.indexOf("<svg")) + 1;
}

QByteArray SvgBody(const QByteArray& svg) {
    const qsizetype from = SvgBodyStart(svg);
    const qsizetype to = svg.lastIndexOf("</svg>");
    return to > from ? svg.mid(from, to - from) : QByteArray();
}

}  // namespace

// Qt's SVG writer drops the painter's clipping, so the series of a chart
// with fixed or shifted scales would run over the next chart and the date
// axis.  Each chart's series are drawn apart and put into the drawing of
// the rest inside a clip path of that chart's plot area, as the picture and
// the PDF page clip them.
QByteArray ChartSvg(const TChartFrm& frame, QSize size) {
    const QRect page(QPoint(0, 0), size);
    std::vector<QRect> areas;
    QByteArray svg = SvgOf(size, [&](QPainter& painter) {
        painter.fillRect(page, Qt::white);
        areas = frame.Render(painter, Inside(page), TChartLayers::AllButSeries);
    });
    QByteArray clips = "<defs>\n";
    QByteArray series;
    for (size_t i = 0; i < areas.size(); ++i) {
        const QRect& a = areas[i];
        const QByteArray id = "plotarea" + QByteArray::number(static_cast<qulonglong>(i));
        clips += "<clipPath id=\"" + id + "\"><rect x=\"" + QByteArray::number(a.x()) + "\" y=\"" +
                 QByteArray::number(a.y()) + "\" width=\"" + QByteArray::number(a.width()) + "\" height=\"" +
                 QByteArray::number(a.height()) + "\"/></clipPath>\n";
        series += "<g clip-path=\"url(#" + id + ")\">" +
                  SvgBody(SvgOf(size, [&](QPainter& painter) {
                      frame.Render(painter, Inside(page), TChartLayers::Series, static_cast<int>(i));
                  })) +
                  "</g>\n";
    }
    clips += "</defs>\n";
    // Clip paths are full SVG, not the Tiny profile the writer announces.
    svg.replace(" version=\"1.2\" baseProfile=\"tiny\"", " version=\"1.1\"");
    const qsizetype start = SvgBodyStart(svg);
    const qsizetype end = svg.lastIndexOf("</svg>");
    if (end < start) return svg;
    return svg.left(start) + clips + svg.mid(start, end - start) + series + svg.mid(end);
}

QByteArray ChartPdf(const TChartFrm& frame, QSize size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(kTitle);
        pdf.setCreator(QStringLiteral("Faldmark"));
        pdf.setResolution(kChartDpi);
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(size) * 72.0 / kChartDpi, QPageSize::Point),
                                      QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&pdf);
        Draw(frame, painter, QRect(QPoint(0, 0), size));
    }
    return bytes;
}

}  // namespace faldmark
