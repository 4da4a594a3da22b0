/*
 * Shows the program's messages as modal boxes that block until answered, all titled with the
 * software code.
 */
#include "gui/common/GuiPrompter.h"

#include "foundation/ProductIdentity.h"

#include <QMessageBox>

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
    // No is the default button and also the answer to Escape, so only an explicit Yes gives true.
    return QMessageBox::question(parent, boxTitle(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void GuiPrompter::information(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, boxTitle(), text, QMessageBox::Ok);
}

} // namespace marvex
