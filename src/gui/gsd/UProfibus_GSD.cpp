/*
 * Reads the area sizes before asking for a name, so that a configuration whose sizes cannot be
 * read is reported without troubling the user with a file dialog. Each failure or refusal returns
 * false at once; true follows only after the write has succeeded and been reported.
 */
#include "gui/gsd/UProfibus_GSD.h"

#include "core/shell/AppContext.h"
#include "foundation/Prompter.h"
#include "core/gsd/ProfibusGsd.h"

#include <QDir>
#include <QFileInfo>

namespace marvex {

QString gsdFileFilter(const MessageTable& messages)
{
    return messages.msg(Msg::GsdFileFilter) + QStringLiteral(" (*.gsd)");
}

bool Create_GSD_File(AppContext& ctx, Prompter& prompter, QWidget* parent, const GsdFileChooser& chooseFile)
{
    const Expected<GsdAreaSizes, Error> sizes = readGsdAreaSizes(ctx.configuration.parGenPath(), ctx.messages);
    if (!sizes) {
        prompter.error(parent, sizes.error().text);
        return false;
    }

    const FileRequest request{FileKind::Gsd,
                              true,
                              ctx.msg(Msg::FileTitleGsd),
                              gsdFileFilter(ctx.messages),
                              gsdFileName(proposedFileName(ctx.configuration.name, QString(), QString())),
                              "GsdSaveDialog"};
    // The parameter hides the function of the same name, so the fallback needs marvex:: to reach
    // the program's dialog.
    const QString chosen = chooseFile ? chooseFile(parent, request) : marvex::chooseFile(ctx, parent, request);
    if (chosen.isEmpty())
        return false;
    // The user may have changed the proposed name, so it passes through gsdFileName again. The
    // existence test, the write and the message share this result.
    const QString fileName = gsdFileName(chosen);
    if (QFileInfo::exists(fileName) && !prompter.question(parent, ctx.msg(Msg::FileExistsOverwrite)))
        return false;

    if (const Result<> written = Write_GSD_File(fileName, sizes->nbIn, sizes->nbOut, ctx.messages); !written) {
        prompter.error(parent, written.error());
        return false;
    }
    prompter.information(parent, ctx.msg(Msg::FileWritten).arg(QDir::toNativeSeparators(fileName)));
    return true;
}

} // namespace marvex
