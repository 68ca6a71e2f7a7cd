/*
 * Draws the program's icon with QPainter in the 64-unit coordinates of its SVG and gathers it into
 * one QIcon. AppIconPixmap paints one square pixmap at a given size, and AppIcon calls it once per
 * size so the platform can pick the nearest size instead of scaling a single image.
 */
#include "shell/appicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace faldmark {

QPixmap AppIconPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The SVG's 64 x 64 units.
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x6b, 0x3e));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    p.setBrush(QColor(0x4f, 0x8f, 0x3a));
    // A plain rectangle and a rounded one together form the lower band; its outer corners are
    // trimmed by the step below.
    p.drawRect(QRectF(2, 46, 60, 16));
    p.drawRoundedRect(QRectF(2, 52, 60, 10), 10, 10);
    // The green field's lower corners follow the rounded square.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    p.fillPath(clip, Qt::black);
    // Back to normal painting, or every later shape would cut the icon instead of drawing on it.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    QPolygonF house({{10, 30}, {32, 14}, {54, 30}, {54, 48}, {10, 48}});
    p.setPen(QPen(QColor(0x1d, 0x3d, 0x25), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xf4, 0xef, 0xe2));
    p.drawPolygon(house);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xa8, 0x32, 0x2a), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The roof runs from x 7 to 57, past the walls at 10 and 54, so it overhangs them.
    p.drawPolyline(QPolygonF({{7, 31}, {32, 12}, {57, 31}}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8a, 0x5a, 0x2b));
    p.drawRect(QRectF(27, 36, 10, 12));
    p.setPen(QPen(QColor(0xe0, 0x8a, 0x1e), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({{13, 42}, {19, 38}, {24, 40}, {30, 31}, {36, 34}, {42, 26}, {51, 29}}));
    return pixmap;
}

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(AppIconPixmap(size));
    return icon;
}

}  // namespace faldmark
