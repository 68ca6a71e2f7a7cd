/*
 * Builds the four-page preferences dialog and moves a TPreferenceValues in and out of its widgets.
 * Load fills every widget and opens on the General page, and Values reads them all back into a new
 * TPreferenceValues. accept lets the dialog close only when GmtOffsetToStore accepts the typed
 * values. QFileSystemModel fills the General page's folder tree lazily, so the jump to the main
 * logging directory that ShowFolderInTree starts is finished from directoryLoaded. UpdateEnabling
 * ties fields to their check boxes; it runs from the toggles and at the end of Load.
 */
#include "shell/prefsdlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "download/downloadhosts.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/helpers.h"

namespace faldmark {

namespace {

// Sets the object name and hands back the same widget, so a widget can be created, named and
// stored in one expression.
template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// Gives the folder a file dialog should open in. A folder path is used as it is, while a file or
// missing path gives its parent: a file "/opt/tools/editor" gives "/opt/tools".
QString FolderOf(const QString& path) {
    const QString p = ToSlashes(path);
    const QFileInfo info(p);
    return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

}  // namespace

// Help context for F1 by page: General and Charts have their own, while Download and Misc share
// kHelpContext with the Help button.
int TPrefsDlg::HelpContextOf(int page) {
    switch (page) {
        case General: return 17;
        case Charts: return 18;
        default: return kHelpContext;
    }
}

TPrefsDlg::TPrefsDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TPrefsDlg"));
    setWindowTitle(QStringLiteral("Preferences"));
    auto* layout = new QVBoxLayout(this);
    // ShowPage and HelpContextOf treat the tab index as a Page, so the tabs must be added in the
    // order of that enum.
    pages_ = Named(new QTabWidget(this), "PageControl1");
    pages_->addTab(BuildGeneral(), QStringLiteral("General"));
    pages_->addTab(BuildCharts(), QStringLiteral("Charts"));
    pages_->addTab(BuildDownload(), QStringLiteral("Download"));
    pages_->addTab(BuildMisc(), QStringLiteral("Misc"));
    layout->addWidget(pages_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = Named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), "OKBtn");
    ok->setDefault(true);
    Named(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), "CancelBtn");
    QPushButton* help = Named(buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole), "HelpBtn");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The Help button always asks for kHelpContext, whatever page is showing; only F1 asks per
    // page.
    connect(help, &QPushButton::clicked, this, [this] { emit HelpRequested(kHelpContext); });
    layout->addWidget(buttons);
    resize(560, 480);
}

QWidget* TPrefsDlg::BuildGeneral() {
    auto* page = Named(new QWidget, "TabGeneral");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Main Logging Directory"), page));
    edMLD_ = Named(new QLineEdit(page), "edMLD");
    layout->addWidget(edMLD_);
    folders_ = new QFileSystemModel(this);
    // Only folders are listed, starting from the file system root.
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders_->setRootPath(QDir::rootPath());
    stvMLD_ = Named(new QTreeView(page), "stvMLD");
    stvMLD_->setModel(folders_);
    // Hides every model column after the name, so the tree shows folder names alone.
    for (int column = 1; column < folders_->columnCount(); ++column) stvMLD_->hideColumn(column);
    stvMLD_->setHeaderHidden(true);
    stvMLD_->setRootIndex(folders_->index(QDir::rootPath()));
    layout->addWidget(stvMLD_, 1);
    // A click clears the pending jump target, so a folder loaded later does not move the selection
    // off the user's choice. It then puts the path, with a trailing slash, in the field.
    connect(stvMLD_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        treeTarget_.clear();
        edMLD_->setText(WithSlash(folders_->filePath(index)));
    });
    // The tree reads folders as they are opened: the jump to the main
    // logging directory is finished once the folders on its way are read.
    connect(folders_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        // The appended slash makes the test match whole folder names. For target "/data/logs",
        // loading "/data" matches because "/data/logs/" starts with "/data/", while loading "/dat"
        // does not match.
        if (!treeTarget_.isEmpty() && (treeTarget_ + u'/').startsWith(WithSlash(loaded))) {
            const QModelIndex index = folders_->index(treeTarget_);
            // Not every folder on the way has been read yet; a later load tries again.
            if (!index.isValid()) return;
            stvMLD_->setCurrentIndex(index);
            stvMLD_->scrollTo(index, QAbstractItemView::PositionAtCenter);
        }
    });
    return page;
}

