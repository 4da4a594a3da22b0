#include "gui/common/GuiWidgets.h"

#include "foundation/ProductIdentity.h"

namespace marvex {

QLabel* makeSwCodeLabel(QWidget* parent)
{
    auto* label = named<QLabel>(parent, "L_SW_Code", QString::fromUtf8(ProductIdentity::kSoftwareCode));
    QFont font = label->font();
    font.setPointSize(20);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #808080;"));
    return label;
}

QLabel* makeSwDescLabel(QWidget* parent)
{
    auto* label = named<QLabel>(parent, "L_SW_Desc");
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #808080;"));
    return label;
}

void makeFixedWindow(QWidget* window, Qt::WindowType kind, int width, int height)
{
    window->setWindowFlags(kind | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint);
    window->setFixedSize(width, height);
}

TitlePanel makeTitlePanel(QWidget* parent, int width, int height)
{
    TitlePanel title;
    title.panel = named<QWidget>(parent, "P_Title");
    title.panel->setGeometry(0, 0, width, height);
    title.panel->setMinimumHeight(height);
    title.code = makeSwCodeLabel(title.panel);
    title.code->setGeometry(8, 4, width - 16, 34);
    title.desc = makeSwDescLabel(title.panel);
    title.desc->setGeometry(8, 42, width - 16, 20);
    return title;
}

} // namespace marvex
