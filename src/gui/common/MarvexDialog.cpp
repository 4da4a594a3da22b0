#include "gui/common/MarvexDialog.h"

#include <QKeyEvent>
#include <QShowEvent>

namespace marvex {

MarvexDialog::MarvexDialog(const char* objectName, QWidget* parent, WindowFrame frame)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowFrame(this, Qt::Dialog, frame);
}

void MarvexDialog::setFixedClientSize(int width, int height)
{
    setFixedSize(width, height);
}

void MarvexDialog::addTitleBand(int width, int height)
{
    const TitlePanel title = makeTitlePanel(this, width, height);
    P_Title = title.panel;
    L_SW_Code = title.code;
    L_SW_Desc = title.desc;
}

void MarvexDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system (a restore from the task bar): the
    // window is already filled and may hold the user's edits.
    if (!event->spontaneous())
        FormShow();
}

void MarvexDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        Set_Lang();
    // No dialog has a minimise button, but some window managers offer one anyway, or minimise
    // every window at once. A minimised modal dialog would leave the main window blocked with
    // nothing on screen, so it comes back as soon as the window system is done.
    if (event->type() == QEvent::WindowStateChange && isModal() && isMinimized())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isMinimized())
                    setWindowState(windowState() & ~Qt::WindowMinimized);
            },
            Qt::QueuedConnection);
}

void MarvexDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        escapePressed();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace marvex