QWidget* TPrefsDlg::BuildCharts() {
    auto* page = Named(new QWidget, "TabCharts");
    auto* layout = new QVBoxLayout(page);

    auto* time = new QGroupBox(QStringLiteral("Time"), page);
    auto* timeRow = new QHBoxLayout(time);
    cbUseLogTime_ = Named(new QCheckBox(QStringLiteral("Use Logger Time"), time), "cbUseLogTime");
    timeRow->addWidget(cbUseLogTime_);
    timeRow->addSpacing(24);
    timeRow->addWidget(new QLabel(kGmtOffsetField, time));
    edGMTOffset_ = Named(new QLineEdit(time), "edGMTOffset");
    edGMTOffset_->setMaximumWidth(60);
    // The dialog's eventFilter checks the offset each time this field loses focus.
    edGMTOffset_->installEventFilter(this);
    timeRow->addWidget(edGMTOffset_);
    timeRow->addWidget(new QLabel(QStringLiteral("hrs"), time));
    timeRow->addStretch(1);
    layout->addWidget(time);
    // clicked comes only from the user, so setChecked in Load does not mark a change; toggled also
    // follows setChecked and keeps the offset field's enabling current.
    connect(cbUseLogTime_, &QCheckBox::clicked, this, [this] { logTimeChanged_ = true; });
    connect(cbUseLogTime_, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });

    cbCrossHair_ = Named(new QCheckBox(QStringLiteral("Show Cross Hairs"), page), "cbCrossHair");
    layout->addWidget(cbCrossHair_);

    auto* orient = Named(new QGroupBox(QStringLiteral("Printer Orientation "), page), "rgPrintOrient");
    auto* orientRow = new QHBoxLayout(orient);
    rbLandscape_ = Named(new QRadioButton(QStringLiteral("Landscape"), orient), "rbLandscape");
    rbPortrait_ = Named(new QRadioButton(QStringLiteral("Portrait"), orient), "rbPortrait");
    orientRow->addWidget(rbLandscape_);
    orientRow->addWidget(rbPortrait_);
    orientRow->addStretch(1);
    layout->addWidget(orient);

    auto* margins = new QGroupBox(QStringLiteral("Print Margins"), page);
    auto* grid = new QGridLayout(margins);
    const struct {
        const char* caption;
        const char* name;
        // Each entry names the member that receives its edit, so one loop builds all four margin
        // rows.
        QLineEdit** edit;
    } fields[] = {{"Left", "edLeftMargin", &edLeftMargin_},
                  {"Top", "edTopMargin", &edTopMargin_},
                  {"Right", "edRightMargin", &edRightMargin_},
                  {"Bottom", "edBottomMargin", &edBottomMargin_}};
    int row = 0;
    for (const auto& f : fields) {
        grid->addWidget(new QLabel(QLatin1String(f.caption), margins), row, 0);
        *f.edit = Named(new QLineEdit(margins), f.name);
        (*f.edit)->setMaximumWidth(80);
        grid->addWidget(*f.edit, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("Inches"), margins), row, 2);
        ++row;
    }
    // The empty fourth column takes the spare width, so the fields stay narrow.
    grid->setColumnStretch(3, 1);
    layout->addWidget(margins);
    layout->addStretch(1);
    return page;
}

