/*
 * Shows an airspace's report in a QTableWidget. ShowReport rebuilds every item from
 * TAirspace::Grid and stores, in private item roles, the text to draw and, for view cells, the
 * model value and its band. TReportCellPainter reads those roles to paint the captions, the data
 * cells and the filler. Column widths are tracked in baseWidths_ apart from the widths on screen.
 * Sizing done by the grid goes through SetColumnWidthQuietly, and rebuilding runs under filling_,
 * so only sizing by the user reaches baseWidths_ and CopyColWidths. Table rows are report rows
 * minus one, because report row 0 is the header.
 */
#include "shell/reportgrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "airspace/airspace.h"
#include "platform/formats.h"
#include "shell/gridcells.h"
#include "sites/site.h"

namespace faldmark {

namespace {

// What a cell draws, beside the grid's text (Qt::DisplayRole).
enum Role {
    // The roles start at Qt::UserRole so they cannot clash with Qt's own roles.
    kDrawnRole = Qt::UserRole,  // the text drawn: value, a blank, units
    kModelRole,                 // the model value, or empty
    kBandRole,                  // TModelBand of the value
};

// The model value: 6 pixels after the widest value of its column, 1 lower.
constexpr int kModelGap = 6;
const QColor kAboveModel(0x99, 0xDD, 0x00);  // yellow-green
const QColor kBelowModel(Qt::red);
const QColor kModelValue(Qt::blue);

// Makes the font one point smaller, or one pixel smaller when it is sized in pixels, and italic; a
// size of 1 or less is left as it is. Example: a 9 pt font gives 8 pt italic.
QFont ModelFont(const QFont& base) {
    QFont f = base;
    if (f.pointSizeF() > 1)
        f.setPointSizeF(f.pointSizeF() - 1);
    else if (f.pixelSize() > 1)
        f.setPixelSize(f.pixelSize() - 1);
    f.setItalic(true);
    return f;
}

}  // namespace

class TReportCellPainter : public QStyledItemDelegate {
public:
    explicit TReportCellPainter(TReportGridView* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int col = index.column();
        // The row is converted to a report row, which is what IsBatchRow expects.
        const int row = index.row() + 1;
        const QRect r = option.rect;
        // The captions and the filler cannot be selected, which must not
        // grey them: every cell takes the active colours.
        QPalette pal = option.palette;
        pal.setCurrentColorGroup(QPalette::Active);
        // Saving and restoring the painter keeps this cell's clip, pen and font from reaching the
        // next cell.
        p->save();
        p->setClipRect(r);
        if (col == 0) {
            // The row captions look like the headings.
            p->fillRect(r, pal.button());
            p->setPen(pal.buttonText().color());
            p->setFont(option.font);
            p->drawText(r.adjusted(kTextInset, kTextInset, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                        index.data(Qt::DisplayRole).toString());
        } else if (col == grid_->columnCount() - 1) {
            p->fillRect(r, pal.base());
        } else {
            const bool selected = option.state & QStyle::State_Selected;
            QFont font = option.font;
            // With SelectRows, every cell of the selected row is bold, as are all cells of the
            // last selected report column.
            font.setBold(selected || col == grid_->SelectedCol());
            font.setItalic(grid_->IsBatchRow(row));
            p->fillRect(r, selected ? pal.highlight() : pal.base());
            const QString model = grid_->ShowModel() ? index.data(kModelRole).toString() : QString();
            QColor colour = selected ? pal.highlightedText().color() : pal.text().color();
            // Band colours apply only to unselected cells; selected cells keep the highlighted
            // text colour on the highlight.
            if (!model.isEmpty() && !selected) {
                const auto band = static_cast<TModelBand>(index.data(kBandRole).toInt());
                if (band == TModelBand::Above) colour = kAboveModel;
                if (band == TModelBand::Below) colour = kBelowModel;
            }
            p->setFont(font);
            p->setPen(colour);
            p->drawText(r.adjusted(kTextInset, kTextInset, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                        index.data(kDrawnRole).toString());
            if (!model.isEmpty()) {
                // The model value starts at the same x in every row of the column: the inset plus
                // the widest bold value plus 6. Example: with a widest value of 40 px, it starts
                // 46 px past the inset and is drawn one pixel lower.
                const int x = kTextInset + grid_->widestValue_.value(col) + kModelGap;
                p->setFont(ModelFont(option.font));
                p->setPen(selected ? pal.highlightedText().color() : kModelValue);
                p->drawText(r.adjusted(x, kTextInset + 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                            model);
            }
        }
        p->restore();
    }

private:
    TReportGridView* grid_;
};

TReportGridView::TReportGridView(QWidget* parent) : QTableWidget(parent) {
    setObjectName(QStringLiteral("Grid"));
    setItemDelegate(new TReportCellPainter(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    // Example: a font 16 px high with an inset of i gives rows max(18, 16 + 2i) px high.
    verticalHeader()->setDefaultSectionSize(std::max(kRowHeight, fontMetrics().height() + 2 * kTextInset));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);
    connect(this, &QTableWidget::currentCellChanged, this, &TReportGridView::OnCurrentCellChanged);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        // Only data columns count, and the signal carries the report row, so table row 0 is
        // emitted as 1.
        if (col > 0 && col < columnCount() - 1) emit RowDoubleClicked(row + 1);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TReportGridView::OnSectionResized);
}

void TReportGridView::OnSectionResized(int col, int, int width) {
    // Only the user's own sizing counts: the grid's (texts, model values,
    // the filler) is never kept.
    if (filling_ || sizing_ || col < 0 || col >= columnCount() - 1 || col >= baseWidths_.size()) return;
    baseWidths_[col] = width;
    userSized_ = true;
}

// setColumnWidth sends sectionResized straight away, while sizing_ is still set. The earlier value
// of sizing_ is restored so that nested calls stay quiet.
void TReportGridView::SetColumnWidthQuietly(int col, int width) {
    const bool was = sizing_;
    sizing_ = true;
    setColumnWidth(col, width);
    sizing_ = was;
}

void TReportGridView::ShowReport(TAirspace* airspace) {
    // These are read before clear(), which drops the current cell.
    const int keepRow = SelectedRow();
    const int keepCol = selectedCol_;
    // While filling_ is set, OnCurrentCellChanged and OnSectionResized do nothing, so the rebuild
    // emits no CellSelected and leaves baseWidths_ alone.
    filling_ = true;
    airspace_ = airspace;
    clear();
    setRowCount(0);
    setColumnCount(0);
    widestValue_.clear();
    viewRows_ = 0;
    // An empty report leaves no selection; filling_ is reset on this early exit as well as at the
    // end.
    if (!airspace || airspace->Grid.Rows.empty()) {
        selectedCol_ = 0;
        filling_ = false;
        return;
    }
    const TReportGrid& grid = airspace->Grid;
    const QStringList& header = grid.Rows.front();
    const int cols = static_cast<int>(header.size());
    const int items = static_cast<int>(airspace->ReportItems.size());
    viewRows_ = grid.ViewRows;
    setColumnCount(cols);
    // The first grid row is the header, so the table has one row fewer.
    setRowCount(static_cast<int>(grid.Rows.size()) - 1);
    widestValue_.fill(0, cols);

    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    for (int c = 0; c < cols; ++c) {
        auto* heading = new QTableWidgetItem(header[c]);
        // Report columns 1 to items take their hint from ReportItems[c - 1]; the captions and the
        // filler have none.
        if (c >= 1 && c <= items) heading->setToolTip(airspace->ReportItems[static_cast<size_t>(c - 1)]->Description);
        setHorizontalHeaderItem(c, heading);
    }
    // The report holds its figures and dates as files have them; the grid
    // shows them in the user's formats.
    const TFormatSettings& fs = ScreenFormats();
    for (int r = 1; r < static_cast<int>(grid.Rows.size()); ++r) {
        const QStringList& texts = grid.Rows[static_cast<size_t>(r)];
        const TView* view = r <= viewRows_ ? &airspace->Views[static_cast<size_t>(r - 1)] : nullptr;
        // Example: with 5 view rows, r = 6 gives batch 0. This index is used only on rows that
        // have no view.
        const size_t batch = static_cast<size_t>(r - viewRows_ - 1);
        for (int c = 0; c < cols; ++c) {
            const bool data = c >= 1 && c <= items;
            QString text = data ? LocalNumbers(texts.value(c), fs) : texts.value(c);
            if (c == 0 && !view && batch < airspace->Batches.size())
                text = DateToStr(airspace->Batches[batch]->Start, fs);
            auto* item = new QTableWidgetItem(text);
            // Captions and the filler cannot be selected.
            item->setFlags(data ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
            QString drawn = text;
            if (data && view) {
                // View cells draw DrawnCell, while the item text keeps the grid's text for Cell.
                // Batch cells draw their grid text.
                drawn = LocalNumbers(airspace->DrawnCell(*view, c - 1), fs);
                if (view->HasModel) {
                    const QString model = LocalNumbers(view->ModelCells[TReportDI::kModelValue].value(c - 1), fs);
                    if (!model.isEmpty()) {
                        item->setData(kModelRole, model);
                        item->setData(kBandRole, static_cast<int>(airspace->ModelBand(*view, c - 1)));
                    }
                }
                // Values are measured in bold because selected cells are drawn bold, so the model
                // value never overlaps them.
                widestValue_[c] = std::max(widestValue_[c], boldMetrics.horizontalAdvance(drawn));
            }
            item->setData(kDrawnRole, drawn);
            setItem(r - 1, c, item);
        }
    }

    // Widths: the stored ones; a column never sized by the user fits its
    // texts (the designed default is narrower than today's fonts).  The
    // filler is sized by Fit.  These are the widths kept when the user
    // sizes a column; model values only widen what is shown.
    const bool stored = airspace->Site().UserIni->ValueExists(airspace->Name, QStringLiteral("GridCols"));
    baseWidths_.fill(0, cols);
    userSized_ = false;
    // The filler (c + 1 < cols) and columns from kMaxColumns on are skipped, so their base width
    // stays 0.
    for (int c = 0; c + 1 < cols && c < TAirspace::kMaxColumns; ++c) {
        int w = airspace->ColWidths[static_cast<size_t>(c)];
        if (!stored) w = std::max(w, ContentWidth(c, false));
        // Widths are at least 1 px.
        baseWidths_[c] = std::max(1, w);
        SetColumnWidthQuietly(c, baseWidths_[c]);
    }
    // The model widening comes after baseWidths_ is set, so baseWidths_ keeps the widths without
    // model values.
    if (showModel_) WidenForModel();

    // Example: if row 7 was selected and the new report has only 6 report rows, row 1 is selected.
    // Column 3 is kept when there are at least 3 items.
    const int row = keepRow >= 1 && keepRow < ReportRowCount() ? keepRow : 1;
    const int col = keepCol >= 1 && keepCol <= items ? keepCol : 1;
    if (items > 0 && rowCount() > 0) {
        selectedCol_ = col;
        // This runs while filling_ is still true, so restoring the selection emits no
        // CellSelected.
        setCurrentCell(row - 1, col);
    } else {
        selectedCol_ = 0;
    }
    filling_ = false;
}

// Returns the larger of the heading's width plus 4 insets and each cell's bold drawn text plus 3
// insets. With withModel set, a cell that has a model value needs the widest value, plus the gap,
// plus the model's width, plus the padding.
int TReportGridView::ContentWidth(int col, bool withModel) const {
    const int pad = 3 * kTextInset;
    int w = horizontalHeader()->fontMetrics().horizontalAdvance(horizontalHeaderItem(col)->text()) + 4 * kTextInset;
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics modelMetrics(ModelFont(font()));
    for (int r = 0; r < rowCount(); ++r) {
        const QTableWidgetItem* it = item(r, col);
        if (!it) continue;
        int cell = boldMetrics.horizontalAdvance(it->data(kDrawnRole).toString()) + pad;
        const QString model = it->data(kModelRole).toString();
        if (withModel && !model.isEmpty())
            cell = widestValue_.value(col) + kModelGap + modelMetrics.horizontalAdvance(model) + pad;
        w = std::max(w, cell);
    }
    return w;
}

void TReportGridView::SetShowModel(bool on) {
    if (showModel_ == on) return;
    showModel_ = on;
    if (on) {
        WidenForModel();
    } else {
        // Back to the widths without the model values.
        for (int c = 1; c + 1 < columnCount() && c < baseWidths_.size(); ++c)
            if (baseWidths_[c] > 0 && columnWidth(c) != baseWidths_[c]) SetColumnWidthQuietly(c, baseWidths_[c]);
    }
    // The painter reads ShowModel, so every cell is repainted.
    viewport()->update();
}

// Columns only grow here; the captions and the filler are skipped.
void TReportGridView::WidenForModel() {
    for (int c = 1; c + 1 < columnCount(); ++c) {
        const int w = ContentWidth(c, true);
        if (columnWidth(c) < w) SetColumnWidthQuietly(c, w);
    }
}

QString TReportGridView::Cell(int col, int row) const {
    // Report row 0 is the header item.
    if (row == 0) {
        const QTableWidgetItem* heading = horizontalHeaderItem(col);
        return heading ? heading->text() : QString();
    }
    const QTableWidgetItem* it = item(row - 1, col);
    return it ? it->text() : QString();
}

bool TReportGridView::SelectCell(int col, int row) {
    if (!airspace_ || row < 1 || row >= ReportRowCount() || col < 1 || col >= columnCount() - 1) return false;
    // Qt sends no currentCellChanged for a cell that is already current, so the handler is called
    // directly to emit CellSelected all the same.
    if (currentRow() == row - 1 && currentColumn() == col)
        OnCurrentCellChanged(row - 1, col, row - 1, col);
    else
        setCurrentCell(row - 1, col);
    return true;
}

int TReportGridView::SelectedRow() const { return currentRow() >= 0 ? currentRow() + 1 : 0; }

void TReportGridView::OnCurrentCellChanged(int row, int col, int previousRow, int previousCol) {
    // A row below 0 means the current cell was cleared.
    if (filling_ || row < 0) return;
    if (col < 1 || col >= columnCount() - 1) {
        // The captions and the filler are refused: the selection stays.
        if (previousRow >= 0 && previousCol >= 1 && previousCol < columnCount() - 1) {
            // The blocker stops setCurrentCell from re-entering this handler.
            QSignalBlocker quiet(this);
            setCurrentCell(previousRow, previousCol);
        }
        return;
    }
    selectedCol_ = col;
    emit CellSelected(col, row + 1);
    viewport()->update();
}

bool TReportGridView::CopyColWidths() {
    if (!airspace_ || !userSized_) return false;
    // Clearing the flag makes a second call return false until the user sizes another column.
    userSized_ = false;
    const int filler = columnCount() - 1;
    for (int c = 0; c < columnCount() && c < TAirspace::kMaxColumns; ++c) {
        // The filler follows the window's width.
        const int w = c < filler && c < baseWidths_.size() ? baseWidths_[c] : columnWidth(c);
        airspace_->ColWidths[static_cast<size_t>(c)] = w;
    }
    return true;
}

void TReportGridView::Fit() {
    const int filler = columnCount() - 1;
    if (filler >= 1) {
        // The filler takes the width the columns leave, or next to none
        // when they need more than there is.
        int used = 0;
        for (int c = 0; c < filler; ++c) used += columnWidth(c);
        // Example: with a 600 px viewport and columns using 450 px, the filler gets 150 px. If the
        // columns use 700 px, it gets 1 px.
        const int w = std::max(1, viewport()->width() - used);
        if (columnWidth(filler) != w) SetColumnWidthQuietly(filler, w);
    }
    constexpr int kMaxRowsShown = 8;
    // Example: with 12 rows, the height is the header, plus both frames, plus 8 row heights.
    int h = horizontalHeader()->height() + 2 * frameWidth() +
            std::min(rowCount(), kMaxRowsShown) * verticalHeader()->defaultSectionSize();
    // Room is added for the horizontal scroll bar whenever the columns can scroll.
    if (horizontalScrollBar()->maximum() > 0) h += horizontalScrollBar()->sizeHint().height();
    if (minimumHeight() != h || maximumHeight() != h) setFixedHeight(h);
}

}  // namespace faldmark
