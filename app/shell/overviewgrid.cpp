/*
 * Shows a TOverview as a read-only table and paints each cell according to how old its figures
 * are. ShowOverview clears the table, stores the overview's Age, makes the grid's first row the
 * column headings and the remaining rows table rows, with figures converted to the screen formats,
 * and then sizes the columns. The cell painter reads Age() from the view each time it paints.
 * SizeColumns also uses age_, measuring with a bold font when the figures are drawn bold. Report
 * coordinates are turned into table rows by subtracting one.
 */
#include "shell/overviewgrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "airspace/overview.h"
#include "platform/formats.h"
#include "shell/gridcells.h"

namespace faldmark {

namespace {

// The designed default column width, the most an even share may claim.
constexpr int kDefaultColWidth = 64;
const QColor kEmptyCell(0xF2, 0xF0, 0xCD);  // pale yellow
const QColor kOldFigures(0x80, 0x80, 0x80);  // grey, still readable

}  // namespace

// Draws every cell itself instead of using the style's item painting.
class TOverviewCellPainter : public QStyledItemDelegate {
public:
    explicit TOverviewCellPainter(TOverviewGridView* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect r = option.rect;
        const QPalette& pal = option.palette;
        const QString text = index.data(Qt::DisplayRole).toString();
        const bool selected = option.state & QStyle::State_Selected;
        const int age = grid_->Age();
        QFont font = option.font;
        font.setBold(false);
        QColor colour = pal.windowText().color();
        QBrush background;
        Qt::Alignment align = Qt::AlignLeft;
        QRect textRect = r.adjusted(0, kTextInset, 0, 0);
        // Name cells in column 0 use the button colours and are drawn left-aligned, inset from the
        // left.
        if (index.column() == 0) {
            background = pal.button();
            colour = pal.buttonText().color();
            textRect.adjust(kTextInset, 0, 0, 0);
        } else if (text.isEmpty()) {
            background = kEmptyCell;
        } else {
            background = pal.base();
            align = Qt::AlignRight;
            textRect.adjust(0, 0, -kTextInset, 0);
            // Example: an age of 0 gives bold figures, an age of 1 plain ones, and an age of 3
            // plain grey ones.
            if (age <= 0) font.setBold(true);
            if (age > 1) colour = kOldFigures;
        }
        // The selection replaces the background and the colour but keeps the bold.
        if (selected) {
            background = pal.highlight();
            colour = pal.highlightedText().color();
        }
        // save() and restore() stop the clip, font and pen from carrying over to the next cell
        // drawn with the same painter.
        p->save();
        p->setClipRect(r);
        p->fillRect(r, background);
        p->setFont(font);
        p->setPen(colour);
        p->drawText(textRect, align | Qt::AlignTop | Qt::TextSingleLine, text);
        p->restore();
    }

private:
    TOverviewGridView* grid_;
};

TOverviewGridView::TOverviewGridView(QWidget* parent) : QTableWidget(parent) {
    setObjectName(QStringLiteral("GrOverview"));
    setItemDelegate(new TOverviewCellPainter(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus four insets; the painter uses one inset
    // above the text.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4 * kTextInset);
    horizontalHeader()->setHighlightSections(false);
    // A minimum of 1 lets SizeColumns set narrow widths without the header's default minimum
    // raising them.
    horizontalHeader()->setMinimumSectionSize(1);
    // One is added to the row to give report coordinates.
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { emit RowDoubleClicked(row + 1); });
}

void TOverviewGridView::Clear() {
    clear();
    setRowCount(0);
    setColumnCount(0);
    age_ = 0;
}

void TOverviewGridView::ShowOverview(const TOverview& overview) {
    Clear();
    age_ = overview.Age;
    const TReportGrid& grid = overview.Grid;
    // An empty grid leaves the table without columns; a grid holding only a header row gives
    // columns but no rows.
    if (grid.Rows.empty()) return;
    const QStringList& header = grid.Rows.front();
    const int cols = static_cast<int>(header.size());
    setColumnCount(cols);
    setRowCount(static_cast<int>(grid.Rows.size()) - 1);
    for (int c = 0; c < cols; ++c) setHorizontalHeaderItem(c, new QTableWidgetItem(header[c]));
    // The figures in the user's formats.
    const TFormatSettings& fs = ScreenFormats();
    for (int r = 1; r < static_cast<int>(grid.Rows.size()); ++r) {
        const QStringList& texts = grid.Rows[static_cast<size_t>(r)];
        for (int c = 0; c < cols; ++c) {
            // value() returns an empty string for a short row, so missing cells become empty, pale
            // yellow cells. Names are not converted.
            auto* item = new QTableWidgetItem(c == 0 ? texts.value(c) : LocalNumbers(texts.value(c), fs));
            // The names can be double-clicked but not selected.
            item->setFlags(c == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            setItem(r - 1, c, item);
        }
    }
    SizeColumns();
}

void TOverviewGridView::SizeColumns() {
    const int cols = columnCount();
    if (cols == 0) return;
    const int line = showGrid() ? 1 : 0;
    // Example: a 500-pixel viewport with 10 columns and grid lines shown gives 49; with 5 columns
    // it gives 99, which is capped to 64.
    const int base = std::min(viewport()->width() / cols - line, kDefaultColWidth);
    QFont cellFont = font();
    // Cells are measured in bold when the painter draws them bold, so the text fits.
    cellFont.setBold(age_ <= 0);
    const QFontMetrics cells(cellFont);
    const QFontMetrics names(font());
    const QFontMetrics headings(horizontalHeader()->font());
    for (int c = 0; c < cols; ++c) {
        // Example: with base 49, 4/6 of it is 32; if the widest text is 40 the column becomes 60.
        int w = std::max(base * 4 / 6, headings.horizontalAdvance(Cell(c, 0)));
        for (int r = 0; r < rowCount(); ++r)
            if (const QTableWidgetItem* it = item(r, c))
                w = std::max(w, (c == 0 ? names : cells).horizontalAdvance(it->text()));
        setColumnWidth(c, w * 6 / 4);
    }
}

void TOverviewGridView::resizeEvent(QResizeEvent* event) {
    // The even share depends on the viewport's width, so the columns are sized again after every
    // resize.
    QTableWidget::resizeEvent(event);
    SizeColumns();
}

QString TOverviewGridView::Cell(int col, int row) const {
    if (row == 0) {
        const QTableWidgetItem* heading = horizontalHeaderItem(col);
        return heading ? heading->text() : QString();
    }
    const QTableWidgetItem* it = item(row - 1, col);
    return it ? it->text() : QString();
}

void TOverviewGridView::SelectCell(int col, int row) {
    // Only figure cells are accepted: columns 1 and up, and rows 1 up to the last report row;
    // anything else is ignored.
    if (row >= 1 && row < ReportRowCount() && col >= 1 && col < columnCount()) setCurrentCell(row - 1, col);
}

int TOverviewGridView::RowsHeight() const {
    int h = horizontalHeader()->sizeHint().height() + 2 * frameWidth() + rowCount() * verticalHeader()->defaultSectionSize();
    // The scroll bar's height is added only when the table can scroll sideways.
    if (horizontalScrollBar()->maximum() > 0) h += horizontalScrollBar()->sizeHint().height();
    return h;
}

}  // namespace faldmark
