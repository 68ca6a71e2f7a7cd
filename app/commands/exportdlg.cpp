/*
 * Builds the export dialog and turns what it shows into a TExportRequest for ExportData. Each show
 * from code refills the fields from the site folder and the log manager's time span, and lists
 * every series unticked; each hide from code empties that list. A series' row in the list is its
 * index in the request, so the rows follow the order Names() gives. The export runs on the calling
 * thread, under a wait cursor, with the status bar's progress bar repainted from the progress
 * callback.
 */
#include "commands/exportdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QShowEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <algorithm>
#include <cmath>

#include "commands/dialogwidth.h"
#include "commands/export.h"
#include "logmgr/logmgr.h"
#include "platform/error.h"
#include "platform/formats.h"
#include "platform/screen.h"

namespace faldmark {

namespace {

template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* Label(const QString& caption, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    // The buddy takes the focus when the caption's & shortcut is pressed.
    label->setBuddy(buddy);
    return label;
}

// A day as the date edits show it: the date format on screen.
void SetUpDateEdit(QDateEdit* edit) {
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(ScreenDateEditFormat());
    // Today only until the first show, which puts in the data's first and last day.
    edit->setDate(QDate::currentDate());
}

// The export makes its directory: until then a browser starts at the
// nearest folder on its way that exists.
QString NearestFolder(const QString& path) {
    if (path.trimmed().isEmpty()) return QDir::homePath();
    QFileInfo folder(QDir::cleanPath(path));
    // Climbs parent by parent until a folder exists or the root is reached, where a path is its
    // own parent: with only /data present, /data/Export/new gives /data.
    while (!folder.isDir() && folder.absolutePath() != folder.absoluteFilePath())
        folder = QFileInfo(folder.absolutePath());
    return folder.absoluteFilePath();
}

}  // namespace

TFrmExport::TFrmExport(TMyLogMgr& logMgr, const QString& siteFolder, QWidget* parent)
    : QDialog(parent), logMgr_(logMgr), siteFolder_(siteFolder) {
    setObjectName(QStringLiteral("FrmExport"));
    // The window system adds the program's name to the title.
    setWindowTitle(QStringLiteral("Export Data"));
    lbSeries = Named(new QListWidget(this), "lbSeries");
    buttSelectAll = Named(new QPushButton(QStringLiteral("Select &All"), this), "buttSelectAll");
    buttSelectNone = Named(new QPushButton(QStringLiteral("Select &None"), this), "buttSelectNone");
    buttExport = Named(new QPushButton(QStringLiteral("&Export"), this), "buttExport");
    buttExport->setDefault(true);
    buttDone = Named(new QPushButton(QStringLiteral("&Done"), this), "buttDone");
    dtpStart = Named(new QDateEdit(this), "dtpStart");
    dtpEnd = Named(new QDateEdit(this), "dtpEnd");
    SetUpDateEdit(dtpStart);
    SetUpDateEdit(dtpEnd);
    // 900 seconds, the same default as TExportRequest::Interval; the text is parsed only on
    // export, where a bad one shows ExportInterval's message.
    edIntv = Named(new QLineEdit(QStringLiteral("900"), this), "edIntv");
    edFile = Named(new QLineEdit(this), "edFile");
    edDir = Named(new QLineEdit(this), "edDir");
    buttDir = Named(new QPushButton(QStringLiteral("..."), this), "buttDir");
    buttDir->setToolTip(QStringLiteral("Choose the directory"));
    buttDir->setFixedWidth(buttDir->fontMetrics().horizontalAdvance(buttDir->text()) + 24);
    // Not an auto-default button, so Enter pressed while it has the focus still goes to Export.
    buttDir->setAutoDefault(false);
    cbxSiteField = Named(new QCheckBox(QStringLiteral("Add Site &Column"), this), "cbxSiteField");
    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    ProgressBar1 = Named(new QProgressBar(StatusBar1), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedWidth(50);  // the status bar's one panel
    StatusBar1->addWidget(ProgressBar1);

    auto* fields = new QGridLayout;
    fields->addWidget(Label(QStringLiteral("&Start date"), dtpStart, this), 0, 0);
    fields->addWidget(dtpStart, 0, 1);
    fields->addWidget(Label(QStringLiteral("End da&te"), dtpEnd, this), 1, 0);
    fields->addWidget(dtpEnd, 1, 1);
    fields->addWidget(Label(QStringLiteral("&Interval (seconds)"), edIntv, this), 2, 0);
    fields->addWidget(edIntv, 2, 1);
    fields->addWidget(Label(QStringLiteral("&File Name"), edFile, this), 3, 0);
    fields->addWidget(edFile, 3, 1);
    fields->addWidget(cbxSiteField, 4, 1);
    // The empty row takes the spare height, so the fields stay at the top.
    fields->setRowStretch(5, 1);
    // The directory across the whole dialog: a path is long.
    auto* directory = new QHBoxLayout;
    directory->addWidget(Label(QStringLiteral("Di&rectory"), edDir, this));
    directory->addWidget(edDir, 1);
    directory->addWidget(buttDir);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(buttSelectAll);
    ticks->addWidget(buttSelectNone);
    auto* list = new QVBoxLayout;
    list->addWidget(Label(QStringLiteral("Series"), lbSeries, this));
    list->addWidget(lbSeries, 1);
    list->addLayout(ticks);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(buttExport);
    buttons->addWidget(buttDone);
    auto* body = new QHBoxLayout;
    body->addLayout(list, 1);
    body->addLayout(fields, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(body, 1);
    all->addLayout(directory);
    all->addLayout(buttons);
    all->addWidget(StatusBar1);
    // At least 560 pixels wide, and wider when the caption needs more.
    resize(std::max(560, CaptionWidth(this)), 420);

    connect(buttSelectAll, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(buttSelectNone, &QPushButton::clicked, this, [this] { SelectAll(false); });
    connect(buttExport, &QPushButton::clicked, this, &TFrmExport::buttExportClick);
    connect(buttDir, &QPushButton::clicked, this, &TFrmExport::buttDirClick);
    connect(buttDone, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmExport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // shown again after being minimised
    // The export folder sits beside the site folders.
    const QDir site(siteFolder_);
    // The export folder is the site folder's sibling: /data/sites/North gives /data/sites/Export
    // and the file North.CSV.
    edDir->setText(QDir::cleanPath(site.absoluteFilePath(QStringLiteral(".."))) + QStringLiteral("/Export"));
    edFile->setText(site.dirName() + QStringLiteral(".CSV"));
    FitDirectory();
    // The log's first and last times, rounded to whole days, become the default range.
    dtpStart->setDate(ToQDate(std::round(logMgr_.StartTime())));
    dtpEnd->setDate(ToQDate(std::round(logMgr_.EndTime())));
    lbSeries->clear();
    for (const QString& name : logMgr_.Names()) {
        // Row i of this list is sent as series i, so the list must not be sorted or filtered.
        auto* item = new QListWidgetItem(name, lbSeries);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    cbxSiteField->setChecked(false);
}

void TFrmExport::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Emptied only on a hide from code; minimising keeps the ticks.
    if (!event->spontaneous()) lbSeries->clear();
}

void TFrmExport::SelectAll(bool ticked) {
    for (int i = 0; i < lbSeries->count(); ++i) lbSeries->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TFrmExport::FitDirectory() {
    // Wide enough for the whole path, as far as the screen allows.
    const int room = edDir->fontMetrics().horizontalAdvance(edDir->text() + QStringLiteral("MM"));
    const int missing = room - edDir->width();
    if (missing <= 0) return;
    int width = this->width() + missing;
    // Capped at nine tenths of the screen's available width: an edit 300 pixels wide that needs
    // 380 makes the dialog 80 pixels wider, unless that passes the cap.
    if (const QScreen* screen = this->screen()) width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    resize(width, height());
}

void TFrmExport::buttDirClick() {
    const QString chosen =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Export Directory"), NearestFolder(edDir->text()));
    // An empty result means the browser was cancelled; the field keeps its text.
    if (chosen.isEmpty()) return;
    edDir->setText(chosen);
    FitDirectory();
}

// Equal start and end days pass and export one whole day; only an end before the start is refused.
void TFrmExport::buttExportClick() {
    // As faldmark-cli refuses --to before --from: the rows would be none.
    if (dtpEnd->date() < dtpStart->date()) {
        Screen().ShowMessage(QStringLiteral("End lies before Start"), TScreen::MessageKind::Warning);
        dtpEnd->setFocus();
        return;
    }
    TExportRequest request;
    for (int i = 0; i < lbSeries->count(); ++i)
        if (lbSeries->item(i)->checkState() == Qt::Checked) request.Series.push_back(i);
    request.StartDate = ToDateTime(dtpStart->date());
    request.EndDate = ToDateTime(dtpEnd->date());
    request.Interval = edIntv->text();
    request.SiteColumn = cbxSiteField->isChecked();
    request.SiteName = QDir(siteFolder_).dirName();
    request.Directory = edDir->text();
    request.FileName = edFile->text();

    ProgressBar1->setValue(0);
    // The export runs here on the event thread and returns only when every row is written or an
    // error is thrown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The rows' dates and times as the user reads them.
        ExportData(logMgr_, request, ScreenFormats(), [this](int percent) {
            ProgressBar1->setValue(percent);
            // The event loop does not run during the export, so the bar is painted on the spot.
            ProgressBar1->repaint();
        });
    } catch (const std::exception& e) {
        // The cursor is restored before the message, so the warning does not appear under the wait
        // cursor; the message is the exception's own text.
        QApplication::restoreOverrideCursor();
        ProgressBar1->setValue(0);
        Screen().ShowMessage(QString::fromUtf8(e.what()), TScreen::MessageKind::Warning);
        return;
    }
    QApplication::restoreOverrideCursor();
    // Success shows no message; the dialog stays open for another export.
    ProgressBar1->setValue(0);
}

}  // namespace faldmark
