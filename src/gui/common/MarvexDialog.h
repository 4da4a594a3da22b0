#pragma once
// The base of every dialog of the program. It runs FormShow for each showing that the program
// starts (exec or show), and never for a show that the window system makes on its own (a window
// restored by the window system), so that typed values survive a restore. It also holds the
// window's frame, the fixed-size set-up, the title band and the Escape key, written once for
// all dialogs. Each dialog reopens where it was left (its place kept by its name), brought
// back onto the screen; a sizeable one also at the size it was left at.
#include "gui/common/GuiWidgets.h"

#include <QDialog>
#include <QRect>
#include <map>

class QHideEvent;
class QKeyEvent;
class QShowEvent;

namespace marvex {

class MarvexDialog : public QDialog {
    Q_OBJECT
public:
    MarvexDialog(const char* objectName, QWidget* parent, WindowFrame frame = WindowFrame::Fixed);

    // Puts the texts of the language in use on the controls; runs again at each language
    // switch (switchLanguage), when the dialog gets Qt's LanguageChange event.
    virtual void Set_Lang() {}

    // Where the dialogs keep their places for the run: the program settings' windowPlaces.
    // Without it (a dialog on its own) no place is kept.
    static void keepPlacesIn(std::map<QString, QRect>* places);
    // Ends keepPlacesIn(places), if it is still the one in use.
    static void stopKeepingPlacesIn(const std::map<QString, QRect>* places);

protected:
    // Fills the dialog from the files and settings before it appears.
    virtual void FormShow() {}
    // Escape closes the dialog as the close box does; a dialog that must ask first overrides.
    virtual void escapePressed() { reject(); }

    // The client size of a window with a fixed frame.
    void setFixedClientSize(int width, int height);
    // The title band along the top (P_Title with L_SW_Code and L_SW_Desc), width wide.
    void addTitleBand(int width, int height = 69);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    QWidget* P_Title = nullptr;
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;

private:
    void restorePlace();
    void keepPlace() const;
};

} // namespace marvex
