// The overview grid of the site tab: one row per airspace of the open site,
// one column per overview column (TOverview::Grid), each cell the house's
// figure for the period of the overview tab.
//
// Report coordinates: row 0 the column headings (the grid's header), rows
// 1 ... the airspaces; column 0 their names.  The data cells show how old
// the period's end is: today's figures bold, yesterday's plain, older ones
// grey; empty cells are pale yellow.
#pragma once

#include <QTableWidget>

namespace faldmark {

class TOverview;

class TOverviewGridView : public QTableWidget {
    Q_OBJECT
public:
    explicit TOverviewGridView(QWidget* parent = nullptr);

    // Shows the overview's grid, its figures in the formats on screen
    // (ScreenFormats), and sizes its columns to the grid's width.
    void ShowOverview(const TOverview& overview);
    // No rows, no columns.
    void Clear();
    // Whole days from the end of the shown period to now.
    int Age() const { return age_; }

    // In report coordinates.
    int ReportRowCount() const { return rowCount() + 1; }
    QString Cell(int col, int row) const;
    void SelectCell(int col, int row);
    // The row of the selected cell (1 ... ), 0 when none.
    int SelectedRow() const { return currentRow() >= 0 ? currentRow() + 1 : 0; }
    // The height that shows every row, frame and headings included.
    int RowsHeight() const;

signals:
    // An airspace's row was double-clicked (GrOverviewDblClick).
    void RowDoubleClicked(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Each column at least 4/6 of an even share of the width (at most the
    // designed 64 pixels), and every column half as wide again as its
    // widest text.
    void SizeColumns();

    int age_ = 0;
};

}  // namespace faldmark
