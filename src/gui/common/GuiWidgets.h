#pragma once
// Small helpers shared by the windows: named controls and the title panel that every dialog
// but the About box carries (software code large and grey, a bold grey description).
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace marvex {

// Creates a child widget with its objectName set, so that tests find it by name.
template <typename W, typename... Args>
W* named(QWidget* parent, const char* objectName, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromLatin1(objectName));
    return w;
}

// The large grey software-code label.
QLabel* makeSwCodeLabel(QWidget* parent);
// The bold grey description label.
QLabel* makeSwDescLabel(QWidget* parent);

// A window with a fixed single border, only the system-menu icon and a fixed client size.
void makeFixedWindow(QWidget* window, Qt::WindowType kind, int width, int height);

// The title band along the top of a dialog: the panel P_Title holding the software-code label
// and the description label, width wide and height high.
struct TitlePanel {
    QWidget* panel;
    QLabel* code;
    QLabel* desc;
};
TitlePanel makeTitlePanel(QWidget* parent, int width, int height = 69);

// Sets geometry in the window's client coordinates.
inline void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(left, top, width, height);
}

} // namespace marvex
