// The report grid of the airspace page: the airspace's report (its views,
// and its historical batches when shown) as the farmer reads it.
//
// Report coordinates, as the rest of the program counts them: row 0 the
// column headings (the grid's header, whose hints are the columns'
// descriptions), rows 1 ... 5 the views, rows 6 and below the batches;
// column 0 the row captions, then one column per report column, then an
// empty filler that takes the rest of the width.
//
// A view cell shows its value, a blank and the column's units; with model
// data shown, the value is coloured by where it stands against the model
// (yellow-green above, red below) and the model value follows in a smaller
// italic blue.  Batch rows are italic.  The selected row is white bold on
// the selection colour, the selected column bold.
#pragma once

#include <QTableWidget>

namespace faldmark {

class TAirspace;

class TReportGridView : public QTableWidget {
    Q_OBJECT
public:
    // The designed row height; a larger font gets room for its text.
    static constexpr int kRowHeight = 18;

    explicit TReportGridView(QWidget* parent = nullptr);

    // Shows the airspace's grid (TAirspace::Grid, filled by FillGrid) with
    // its figures and the batches' dates in the formats on screen
    // (ScreenFormats) and its column widths (ColWidths); a column the user
    // never sized is made wide enough for its texts.  The selected row and
    // column stay where they were when they still exist.  Null empties the
    // grid.
    void ShowReport(TAirspace* airspace);
    TAirspace* Airspace() const { return airspace_; }

    // Model values drawn beside the view cells; columns too narrow for them
    // grow.
    void SetShowModel(bool on);
    bool ShowModel() const { return showModel_; }

    // In report coordinates.
    int ReportRowCount() const { return rowCount() + 1; }
    int ReportColCount() const { return columnCount(); }
    // The text of a cell as the grid holds it (value and units together).
    QString Cell(int col, int row) const;
    // Selects a cell as a click does (GridSelectCell); the captions and the
    // filler column are refused (false).
    bool SelectCell(int col, int row);
    // The row of the selected cell (1 ... ), 0 when none.
    int SelectedRow() const;
    // The report column selected last (SelectedCol), 0 when none.
    int SelectedCol() const { return selectedCol_; }
    bool IsBatchRow(int row) const { return airspace_ && row > viewRows_; }
    int ViewRows() const { return viewRows_; }

    // When the user has sized a column since the last copy: copies the
    // widths into the airspace's ColWidths and returns true.  What is
    // copied is the user's widths and, for the other columns, the widths
    // they have without model values; the grid's own sizing alone copies
    // nothing.
    bool CopyColWidths();
    // The filler fills the width the columns leave; the grid is as high as
    // its rows, at most eight of them below the headings.
    void Fit();

signals:
    // A report cell was selected (GridSelectCell), by the user or SelectCell.
    void CellSelected(int col, int row);
    // A data row was double-clicked (GridDblClick).
    void RowDoubleClicked(int row);

private:
    friend class TReportCellPainter;
    void OnCurrentCellChanged(int row, int col, int previousRow, int previousCol);
    int ContentWidth(int col, bool withModel) const;
    // A header section sized by the user.
    void OnSectionResized(int col, int oldWidth, int width);
    // The grid sizes a column: not a width the user set.
    void SetColumnWidthQuietly(int col, int width);
    // Columns too narrow for a value and its model value grow to show both.
    void WidenForModel();

    TAirspace* airspace_ = nullptr;
    bool showModel_ = false;
    int selectedCol_ = 0;
    int viewRows_ = 0;
    bool filling_ = false;
    bool sizing_ = false;
    // Per column: its width without model values, the user's when sized by
    // the user; and whether the user sized one since the last copy.
    QList<int> baseWidths_;
    bool userSized_ = false;
    // Per column: the width of its widest value, after which a model value
    // is drawn.
    QList<int> widestValue_;
};

}  // namespace faldmark
