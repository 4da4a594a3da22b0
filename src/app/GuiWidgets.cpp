/*
 * Makes two bold grey labels: the code label takes its text from ProductIdentity and a fixed 20
 * point size, while the description label is passed no text here and keeps its font's size.
 */
#include "app/GuiWidgets.h"

#include "app/ProductIdentity.h"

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

} // namespace marvex
