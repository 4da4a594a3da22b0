/*
 * Runs a modal file dialog for opening or saving and returns the chosen path. The starting folder
 * comes from the settings for that kind of file, and an accepted choice updates it.
 */
#include "gui/common/FileDialogs.h"

#include "core/shell/AppContext.h"

#include <QDir>
#include <QFileDialog>

namespace marvex {

QString chooseFile(AppContext& ctx, QWidget* parent, const FileRequest& request)
{
    const QString folder = startFolder(ctx.settings, request.kind, ctx.configuration.folder);
    QFileDialog dialog(parent, request.title, folder, request.filter);
    dialog.setObjectName(QString::fromLatin1(request.objectName));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (request.save) {
        // The extension is added after the dialog has closed, so a question asked inside it could
        // concern a different name.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!request.proposedName.isEmpty())
            dialog.selectFile(request.proposedName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString chosen = dialog.selectedFiles().first();
    if (request.save)
        chosen = withFilterExtension(chosen, request.filter);
    // Reached only with an accepted file; cancelling leaves the remembered folder as it was.
    keepFolder(ctx.settings, request.kind, chosen);
    return chosen;
}

} // namespace marvex
