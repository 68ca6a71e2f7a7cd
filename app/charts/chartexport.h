// The shown charts of a chart frame as files and clipboard data: a bitmap,
// SVG and a PDF page, each with the printed heading, the charts and their
// legends, drawn as the frame lays them out.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace faldmark {

class TChartFrm;

// Every drawing of charts is laid out in the screen's pixels: fonts keep the
// size they have in the window against the charts' lines.
inline constexpr int kChartDpi = 96;

QImage ChartImage(const TChartFrm& frame, QSize size);
QByteArray ChartPng(const TChartFrm& frame, QSize size);
QByteArray ChartSvg(const TChartFrm& frame, QSize size);
// One page of `size` pixels at kChartDpi.
QByteArray ChartPdf(const TChartFrm& frame, QSize size);

}  // namespace faldmark
