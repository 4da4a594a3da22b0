#include "gui/common/GuiIcons.h"

// The resources live in a static library, so they are registered by hand before first use.
static void registerMarvexPictures()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)registered;
}

namespace marvex {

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
