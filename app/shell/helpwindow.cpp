/*
 * Builds and runs the help window: the book's contents and index lists in tabs beside a text
 * browser that shows the book's pages. Each list item carries its page target under Qt::UserRole,
 * so clicks and activations in either list, the toolbar's Contents button and the Show calls all
 * end in ShowTarget, which loads the target's URL and brings the window forward. At most one
 * window lives in a guarded pointer; Instance rebuilds it whenever the active modal widget
 * changes, and ShowHelpContext and ShowHelpIndex go through Instance and do nothing when no book
 * is installed.
 */
#include "shell/helpwindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/folders.h"
#include "platform/screen.h"

namespace faldmark {
namespace {

// Guarded pointer: it turns null by itself once the window is deleted, as WA_DeleteOnClose does on
// close, and Instance then builds a new window.
QPointer<THelpWindow> theWindow;

// The item shows the title and keeps the target under Qt::UserRole, where every list handler reads
// it back.
QListWidgetItem* EntryItem(const THelpEntry& entry) {
    auto* item = new QListWidgetItem(entry.Title);
    item->setData(Qt::UserRole, entry.Target);
    return item;
}

}  // namespace

THelpWindow::THelpWindow(const THelpBook& book, QWidget* parent) : QWidget(parent, Qt::Window), book_(book) {
    setObjectName(QStringLiteral("THelpWindow"));
    setWindowTitle(QStringLiteral("Help"));  // the window system adds the program's name
    resize(900, 620);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setOpenExternalLinks(true);
    // Lets the browser find the pages' relative links and images in the book's folder.
    browser_->setSearchPaths({book_.Folder()});

    contents_ = new QListWidget(this);
    contents_->setObjectName(QStringLiteral("HelpContents"));
    for (const THelpEntry& entry : book_.Contents()) contents_->addItem(EntryItem(entry));
    // Both activation (Enter or a double click) and a single click open the entry.
    connect(contents_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ShowTarget(item->data(Qt::UserRole).toString()); });
    connect(contents_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowTarget(item->data(Qt::UserRole).toString()); });

    auto* indexPage = new QWidget(this);
    finder_ = new QLineEdit(indexPage);
    finder_->setObjectName(QStringLiteral("HelpFinder"));
    finder_->setPlaceholderText(QStringLiteral("Type a word to look for"));
    index_ = new QListWidget(indexPage);
    index_->setObjectName(QStringLiteral("HelpIndex"));
    for (const THelpEntry& entry : book_.Index()) index_->addItem(EntryItem(entry));
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->setContentsMargins(0, 0, 0, 0);
    indexLayout->addWidget(finder_);
    indexLayout->addWidget(index_, 1);
    // Each keystroke filters the index again; Enter opens the entry the filter made current.
    connect(finder_, &QLineEdit::textChanged, this, &THelpWindow::FilterIndex);
    connect(finder_, &QLineEdit::returnPressed, this, &THelpWindow::OpenIndexEntry);
    connect(index_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ShowTarget(item->data(Qt::UserRole).toString()); });
    connect(index_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowTarget(item->data(Qt::UserRole).toString()); });

    tabs_ = new QTabWidget(this);
    tabs_->addTab(contents_, QStringLiteral("Contents"));
    tabs_->addTab(indexPage, QStringLiteral("Index"));

    auto* bar = new QToolBar(this);
    QAction* back = bar->addAction(QStringLiteral("Back"), browser_, &QTextBrowser::backward);
    QAction* forward = bar->addAction(QStringLiteral("Forward"), browser_, &QTextBrowser::forward);
    bar->addAction(QStringLiteral("Contents"), this, [this] { ShowTarget(book_.TargetOf(THelpBook::kContents)); });
    // Back and Forward start disabled and then follow the browser's history signals.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(tabs_);
    splitter->addWidget(browser_);
    // Extra width goes to the browser; 230 + 670 matches the window's width of 900.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({230, 670});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
}

void THelpWindow::ShowTarget(const QString& target) {
    // Every caller that picks a page also gets the window shown, raised and focused.
    browser_->setSource(book_.UrlOf(target));
    show();
    raise();
    activateWindow();
}

void THelpWindow::ShowContext(int context) {
    // Index 0 is the Contents tab, the first one the constructor adds.
    tabs_->setCurrentIndex(0);
    ShowTarget(book_.TargetOf(context));
}

void THelpWindow::ShowIndexTab() {
    tabs_->setCurrentIndex(1);
    // With nothing loaded yet, the contents page is shown instead of a blank browser; a page
    // already shown stays.
    if (browser_->source().isEmpty()) browser_->setSource(book_.UrlOf(book_.TargetOf(THelpBook::kContents)));
    show();
    raise();
    activateWindow();
    finder_->setFocus();
    finder_->selectAll();
}

// Blank text shows every entry. Example: "chart" keeps "Charts" and "Bar chart" and hides the
// rest, and the first kept row becomes current so Enter opens it. When nothing matches, the
// current item stays where it was, though hidden.
void THelpWindow::FilterIndex(const QString& text) {
    const QString wanted = text.trimmed();
    QListWidgetItem* first = nullptr;
    for (int row = 0; row < index_->count(); ++row) {
        QListWidgetItem* item = index_->item(row);
        const bool match = wanted.isEmpty() || item->text().contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!match);
        if (match && !first) first = item;
    }
    if (first) index_->setCurrentItem(first);
}

void THelpWindow::OpenIndexEntry() {
    QListWidgetItem* item = index_->currentItem();
    // The hidden check matters because the filter can leave a non-matching item current.
    if (item && !item->isHidden()) ShowTarget(item->data(Qt::UserRole).toString());
}

THelpWindow* THelpWindow::Instance() {
    // In front of a modal dialog the window must be its child, or the
    // dialog would keep the user from it.
    QWidget* owner = QApplication::activeModalWidget();
    // A window owned by another widget (or by none, when a modal dialog has since appeared or
    // gone) is deleted; the guarded pointer then reads null and a new one is built with the
    // current modal widget as parent.
    if (theWindow && theWindow->parentWidget() != owner) {
        delete theWindow.data();
    }
    if (!theWindow) {
        const THelpBook book = THelpBook::Installed();
        if (!book.IsValid()) {
            // The message names the first folder searched, help/ beside the program.
            Screen().ShowMessage(QStringLiteral("The help is not installed: no help book was found beside the "
                                                "program (%1help/) nor in its share/faldmark/help/ folder.")
                                     .arg(ProgramFolder()),
                                 TScreen::MessageKind::Warning);
            return nullptr;
        }
        theWindow = new THelpWindow(book, owner);
        // Closing deletes the window, so the next request builds a fresh one.
        theWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    return theWindow;
}

void ShowHelpContext(int context) {
    if (THelpWindow* window = THelpWindow::Instance()) window->ShowContext(context);
}

void ShowHelpIndex() {
    if (THelpWindow* window = THelpWindow::Instance()) window->ShowIndexTab();
}

}  // namespace faldmark
