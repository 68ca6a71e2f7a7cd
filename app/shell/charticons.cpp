/*
 * Draws the chart bar's command pictures with QPainter and chooses, for each action name, between
 * the desktop theme's icon and that drawing. Drawings maps each known name to a lambda built from
 * the helpers Triangle, Arrow, Magnifier and ValueAxis. ThemeNames maps some of those names to
 * freedesktop icon names, and every one of them also has a drawing. OwnChartBarIcon renders a
 * drawing at four sizes, and ChartBarIcon hands it to the theme lookup as the fallback. Both
 * tables are function-local statics, built on first use and only read afterwards.
 */
#include "shell/charticons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <functional>

namespace faldmark {
namespace {

// Every drawing is made on a 24 x 24 grid and scaled to the pixmap.
using Drawing = std::function<void(QPainter&)>;

const QColor kInk(48, 48, 48);
const QColor kArrow(32, 96, 192);

// Worked example: Triangle(p, 3, -1) puts the tip at x 3 and the base at x 3 + 8 = 11, so
// FastBack's second triangle, tipped at 12, leaves a gap of one unit.
void Triangle(QPainter& p, double tipX, double direction) {
    // direction -1 points left, +1 right; 12 high, 8 deep, centred on y 12.
    p.setPen(Qt::NoPen);
    p.setBrush(kArrow);
    p.drawPolygon(QPolygonF({QPointF(tipX, 12), QPointF(tipX - 8 * direction, 5), QPointF(tipX - 8 * direction, 19)}));
}

void Arrow(QPainter& p, QPointF from, QPointF to) {
    p.setPen(QPen(kArrow, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // This is the unit direction of the shaft; the lower bound of 1e-9 keeps the division finite
    // when from equals to.
    const QPointF d = (to - from) / std::max(1e-9, std::hypot(to.x() - from.x(), to.y() - from.y()));
    // n is perpendicular to d and sets the width of the head.
    const QPointF n(-d.y(), d.x());
    p.setPen(Qt::NoPen);
    p.setBrush(kArrow);
    // The head's point lies 2 units beyond to, covering the shaft's round cap, and its base lies 5
    // back and reaches 5 to each side. For YUp, d is (0, -1), so the point is (14, 3) and the base
    // spans x 9 to 19 at y 10.
    p.drawPolygon(QPolygonF({to + d * 2, to - d * 5 + n * 5, to - d * 5 - n * 5}));
}

// A magnifier with + or - in its lens and a double arrow along the axis it
// zooms: along the bottom for the date axis, up the right side for values.
void Magnifier(QPainter& p, bool in, bool dateAxis) {
    p.setBrush(Qt::white);
    p.setPen(QPen(kInk, 2));
    p.drawEllipse(QPointF(9, 9), 6, 6);
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13.5, 13.5), QPointF(17, 17));
    p.setPen(QPen(kArrow, 2));
    // The minus sign is drawn for both zooms; zooming in adds the vertical stroke that makes it a
    // plus.
    p.drawLine(QPointF(6, 9), QPointF(12, 9));
    if (in) p.drawLine(QPointF(9, 6), QPointF(9, 12));
    p.setPen(QPen(kInk, 1.5));
    // Each double arrow is a shaft plus two short strokes at each end.
    if (dateAxis) {
        p.drawLine(QPointF(3, 21.5), QPointF(15, 21.5));
        p.drawLine(QPointF(3, 21.5), QPointF(5.5, 19.5));
        p.drawLine(QPointF(3, 21.5), QPointF(5.5, 23.5));
        p.drawLine(QPointF(15, 21.5), QPointF(12.5, 19.5));
        p.drawLine(QPointF(15, 21.5), QPointF(12.5, 23.5));
    } else {
        p.drawLine(QPointF(21.5, 3), QPointF(21.5, 15));
        p.drawLine(QPointF(21.5, 3), QPointF(19.5, 5.5));
        p.drawLine(QPointF(21.5, 3), QPointF(23.5, 5.5));
        p.drawLine(QPointF(21.5, 15), QPointF(19.5, 12.5));
        p.drawLine(QPointF(21.5, 15), QPointF(23.5, 12.5));
    }
}

// A value axis with ticks and a short curve beside it.
void ValueAxis(QPainter& p, bool right) {
    const double x = right ? 19 : 5;
    p.setPen(QPen(kInk, 2));
    p.drawLine(QPointF(x, 3), QPointF(x, 21));
    // The ticks point away from the plot: left of a left axis and right of a right axis.
    for (double y : {5.0, 10.0, 15.0, 20.0}) p.drawLine(QPointF(x - (right ? 0 : 3), y), QPointF(x + (right ? 3 : 0), y));
    QPainterPath curve;
    // The curve stays on the plot side of the axis, from 8 to 21 beside a left axis at x 5 and
    // from 3 to 16 beside a right axis at x 19.
    const double from = right ? 3 : 8, to = right ? 16 : 21;
    curve.moveTo(from, 17);
    curve.cubicTo(from + 4, 4, to - 5, 20, to, 7);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kArrow, 2));
    p.drawPath(curve);
}

