// The help window: the help book's pages in a browser, with the contents and
// an index to type into beside them.  Any window opens it at a help context
// with ShowHelpContext; it stays open beside the program (in front of a
// modal dialog that asked for it).
#pragma once

#include <QWidget>

#include "shell/helpbook.h"

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;

namespace faldmark {

// Opens the help at a context of THelpBook::Context (an unknown one shows
// the contents).  Tells the user when the help book is not installed.
void ShowHelpContext(int context);
// Opens the help on its index, the finder's text field focused.
void ShowHelpIndex();

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(const THelpBook& book, QWidget* parent = nullptr);

    // Shows a target of the book ("page.html#anchor").
    void ShowTarget(const QString& target);
    // Shows the page of a help context, the contents listed beside it.
    void ShowContext(int context);
    void ShowIndexTab();

    QTextBrowser* Browser() const { return browser_; }
    QListWidget* ContentsList() const { return contents_; }
    QListWidget* IndexList() const { return index_; }
    QLineEdit* IndexFinder() const { return finder_; }
    QTabWidget* Tabs() const { return tabs_; }
    const THelpBook& Book() const { return book_; }

    // The window of the running program, made (or moved in front of the
    // active modal dialog) when needed; null without a help book.
    static THelpWindow* Instance();

private:
    void FilterIndex(const QString& text);
    void OpenIndexEntry();

    THelpBook book_;
    QTabWidget* tabs_ = nullptr;
    QListWidget* contents_ = nullptr;
    QListWidget* index_ = nullptr;
    QLineEdit* finder_ = nullptr;
    QTextBrowser* browser_ = nullptr;
};

}  // namespace faldmark
