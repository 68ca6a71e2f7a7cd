// Room for a dialog's caption: the window manager's title bar shows it with
// the program's name after it and its buttons beside it, in a bolder font.
#pragma once

#include <QDialog>
#include <QGuiApplication>

namespace faldmark {

inline int CaptionWidth(const QDialog* dialog) {
    const QString title = dialog->windowTitle() + QStringLiteral(" - ") + QGuiApplication::applicationDisplayName();
    return dialog->fontMetrics().horizontalAdvance(title) * 3 / 2 + 100;
}

}  // namespace faldmark
