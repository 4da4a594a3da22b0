#pragma once
// The pictures of our own that the windows show: the main window's picture buttons and the
// About box's picture, held in the program's resources.
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace marvex {

// ":/pictures/<name>.png": "info", "options", "close", "about".
QPixmap marvexPicture(const QString& name);
QIcon marvexIcon(const QString& name);
// The program's own icon (the one of its desktop entry), in every size it is drawn in.
QIcon programIcon();

} // namespace marvex
