// The program's icon, drawn from the shapes of packaging/faldmark.svg (the
// desktop's copy), so that the window needs no SVG image plug-in.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace faldmark {

QPixmap AppIconPixmap(int size);
QIcon AppIcon();

}  // namespace faldmark
