// Every text of a placed control fits the control in every shipped language: a German label
// cut to "Automatische Baudrat" tells the engineer less than the English one.
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "gui/shell/UMarvexeFirmWare.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

namespace {

// The controls placed at a fixed position and size (not managed by a layout), whose text
// is one line.
QStringList cutTexts(QWidget& window)
{
    QStringList cut;
    // Notes a text only if it needs more than the width of its control; an exact fit passes. The
    // entry names window, control and both widths, so a failure can be traced without a
    // screenshot.
    const auto check = [&](QWidget* w, const QString& text, int needed) {
        if (!text.isEmpty() && needed > w->width())
            cut << QStringLiteral("%1/%2 \"%3\" needs %4, has %5")
                       .arg(window.objectName(), w->objectName(), text)
                       .arg(needed)
                       .arg(w->width());
    };
    // findChildren() goes down into the dialogs too. The window() test leaves their controls out,
    // since each dialog gets its own call. Controls in a layout are skipped because the layout
    // sizes them, and those without an objectName cannot be named in the report.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->window() != &window || !w->parentWidget() || w->parentWidget()->layout() || w->objectName().isEmpty())
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (!label->wordWrap() && label->textFormat() != Qt::RichText && label->pixmap().isNull())
                check(w, label->text(), label->sizeHint().width());
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            // Tested ahead of the general button branch, as both classes derive from
            // QAbstractButton. Their size hint includes the indicator beside the text.
            check(w, static_cast<QAbstractButton*>(w)->text(), w->sizeHint().width());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // A button's size hint adds style padding, so the bare text plus 8 pixels is used: a
            // text of 90 needs 98.
            if (button->icon().isNull())
                check(w, button->text(), button->fontMetrics().horizontalAdvance(button->text()) + 8);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (!combo->isEditable())
                for (int i = 0; i < combo->count(); ++i) {
                    // A separate box with just this entry gives the width for it, frame and arrow
                    // included, so each entry that is too long is named.
                    QComboBox probe;
                    probe.addItem(combo->itemText(i));
                    check(w, combo->itemText(i), probe.sizeHint().width());
                }
        }
    }
    return cut;
}

} // namespace

TEST(TextsFit, EveryPlacedTextFitsInEveryShippedLanguage)
{
    if (test::runningUnderWine())
        GTEST_SKIP() << "Wine's fonts are not Windows's: the texts are measured on Linux and on Windows itself";
    TempWorkspace ws;
    for (const char* language : {"English", "French", "German", "Italian", "Spanish"})
        QFile::copy(fixturePath(QStringLiteral("../languages/%1.lng").arg(QLatin1String(language))),
                    ws.ctx->workspace.language() + QStringLiteral("/%1.lng").arg(QLatin1String(language)));
    TFMarvexeFirmWare main(*ws.ctx, ws.prompter);
    main.setSaveOnClose(false);
    for (const char* language : {"English", "French", "German", "Italian", "Spanish"}) {
        SCOPED_TRACE(language);
        // Loading only changes the messages; Change_Language() puts them on the controls, so it
        // must come before measuring.
        ASSERT_TRUE(ws.ctx->messages.Load_Language(ws.ctx->workspace.language(), QLatin1String(language)));
        main.Change_Language();
        QStringList cut = cutTexts(main);
        for (QDialog* dialog : main.findChildren<QDialog*>())
            cut += cutTexts(*dialog);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }
}
