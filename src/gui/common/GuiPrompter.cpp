/*
 * Puts messages and questions to the user in modal boxes titled with the software code. Each call
 * blocks until the box is answered.
 */
#include "gui/common/GuiPrompter.h"

#include "foundation/ProductIdentity.h"

#include <QMessageBox>
#include <QPushButton>

namespace marvex {

namespace {
QString boxTitle()
{
    return QString::fromUtf8(ProductIdentity::kSoftwareCode);
}
} // namespace

void GuiPrompter::error(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, boxTitle(), text, QMessageBox::Ok);
}

bool GuiPrompter::question(QWidget* parent, const QString& text)
{
    // No is the default button, so a hasty Enter does not agree; any answer but Yes counts as
    // false.
    return QMessageBox::question(parent, boxTitle(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void GuiPrompter::information(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, boxTitle(), text, QMessageBox::Ok);
}

CloseAnswer GuiPrompter::askBeforeClosing(QWidget* parent, const CloseQuestion& question)
{
    QMessageBox box(QMessageBox::Warning, boxTitle(), question.text, QMessageBox::NoButton, parent);
    QPushButton* close = box.addButton(question.close, QMessageBox::DestructiveRole);
    // An empty save text leaves this button out, and save stays null.
    QPushButton* save = question.save.isEmpty() ? nullptr : box.addButton(question.save, QMessageBox::AcceptRole);
    QPushButton* stay = box.addButton(question.stay, QMessageBox::RejectRole);
    // Enter, Escape and the box's close button all lead to staying, the answer that loses nothing.
    box.setDefaultButton(stay);
    box.setEscapeButton(stay);
    box.exec();
    if (box.clickedButton() == close)
        return CloseAnswer::Close;
    // The null check keeps a missing save button from matching a null clickedButton.
    if (save && box.clickedButton() == save)
        return CloseAnswer::SaveFirst;
    return CloseAnswer::Stay;
}

} // namespace marvex
