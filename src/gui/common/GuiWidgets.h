#pragma once
// Small helpers shared by the windows: named controls and the title panel that every dialog
// but the About box carries (software code large and grey, a bold grey description).
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <initializer_list>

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

// The border and the title-bar buttons of a window. No window has a minimise button (a
// minimised modal dialog would leave the main window blocked with nothing on screen) nor a
// maximise button, and the window system adds none of its own.
enum class WindowFrame {
    Fixed,         // fixed single border, the system menu and the close box
    FixedCloseBox, // fixed dialog border, the close box only
    Sizeable,      // sizeable border, the system menu and the close box
};

// Gives a top-level window (kind Qt::Window or Qt::Dialog) the flags of its frame.
void setWindowFrame(QWidget* window, Qt::WindowType kind, WindowFrame frame);

// Moves the keyboard focus to w as the Tab key does, when w can take it (shown and enabled).
// An edit that takes it has its whole text selected, so that what is typed next replaces the
// old value, as an edit with automatic selection behaves. True when the focus moved.
bool moveFocusTo(QWidget* w);

// An IP address box takes typed digits only, three at the most; a value set by the program
// (one read from a file) is shown as it stands, so that its check can name it.
void takeOctetDigitsOnly(QLineEdit* box);

// Shows picture in box at its own size, centred; a picture larger than the box is scaled
// down to fit, keeping its proportions. A null picture clears the box.
void showPictureCentred(QLabel* box, const QPixmap& picture);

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

// One button of a row: its text and its tooltip.
struct ButtonTexts {
    QPushButton* button;
    QString text;
    QString hint;
};
// Gives each button its texts and places the row from the left at top 7, each 90 wide or as
// wide as its text needs; the buttons' panel gets the row's width as its minimum.
void layOutButtonRow(std::initializer_list<ButtonTexts> buttons);

} // namespace marvex
