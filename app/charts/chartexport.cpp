#include "charts/chartexport.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "charts/chartframe.h"

namespace faldmark {

namespace {

const QString kTitle = QStringLiteral("Faldmark Chart");

// A white page with a small border around the heading and charts.
void Draw(const TChartFrm& frame, QPainter& painter, const QRect& page) {
    painter.fillRect(page, Qt::white);
    frame.Render(painter, page.adjusted(10, 10, -10, -10));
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

QByteArray ChartSvg(const TChartFrm& frame, QSize size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setTitle(kTitle);
    svg.setResolution(kChartDpi);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter(&svg);
    Draw(frame, painter, QRect(QPoint(0, 0), size));
    painter.end();
    return bytes;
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
