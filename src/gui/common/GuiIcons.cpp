#include "gui/common/GuiIcons.h"

// The resources live in a static library, so they are registered by hand before first use.
static void registerMarvexPictures()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(pictures);
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)registered;
}

namespace marvex {

QIcon programIcon()
{
    registerMarvexPictures();
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/marvex-%1.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap marvexPicture(const QString& name)
{
    registerMarvexPictures();
    return QPixmap(QStringLiteral(":/pictures/%1.png").arg(name));
}

QIcon marvexIcon(const QString& name)
{
    return QIcon(marvexPicture(name));
}

} // namespace marvex