QWidget* TPrefsDlg::BuildDownload() {
    auto* page = Named(new QWidget, "TabDownload");
    auto* layout = new QVBoxLayout(page);

    auto* connection = new QGroupBox(QStringLiteral("Connection"), page);
    auto* connRow = new QHBoxLayout(connection);
    cbUseRAS_ = Named(new QCheckBox(QStringLiteral("Use Connection"), connection), "cbUseRAS");
    connectionCombo_ = Named(new QComboBox(connection), "ConnectionCombo");
    connectionCombo_->setMinimumWidth(200);
    connRow->addWidget(cbUseRAS_);
    connRow->addWidget(connectionCombo_, 1);
    layout->addWidget(connection);
    connect(cbUseRAS_, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });

    auto* http = new QGroupBox(QStringLiteral("HTTP Settings"), page);
    auto* httpRow = new QHBoxLayout(http);
    httpRow->addWidget(new QLabel(QStringLiteral("Timeout (secs)"), http));
    udFTPTimeout_ = Named(new QSpinBox(http), "udFTPTimeout");
    // The ranges come from TPreferenceLimits: timeout 0 to 300 seconds in steps of 5, and retries
    // 0 to 20.
    udFTPTimeout_->setRange(0, TPreferenceLimits::kTimeoutMax);
    udFTPTimeout_->setSingleStep(TPreferenceLimits::kTimeoutStep);
    httpRow->addWidget(udFTPTimeout_);
    httpRow->addSpacing(24);
    httpRow->addWidget(new QLabel(QStringLiteral("Retries"), http));
    udGetRetries_ = Named(new QSpinBox(http), "udGetRetries");
    udGetRetries_->setRange(0, TPreferenceLimits::kRetriesMax);
    httpRow->addWidget(udGetRetries_);
    httpRow->addStretch(1);
    // The numbers change by the arrows only.
    for (QSpinBox* box : {udFTPTimeout_, udGetRetries_})
        if (auto* edit = box->findChild<QLineEdit*>()) edit->setReadOnly(true);
    layout->addWidget(http);

    auto* proxy = new QGroupBox(QStringLiteral("Proxy Settings"), page);
    auto* proxyGrid = new QGridLayout(proxy);
    edProxyServer_ = Named(new QLineEdit(proxy), "edProxyServer");
    edProxyPort_ = Named(new QLineEdit(proxy), "edProxyPort");
    edProxyPort_->setMaxLength(TPreferenceLimits::kPortDigits);
    // Accepts at most six digits, or none at all; SavePreferences does not store an empty port.
    edProxyPort_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), proxy));
    edProxyPort_->setMaximumWidth(80);
    cbxProxyAuth_ = Named(new QCheckBox(QStringLiteral("Use Proxy Authorisation"), proxy), "cbxProxyAuth");
    edProxyUser_ = Named(new QLineEdit(proxy), "edProxyUser");
    edProxyPwd_ = Named(new QLineEdit(proxy), "edProxyPwd");
    edProxyPwd_->setEchoMode(QLineEdit::Password);
    proxyGrid->addWidget(new QLabel(QStringLiteral("Server"), proxy), 0, 0);
    proxyGrid->addWidget(edProxyServer_, 0, 1);
    proxyGrid->addWidget(new QLabel(QStringLiteral("Port"), proxy), 0, 2);
    proxyGrid->addWidget(edProxyPort_, 0, 3);
    proxyGrid->addWidget(cbxProxyAuth_, 1, 0, 1, 4);
    proxyGrid->addWidget(new QLabel(QStringLiteral("User"), proxy), 2, 0);
    proxyGrid->addWidget(edProxyUser_, 2, 1);
    proxyGrid->addWidget(new QLabel(QStringLiteral("Pwd"), proxy), 2, 2);
    proxyGrid->addWidget(edProxyPwd_, 2, 3);
    proxyGrid->setColumnStretch(1, 1);
    layout->addWidget(proxy);
    connect(cbxProxyAuth_, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });

    // Where the download finds the maker's servers; empty fields use the
    // built-in ones, shown greyed.
    auto* servers = new QGroupBox(QStringLiteral("Faldmark Servers"), page);
    auto* form = new QFormLayout(servers);
    edIndexServers_ = Named(new QLineEdit(servers), "edIndexServers");
    edIndexServers_->setPlaceholderText(DefaultIndexServers());
    edIndexServers_->setToolTip(QStringLiteral("Up to five servers, separated by commas (host or host:port)"));
    edMainHost_ = Named(new QLineEdit(servers), "edMainHost");
    edMainHost_->setPlaceholderText(DefaultMainHost());
    edReportURL_ = Named(new QLineEdit(servers), "edReportURL");
    edReportURL_->setPlaceholderText(DefaultReportUrl());
    form->addRow(QStringLiteral("Index Servers"), edIndexServers_);
    form->addRow(QStringLiteral("Main Host"), edMainHost_);
    form->addRow(QStringLiteral("Report Address"), edReportURL_);
    layout->addWidget(servers);
    layout->addStretch(1);
    return page;
}

