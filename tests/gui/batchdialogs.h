// Answering the batch and model dialogs as a user does.
#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>

#include "commands/importmodeldlg.h"

inline QStringList ListItems(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

// Clicks the file in the list, then OK.
inline void ChooseModelFile(faldmark::TImportModelDlg* dialog, const QString& file) {
    const QList<QListWidgetItem*> found = dialog->FileListBox1->findItems(file, Qt::MatchExactly);
    if (!found.isEmpty()) dialog->FileListBox1->setCurrentItem(found.first());
    dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
}

// Types into a date edit of a dialog as a user does: the focus in, the
// text, and the focus out when the next widget takes it.
inline void TypeDate(QWidget* dialog, const char* edit, const QString& text) {
    auto* line = dialog->findChild<QLineEdit*>(QLatin1String(edit));
    line->setFocus();
    line->setText(text);
}
