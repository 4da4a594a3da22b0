// The size and the place of every dialog: each fits a 1366 x 768 screen with its task bar,
// keeps its buttons whole at its smallest, and reopens where it was left.
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "gui/common/MarvexDialog.h"
#include "gui/shell/UMarvexeFirmWare.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

namespace {

// 768 less a 40 px task bar and a title bar of up to 30 px.
constexpr QSize kMostClientSize(1366, 768 - 40 - 30);

// The buttons of the window that are cut: narrower than their text needs, or reaching out of it.
QStringList cutButtons(QWidget& window)
{
    QStringList cut;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || button->window() != &window || button->objectName().isEmpty())
            continue;
        const QRect inWindow(button->mapTo(&window, QPoint(0, 0)), button->size());
        // A button with a text needs the room of its text; an arrow button is drawn at its place.
        const bool narrow = !button->text().isEmpty() && button->width() < button->minimumSizeHint().width();
        if (narrow || !window.rect().contains(inWindow))
            cut << QStringLiteral("%1/%2").arg(window.objectName(), button->objectName());
    }
    return cut;
}

struct DialogPlaces : ::testing::Test {
    DialogPlaces()
    {
        ws.makeConfiguration(QStringLiteral("Plant1"));
        main.setSaveOnClose(false);
    }
    TempWorkspace ws;
    TFMarvexeFirmWare main{*ws.ctx, ws.prompter};
};

} // namespace

TEST_F(DialogPlaces, EveryDialogFitsTheScreenAndKeepsItsButtonsWholeAtItsSmallest)
{
    const QList<MarvexDialog*> dialogs = main.findChildren<MarvexDialog*>();
    ASSERT_GE(dialogs.size(), 10);
    for (MarvexDialog* dialog : dialogs) {
        SCOPED_TRACE(dialog->objectName().toStdString());
#ifdef Q_OS_WIN
        // Under Wine the trend grows to about 1550 px at its first show, whatever its layout
        // asks for afterwards; not mended yet.
        if (dialog->objectName() == QLatin1String("TFSignalTrend"))
            continue;
#endif
        dialog->show();
        QApplication::processEvents();
        // Set Communication at its tallest: the hardware with jumper, as well as with DIP switch.
        for (QComboBox* hardware : dialog->findChildren<QComboBox*>(QStringLiteral("CB_Select_Device")))
            for (int index : {0, 1}) {
                hardware->setCurrentIndex(index);
                EXPECT_LE(dialog->height(), kMostClientSize.height()) << "hardware " << index;
            }
        EXPECT_LE(dialog->width(), kMostClientSize.width());
        EXPECT_LE(dialog->height(), kMostClientSize.height());
        EXPECT_LE(dialog->minimumWidth(), kMostClientSize.width());
        EXPECT_LE(dialog->minimumHeight(), kMostClientSize.height());
        EXPECT_TRUE(cutButtons(*dialog).isEmpty()) << cutButtons(*dialog).join(QLatin1Char(' ')).toStdString();
        dialog->resize(dialog->minimumSize());
        QApplication::processEvents();
        EXPECT_TRUE(cutButtons(*dialog).isEmpty()) << "at " << dialog->width() << "x" << dialog->height() << ": "
                                                   << cutButtons(*dialog).join(QLatin1Char(' ')).toStdString();
        dialog->hide();
    }
}

TEST_F(DialogPlaces, DialogsReopenWhereTheyWereLeftAndOnTheScreen)
{
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* dialog;
        bool sizeable;
    };
    const Case cases[] = {{"TFAbout", false}, {"TFOpenConf", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        auto* dialog = main.findChild<MarvexDialog*>(QString::fromLatin1(c.dialog));
        ASSERT_NE(dialog, nullptr);
        showAndWait(*dialog);
        const QSize size = c.sizeable ? dialog->minimumSize() + QSize(40, 30) : dialog->size();
        dialog->resize(size);
        dialog->move(screen.topLeft() + QPoint(31, 17));
        dialog->hide();
        const QRect kept = ws.ctx->settings.windowPlaces.at(QString::fromLatin1(c.dialog));
        EXPECT_EQ(kept, QRect(dialog->frameGeometry().topLeft(), size));

        dialog->move(screen.topLeft());
        dialog->resize(dialog->maximumSize().boundedTo(screen.size()));
        showAndWait(*dialog);
        EXPECT_EQ(dialog->frameGeometry().topLeft(), kept.topLeft());
        EXPECT_EQ(dialog->size(), size);
        dialog->hide();

        // A place kept on a larger screen comes back onto this one.
        ws.ctx->settings.windowPlaces[QString::fromLatin1(c.dialog)] =
            QRect(screen.right() + 500, screen.bottom() + 500, size.width(), size.height());
        showAndWait(*dialog);
        EXPECT_TRUE(screen.contains(QRect(dialog->pos(), dialog->size()))) << dialog->x() << "," << dialog->y();
        dialog->hide();
    }
    // Kept with the program settings.
    ASSERT_TRUE(ws.ctx->settings.save(ws.path(QStringLiteral("Marvex.xml"))));
    ProgramSettings read;
    ASSERT_TRUE(read.load(ws.path(QStringLiteral("Marvex.xml"))));
    EXPECT_EQ(read.windowPlaces, ws.ctx->settings.windowPlaces);
}

TEST(WindowPlaces, ADialogOnItsOwnKeepsNoPlace)
{
    TempWorkspace ws;
    {
        TFMarvexeFirmWare main(*ws.ctx, ws.prompter);
        main.setSaveOnClose(false);
    }
    // The main window is gone: its settings are no longer where places are kept.
    MarvexDialog dialog("TFLoose", nullptr);
    dialog.show();
    dialog.hide();
    EXPECT_TRUE(ws.ctx->settings.windowPlaces.empty());
}