QWidget* TPrefsDlg::BuildMisc() {
    auto* page = Named(new QWidget, "TabMisc");
    auto* layout = new QVBoxLayout(page);
    cbISO_ = Named(new QCheckBox(QStringLiteral("Use ISO Formatting"), page), "cbISO");
    layout->addWidget(cbISO_);

    auto* style = Named(new QGroupBox(QStringLiteral("Menu Style"), page), "rgMenuStyle");
    auto* styleRow = new QHBoxLayout(style);
    // Button ids 0, 1 and 2 follow the captions' order and are the stored MenuStyle values that
    // Load and Values use.
    rgMenuStyle_ = new QButtonGroup(this);
    int id = 0;
    for (const char* caption : {"Enhanced", "Flat", "Standard"}) {
        auto* b = new QRadioButton(QLatin1String(caption), style);
        rgMenuStyle_->addButton(b, id++);
        styleRow->addWidget(b);
    }
    styleRow->addStretch(1);
    layout->addWidget(style);

    auto* programs = new QGroupBox(QStringLiteral("Programs"), page);
    auto* grid = new QGridLayout(programs);
    const struct {
        const char* caption;
        const char* name;
        const char* button;
        QLineEdit** edit;
    } fields[] = {{"Wendal Executable", "edWendal", "WendalBtn", &edWendal_},
                  {"CSV Editor", "edCsvEditor", "CsvEditorBtn", &edCsvEditor_}};
    int row = 0;
    for (const auto& f : fields) {
        // Each program takes two rows: its caption across both columns, then the path field with
        // its browse button.
        grid->addWidget(new QLabel(QLatin1String(f.caption), programs), row, 0, 1, 2);
        *f.edit = Named(new QLineEdit(programs), f.name);
        auto* browse = Named(new QPushButton(QStringLiteral("..."), programs), f.button);
        browse->setFixedWidth(32);
        grid->addWidget(*f.edit, row + 1, 0);
        grid->addWidget(browse, row + 1, 1);
        // The lambda captures the edit pointer and a copy of the caption because f belongs to the
        // local table, which is gone once the page is built.
        QLineEdit* edit = *f.edit;
        const QString caption = QLatin1String(f.caption);
        connect(browse, &QPushButton::clicked, this, [this, edit, caption] { ChooseProgram(edit, caption); });
        row += 2;
    }
    layout->addWidget(programs);
    layout->addStretch(1);
    return page;
}

void TPrefsDlg::ChooseProgram(QLineEdit* edit, const QString& title) {
    // Programs here have no extension; Windows programs run under an
    // emulator keep theirs.
    const QString file = QFileDialog::getOpenFileName(this, title, FolderOf(edit->text()),
                                                      QStringLiteral("Programs (*);;Executable files (*.exe *.EXE)"));
    // An empty result means the file dialog was cancelled, and the field keeps its text.
    if (!file.isEmpty()) edit->setText(file);
}

