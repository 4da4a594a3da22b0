/*
 * Reads and replaces the answer timeout kept in a configuration's ParGen file. Both functions
 * start from the settings as the file holds them at that moment, and nothing is kept between
 * calls.
 */
#include "core/simulate/ProposedTimeout.h"

#include "core/lang/MessageTable.h"
#include "core/params/CommunicationSave.h"
#include "core/params/GeneralParameters.h"
#include "core/params/ParGenFile.h"
#include "core/shell/ActiveConfiguration.h"

namespace marvex {

namespace {

Result<GeneralParameters> shownSettings(const ActiveConfiguration& configuration, const MessageTable& messages)
{
    const Result<ParGenFile> file = ParGenFile::load(configuration.parGenPath());
    if (!file)
        return fail(file.error());
    // Loading can succeed without a file, so its absence is tested separately and refused, rather
    // than going on with settings no file holds.
    if (!file->exists())
        return fail(messages.msg(Msg::SimTimeoutNoParGen));
    return GeneralParameters::fromFile(*file);
}

} // namespace

Result<QString> configuredAnswerTimeout(const ActiveConfiguration& configuration, const MessageTable& messages)
{
    Result<GeneralParameters> settings = shownSettings(configuration, messages);
    if (!settings)
        return fail(settings.error());
    return settings->TCP_TimeOut;
}

// Changes one field of freshly loaded settings and hands the whole set to saveCommunication(). If
// loading fails, no save is tried.
Result<> useAnswerTimeout(const ActiveConfiguration& configuration, int ms, const MessageTable& messages)
{
    Result<GeneralParameters> settings = shownSettings(configuration, messages);
    if (!settings)
        return fail(withReason(messages.msg(Msg::SimTimeoutNotSet), settings.error()));
    settings->TCP_TimeOut = QString::number(ms);
    const Expected<QString, CommunicationNotSaved> saved =
        saveCommunication(*settings, configuration.parGenPath(), messages);
    if (!saved)
        return fail(withReason(messages.msg(Msg::SimTimeoutNotSet), saved.error().text));
    return {};
}

} // namespace marvex