// The keys are the chart bar's action names; a name that is missing here gets no picture at all.
const QHash<QString, Drawing>& Drawings() {
    static const QHash<QString, Drawing> drawings{
        {QStringLiteral("FastBack"), [](QPainter& p) {
             Triangle(p, 3, -1);
             Triangle(p, 12, -1);
         }},
        {QStringLiteral("SlowBack"), [](QPainter& p) { Triangle(p, 8, -1); }},
        {QStringLiteral("SlowFwd"), [](QPainter& p) { Triangle(p, 16, 1); }},
        {QStringLiteral("FastFwd"), [](QPainter& p) {
             Triangle(p, 12, 1);
             Triangle(p, 21, 1);
         }},
        {QStringLiteral("XZoomIn"), [](QPainter& p) { Magnifier(p, true, true); }},
        {QStringLiteral("XZoomOut"), [](QPainter& p) { Magnifier(p, false, true); }},
        {QStringLiteral("YZoomIn"), [](QPainter& p) { Magnifier(p, true, false); }},
        {QStringLiteral("YZoomOut"), [](QPainter& p) { Magnifier(p, false, false); }},
        {QStringLiteral("YUp"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 2));
             p.drawLine(QPointF(5, 3), QPointF(5, 21));
             Arrow(p, QPointF(14, 21), QPointF(14, 5));
         }},
        {QStringLiteral("YDown"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 2));
             p.drawLine(QPointF(5, 3), QPointF(5, 21));
             Arrow(p, QPointF(14, 3), QPointF(14, 19));
         }},
        {QStringLiteral("ToSingle"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(3, 3, 18, 18));
             p.fillRect(QRectF(4, 4, 16, 5), kArrow);
             p.drawLine(QPointF(3, 9), QPointF(21, 9));
             p.drawLine(QPointF(3, 15), QPointF(21, 15));
         }},
        {QStringLiteral("CopyChart"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(3, 3, 12, 14));
             p.drawRect(QRectF(9, 7, 12, 14));
             p.setPen(QPen(kArrow, 1.8));
             p.drawPolyline(QPolygonF({QPointF(11, 18), QPointF(14, 13), QPointF(16, 15), QPointF(19, 10)}));
         }},
        {QStringLiteral("PrintChart"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(7, 3, 10, 7));
             p.setBrush(QColor(200, 200, 200));
             p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
             p.setBrush(Qt::white);
             p.drawRect(QRectF(7, 14, 10, 7));
             p.setPen(QPen(kArrow, 1.5));
             p.drawLine(QPointF(9, 17), QPointF(15, 17));
         }},
        {QStringLiteral("LAxisBtn"), [](QPainter& p) { ValueAxis(p, false); }},
        {QStringLiteral("RAxisBtn"), [](QPainter& p) { ValueAxis(p, true); }},
        {QStringLiteral("ToRptBtn1"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(3, 4, 18, 16));
             p.fillRect(QRectF(4, 5, 16, 3.5), kArrow);
             for (double y : {8.5, 12.5, 16.5}) p.drawLine(QPointF(3, y), QPointF(21, y));
             p.drawLine(QPointF(9, 4), QPointF(9, 20));
         }},
    };
    return drawings;
}

// Names of the freedesktop icon theme for the commands that have one.
const QHash<QString, QString>& ThemeNames() {
    static const QHash<QString, QString> names{
        {QStringLiteral("FastBack"), QStringLiteral("media-seek-backward")},
        {QStringLiteral("SlowBack"), QStringLiteral("go-previous")},
        {QStringLiteral("SlowFwd"), QStringLiteral("go-next")},
        {QStringLiteral("FastFwd"), QStringLiteral("media-seek-forward")},
        {QStringLiteral("YUp"), QStringLiteral("go-up")},
        {QStringLiteral("YDown"), QStringLiteral("go-down")},
        {QStringLiteral("CopyChart"), QStringLiteral("edit-copy")},
        {QStringLiteral("PrintChart"), QStringLiteral("document-print")},
        {QStringLiteral("ToRptBtn1"), QStringLiteral("x-office-spreadsheet")},
    };
    return names;
}

}  // namespace

QIcon OwnChartBarIcon(const QString& actionName) {
    // An unknown name gives a null icon, not an empty pixmap set.
    const auto it = Drawings().find(actionName);
    if (it == Drawings().end()) return QIcon();
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Worked example: at 16 pixels the scale is 16 / 24, about 0.67, so the 24-unit grid fills
        // the pixmap exactly.
        painter.scale(size / 24.0, size / 24.0);
        (*it)(painter);
        // The painter is ended before the pixmap is added, so the pixmap is no longer being
        // painted on when the icon takes it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon ChartBarIcon(const QString& actionName) {
    const QIcon own = OwnChartBarIcon(actionName);
    // The zooms of a single axis have no theme picture that tells the axes apart.
    const QString theme = ThemeNames().value(actionName);
    // fromTheme returns own when the theme lacks the name. A name with no theme entry gets own
    // directly, which is null for unknown names.
    return theme.isEmpty() ? own : QIcon::fromTheme(theme, own);
}

}  // namespace faldmark
