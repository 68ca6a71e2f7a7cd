// TSeriesPlottable: one chart series drawn straight from its points (one a
// grid row, NaN a gap) as a fast line, bars or points.  However many points
// the date axis shows, it draws at most a few shapes per pixel column: the
// first, lowest, highest and last value of a column for a line, one column
// of bar for a bar series, the distinct heights of a column for points.  So
// a 4,800-point series costs what its width in pixels costs, and a reload
// copies nothing.
#pragma once

#include <qcustomplot.h>

#include <vector>

#include "charts/seriesdef.h"

namespace faldmark {

class TSeriesPlottable : public QCPAbstractPlottable {
    Q_OBJECT
public:
    // `points` belong to the chart set and outlive the plottable.
    TSeriesPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, const std::vector<double>& points,
                     const TSeriesFormat& format);

    // The points it shows: every one for a line (a null breaks it), the
    // non-null ones for bars and points.
    int PlottedCount() const;

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    void DrawLine(QCPPainter* painter, int first, int last) const;
    void DrawBars(QCPPainter* painter, int first, int last) const;
    void DrawPoints(QCPPainter* painter, int first, int last) const;

    const std::vector<double>& points_;
    TSeriesFormat format_;
    QColor colour_;
};

}  // namespace faldmark
