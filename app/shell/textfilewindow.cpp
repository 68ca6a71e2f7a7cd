/*
 * Shows a text file through the desktop's xdg-open, or in a read-only TTextFileWindow of the
 * program. OpenTextFile starts xdg-open and falls back to ShowTextFile when it is missing, fails
 * to start or exits non-zero. ShowTextFile reuses a window already open on the same path among the
 * owner's direct children, else makes one, and each window reads its file through Reload.
 */
#include "shell/textfilewindow.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "platform/error.h"
#include "platform/textfile.h"

namespace faldmark {

TTextFileWindow::TTextFileWindow(const QString& path, QWidget* parent) : QWidget(parent, Qt::Window), path_(path) {
    setObjectName(QStringLiteral("TextFileWindow"));
    // The window is freed when closed, so ShowTextFile later finds no closed window for the path.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QFileInfo(path).fileName());
    where_ = new QLabel(this);
    where_->setObjectName(QStringLiteral("TextFilePath"));
    where_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    where_->setText(path);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("TextFileView"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* reload = buttons->addButton(QStringLiteral("&Reload"), QDialogButtonBox::ActionRole);
    reload->setObjectName(QStringLiteral("ReloadBtn"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("CloseBtn"));
    connect(reload, &QPushButton::clicked, this, &TTextFileWindow::Reload);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(where_);
    layout->addWidget(text_, 1);
    layout->addWidget(buttons);
    resize(760, 520);
    // The file is read once at construction; each Reload replaces the whole text.
    Reload();
}

void TTextFileWindow::Reload() {
    try {
        TextFile file;
        // A false Load is shown as a file that is gone; an Error thrown while reading shows its
        // message instead.
        if (!file.Load(path_)) {
            text_->setPlainText(QStringLiteral("The file is no longer there."));
            return;
        }
        text_->setPlainText(file.lines.join(u'\n'));
    } catch (const Error& e) {
        text_->setPlainText(QStringLiteral("The file cannot be read: ") + e.Message());
    }
}

TTextFileWindow* ShowTextFile(const QString& path, QWidget* owner) {
    TTextFileWindow* window = nullptr;
    // Only direct children of owner are searched; with no owner, a new parentless window opens
    // each time.
    if (owner)
        for (auto* open : owner->findChildren<TTextFileWindow*>(Qt::FindDirectChildrenOnly))
            if (open->Path() == path) window = open;
    if (window)
        window->Reload();
    else
        window = new TTextFileWindow(path, owner);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void OpenTextFile(const QString& path, QWidget* owner) {
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty()) {
        ShowTextFile(path, owner);
        return;
    }
    // Watched rather than started detached: its exit status tells whether
    // the desktop took the file.
    auto* process = new QProcess(owner);
    process->setProgram(launcher);
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);  // its own complaint, on stderr
    // The guard turns null when owner is deleted, so the fallback never gets a deleted owner.
    QPointer<QWidget> guard(owner);
    QObject::connect(process, &QProcess::finished, process, [process, path, guard](int code, QProcess::ExitStatus status) {
        // Exit code 0 means the desktop took the file; any other code, or a crash, opens the
        // program's own window.
        if ((status != QProcess::NormalExit || code != 0) && guard) ShowTextFile(path, guard);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, path, guard](QProcess::ProcessError error) {
        // A process that failed to start emits no finished, so the fallback and the clean-up
        // happen here.
        if (error != QProcess::FailedToStart) return;  // a crash also ends in finished
        if (guard) ShowTextFile(path, guard);
        process->deleteLater();
    });
    process->start();
}

}  // namespace faldmark
