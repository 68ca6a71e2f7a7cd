// A text file the user asked to see (the download log, a site's site.ini):
// handed to the desktop's editor through xdg-open, and shown in a plain
// read-only window of the program when the desktop has no launcher or the
// launcher fails (no handler for text files), so that the command never
// does nothing.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace faldmark {

class TTextFileWindow : public QWidget {
    Q_OBJECT
public:
    // A window of its own (deleted when closed), owned by parent.
    TTextFileWindow(const QString& path, QWidget* parent);

    const QString& Path() const { return path_; }
    QPlainTextEdit* Text() const { return text_; }
    // Reads the file again; a file that cannot be read says why in the
    // window.
    void Reload();

private:
    QString path_;
    QLabel* where_;
    QPlainTextEdit* text_;
};

// Shows path in the program's window: the one already open for it is read
// again and raised, else a new one opens.
TTextFileWindow* ShowTextFile(const QString& path, QWidget* owner);

// Hands path to xdg-open; when it is missing, cannot start or ends in
// failure, ShowTextFile(path, owner) follows.  Returns at once.
void OpenTextFile(const QString& path, QWidget* owner);

}  // namespace faldmark