void TPrefsDlg::ShowFolderInTree(const QString& folder) {
    // cleanPath drops a trailing slash, so "/data/logs/" becomes "/data/logs"; the directoryLoaded
    // handler needs this because it adds one slash itself. The target is kept so that handler can
    // finish the jump.
    treeTarget_ = QDir::cleanPath(ToSlashes(folder));
    const QModelIndex index = folders_->index(treeTarget_);
    if (!index.isValid()) return;  // a folder the tree cannot show
    stvMLD_->setCurrentIndex(index);
    stvMLD_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TPrefsDlg::UpdateEnabling() {
    // The offset field is editable only when logger time is off. The connection check box is
    // enabled only when the phone book has entries, and the combo only when that box is both
    // enabled and checked; user name and password follow proxy authorisation.
    edGMTOffset_->setEnabled(!cbUseLogTime_->isChecked());
    cbUseRAS_->setEnabled(connectionCombo_->count() > 0);
    connectionCombo_->setEnabled(cbUseRAS_->isEnabled() && cbUseRAS_->isChecked());
    edProxyUser_->setEnabled(cbxProxyAuth_->isChecked());
    edProxyPwd_->setEnabled(cbxProxyAuth_->isChecked());
}

void TPrefsDlg::Load(const TPreferenceValues& v) {
    edMLD_->setText(v.MainLogDir);
    ShowFolderInTree(v.MainLogDir);
    // Reset before the check box is set, so a freshly loaded dialog reports no log-time change;
    // setChecked does not emit clicked.
    logTimeChanged_ = false;

    cbUseLogTime_->setChecked(v.UseLogTime);
    edGMTOffset_->setText(v.GMTOffset);
    cbCrossHair_->setChecked(v.CrossHairOn);
    (v.PrintLandscape ? rbLandscape_ : rbPortrait_)->setChecked(true);
    edLeftMargin_->setText(v.LeftMargin);
    edTopMargin_->setText(v.TopMargin);
    edRightMargin_->setText(v.RightMargin);
    edBottomMargin_->setText(v.BottomMargin);
    cbUseRAS_->setChecked(v.UseRAS);
    // A MenuStyle with no button, outside 0 to 2, leaves the group as it was.
    if (QAbstractButton* b = rgMenuStyle_->button(v.MenuStyle)) b->setChecked(true);
    edWendal_->setText(v.WendalExe);
    edCsvEditor_->setText(v.CsvEditor);

    connectionCombo_->clear();
    connectionCombo_->addItems(v.RasEntries);
    // indexOf gives -1 when the stored service is not in the phone book, which leaves the combo
    // without a selection; Values then returns an empty RasService.
    connectionCombo_->setCurrentIndex(static_cast<int>(v.RasEntries.indexOf(v.RasService)));

    udFTPTimeout_->setValue(v.HTTPTimeOut);
    udGetRetries_->setValue(v.HTTPGetRetries);
    edProxyServer_->setText(v.ProxyServer);
    edProxyPort_->setText(v.ProxyPort);
    cbxProxyAuth_->setChecked(v.ProxyAuth);
    edProxyUser_->setText(v.ProxyUser);
    edProxyPwd_->setText(v.ProxyPwd);
    edIndexServers_->setText(v.IndexServers);
    edMainHost_->setText(v.MainHost);
    edReportURL_->setText(v.ReportURL);
    cbISO_->setChecked(v.ISOFormatting);
    // Needed at the end: cbUseRAS_ was set before the combo was filled, so any enabling done from
    // its toggled signal saw the old entry count.
    UpdateEnabling();
    // Every opening starts on the General page.
    ShowPage(General);
}

TPreferenceValues TPrefsDlg::Values() const {
    TPreferenceValues v;
    v.MainLogDir = edMLD_->text();
    v.UseLogTime = cbUseLogTime_->isChecked();
    v.GMTOffset = edGMTOffset_->text();
    v.CrossHairOn = cbCrossHair_->isChecked();
    v.PrintLandscape = rbLandscape_->isChecked();
    v.LeftMargin = edLeftMargin_->text();
    v.TopMargin = edTopMargin_->text();
    v.RightMargin = edRightMargin_->text();
    v.BottomMargin = edBottomMargin_->text();
    v.UseRAS = cbUseRAS_->isChecked();
    // Empty when the combo has no selection.
    v.RasService = connectionCombo_->currentText();
    // The phone book is handed back as well, so the returned values are complete.
    for (int i = 0; i < connectionCombo_->count(); ++i) v.RasEntries << connectionCombo_->itemText(i);
    v.HTTPTimeOut = udFTPTimeout_->value();
    v.HTTPGetRetries = udGetRetries_->value();
    v.ProxyServer = edProxyServer_->text();
    v.ProxyPort = edProxyPort_->text();
    v.ProxyAuth = cbxProxyAuth_->isChecked();
    v.ProxyUser = edProxyUser_->text();
    v.ProxyPwd = edProxyPwd_->text();
    v.IndexServers = edIndexServers_->text();
    v.MainHost = edMainHost_->text();
    v.ReportURL = edReportURL_->text();
    v.ISOFormatting = cbISO_->isChecked();
    // checkedId is -1 when no style button is checked, and that case is stored as 0.
    v.MenuStyle = rgMenuStyle_->checkedId() < 0 ? 0 : rgMenuStyle_->checkedId();
    v.WendalExe = edWendal_->text();
    v.CsvEditor = edCsvEditor_->text();
    return v;
}

void TPrefsDlg::ShowPage(Page page) { pages_->setCurrentIndex(page); }

void TPrefsDlg::accept() {
    // A GMT offset that cannot be stored keeps the dialog open on its field,
    // with everything typed on the other pages.
    try {
        // The call is made only for its check; the dialog closes only when it throws nothing.
        GmtOffsetToStore(Values(), 0);
    } catch (const Error& e) {
        ShowPage(Charts);
        edGMTOffset_->setFocus();
        edGMTOffset_->selectAll();
        // Focus is set before and again after the message box, since the box takes the focus while
        // it is open.
        QMessageBox::warning(this, windowTitle(), e.Message());
        edGMTOffset_->setFocus();
        edGMTOffset_->selectAll();
        return;
    }
    QDialog::accept();
}

bool TPrefsDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edGMTOffset_ && event->type() == QEvent::FocusOut) {
        bool ok = false;
        // Only whether the trimmed text is a whole number matters here; the value itself is not
        // kept.
        edGMTOffset_->text().trimmed().toInt(&ok);
        // A disabled field, or a dialog that is not shown, is let go, so focus is not pulled back
        // while logger time is in use.
        if (!ok && edGMTOffset_->isEnabled() && isVisible()) {
            // Back into the field with the text selected, after the focus
            // has finished moving away.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    edGMTOffset_->setFocus();
                    edGMTOffset_->selectAll();
                },
                Qt::QueuedConnection);
        } else if (ok) {
            // A valid offset counts as a log-time change on every focus-out, even when its text is
            // unchanged.
            logTimeChanged_ = true;
        }
    }
    // The event is always passed on, so the field still loses focus in the normal way.
    return QDialog::eventFilter(watched, event);
}

void TPrefsDlg::keyPressEvent(QKeyEvent* event) {
    // F1 asks for the current page's help context rather than the dialog-wide one.
    if (event->key() == Qt::Key_F1) {
        emit HelpRequested(HelpContextOf(pages_->currentIndex()));
        return;
    }
    // Other keys, such as Enter and Escape, keep QDialog's handling.
    QDialog::keyPressEvent(event);
}

}  // namespace faldmark
