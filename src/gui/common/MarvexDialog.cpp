#include "gui/common/MarvexDialog.h"

#include "core/shell/WindowPlace.h"

#include <QHideEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>

namespace marvex {

namespace {
std::map<QString, QRect>* keptPlaces = nullptr;
} // namespace

void MarvexDialog::keepPlacesIn(std::map<QString, QRect>* places)
{
    keptPlaces = places;
}

void MarvexDialog::stopKeepingPlacesIn(const std::map<QString, QRect>* places)
{
    if (keptPlaces == places)
        keptPlaces = nullptr;
}

void MarvexDialog::restorePlace()
{
    if (!keptPlaces)
        return;
    const auto kept = keptPlaces->find(objectName());
    const QScreen* shownOn = screen();
    if (kept == keptPlaces->end() || !shownOn)
        return;
    const bool sizeable = minimumSize() != maximumSize();
    const QRect wanted(kept->second.topLeft(), sizeable ? kept->second.size() : size());
    const QRect place = placeWithin(wanted, shownOn->availableGeometry(), minimumSize());
    if (!place.isValid())
        return;
    if (sizeable)
        resize(place.size());
    move(place.topLeft());
}

void MarvexDialog::keepPlace() const
{
    if (keptPlaces)
        (*keptPlaces)[objectName()] = QRect(frameGeometry().topLeft(), size());
}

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
    if (!event->spontaneous()) {
        FormShow();
        restorePlace();
    }
}

void MarvexDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // A window minimised or hidden with its owner by the window system keeps its place as it was.
    if (!event->spontaneous())
        keepPlace();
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
