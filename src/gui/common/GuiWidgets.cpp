#include "gui/common/GuiWidgets.h"

#include "foundation/ProductIdentity.h"

#include <QLineEdit>
#include <algorithm>
#include <QPixmap>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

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

void setWindowFrame(QWidget* window, Qt::WindowType kind, WindowFrame frame)
{
    // CustomizeWindowHint: exactly the buttons named here, none that the platform would add.
    Qt::WindowFlags flags = kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    // Fixed gets both hints below, FixedCloseBox only the fixed-size one, Sizeable only the system
    // menu.
    if (frame != WindowFrame::FixedCloseBox)
        flags |= Qt::WindowSystemMenuHint;
    if (frame != WindowFrame::Sizeable)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    // This replaces all earlier flags and hides a window already on screen, so call it before
    // showing.
    window->setWindowFlags(flags);
}

void takeOctetDigitsOnly(QLineEdit* box)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]{0,3}"));
    // The box owns its validator. The pattern limits length, not value: 999 and an empty text both
    // pass.
    box->setValidator(new QRegularExpressionValidator(digits, box));
}

bool moveFocusTo(QWidget* w)
{
    if (!w || !w->isVisible() || !w->isEnabled())
        return false;
    w->setFocus(Qt::TabFocusReason);
    // Selected here too: an edit selects its text itself only when it gets the focus event,
    // which a window that is not active does not send.
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
    return true;
}

void showPictureCentred(QLabel* box, const QPixmap& picture)
{
    box->setScaledContents(false);
    box->setAlignment(Qt::AlignCenter);
    // Compares with the box's present size, so set its geometry first: a 200x100 picture in a
    // 100x100 box becomes 100x50.
    const bool tooLarge = picture.width() > box->width() || picture.height() > box->height();
    box->setPixmap(tooLarge ? picture.scaled(box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation) : picture);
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

void layOutButtonRow(std::initializer_list<ButtonTexts> buttons)
{
    int left = 8;
    for (const ButtonTexts& b : buttons) {
        b.button->setText(b.text);
        b.button->setToolTip(b.hint);
        const int width = std::max(90, b.button->fontMetrics().horizontalAdvance(b.text) + 24);
        place(b.button, left, 7, width, 26);
        left += width + 6;
    }
    // The panel is never narrower than its row, so that the window's layout keeps every
    // button whole at the window's smallest.
    if (buttons.size() > 0 && buttons.begin()->button->parentWidget())
        buttons.begin()->button->parentWidget()->setMinimumWidth(left + 2);
}

} // namespace marvex
