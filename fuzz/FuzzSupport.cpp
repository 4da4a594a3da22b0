/*
 * Gives the fuzz harnesses a folder of their own, ways to put input into it, and round-trip checks
 * that abort on a mismatch. Paths come from runPath, which makes the folder on first use, so no
 * setup call is needed. Input that a builder refuses is a normal outcome, while a broken property
 * or a failed file operation ends in fault. The folder, its path and the message table are
 * function-local statics, shared by all calls in the process.
 */
#include "FuzzSupport.h"

#include "core/image/DeviceImageDump.h"
#include "core/image/USaveBincc.h"
#include "core/lang/MessageTable.h"
#include "core/shell/ActiveConfiguration.h"
#include "core/signals/SignalFields.h"
#include "core/signals/SignalFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace marvex::fuzz {

const QString& runFolder()
{
    // Declared before path, whose initialiser reads it; as a static it keeps the folder on disk
    // between inputs.
    static const QTemporaryDir dir;
    static const QString path = [] {
        if (!dir.isValid())
            fault("cannot make a temporary folder");
        return dir.path();
    }();
    return path;
}

QString runPath(const QString& name)
{
    return runFolder() + QLatin1Char('/') + name;
}

void writeInput(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile file(path);
    // A short write counts as a failure too, so a reader is not handed a truncated input. The file
    // closes when this function returns, before the caller opens it for reading.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        fault("cannot write the input into the run's folder");
}

void fault(const char* what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

void fault(const QString& what)
{
    // The temporary UTF-8 bytes live until the end of this full expression, so the pointer stays
    // valid throughout the call.
    fault(what.toUtf8().constData());
}

void writeInputOrRemove(const QString& path, const std::uint8_t* data, std::size_t size)
{
    if (size > 0) {
        writeInput(path, data, size);
        return;
    }
    QFile::remove(path);
    // remove also returns false when there was no file, so its result is ignored and only a file
    // still present is a fault.
    if (QFile::exists(path))
        fault("cannot remove a file of the run's folder");
}

const MessageTable& builtinMessages()
{
    static const MessageTable messages = [] {
        MessageTable table;
        table.Load_Default_Messages();
        return table;
    }();
    return messages;
}

ActiveConfiguration runConfiguration(const QString& name)
{
    ActiveConfiguration configuration;
    configuration.name = name;
    configuration.folder = runPath(name);
    // mkpath also succeeds when the folder already exists, so the same name can be asked for
    // again.
    if (!QDir().mkpath(configuration.folder))
        fault("cannot make a configuration folder in the run's folder");
    return configuration;
}

void buildAndDecodeImage(const ActiveConfiguration& configuration)
{
    const Expected<DeviceImage, Error> image = BuildDeviceImage(configuration, builtinMessages());
    // A configuration that does not build is no finding; the checks below apply only to a finished
    // image.
    if (!image)
        return;
    if (detectImageLayout(image->bytes) != image->layout)
        fault("a built image is not told as the layout it was built in");
    const Result<ImageDescription> description = describeDeviceImage(image->bytes, builtinMessages());
    if (!description || !description->checksumRight)
        fault("a built image does not decode with a right checksum");
}

void checkTakenSignals(const SignalList& signalList, const QString& path, const char* what)
{
    const MessageTable& messages = builtinMessages();
    for (std::size_t i = 0; i < signalList.size(); ++i) {
        const std::array<QString, kSignalFieldCount> texts = signalTexts(signalList[i]);
        SignalTexts given;
        std::copy(texts.begin(), texts.end(), given.begin());
        const Expected<Signal, std::vector<SignalFault>> again = signalOf(given, messages);
        if (!again)
            fault(QStringLiteral("%1: the texts of signal %2 are refused: %3")
                      .arg(QLatin1String(what))
                      .arg(i + 1)
                      .arg(again.error().front().text));
        // Counted from 1 in the message: index 0 is reported as signal 1.
        if (*again != signalList[i])
            fault(QStringLiteral("%1: the texts of signal %2 give another signal").arg(QLatin1String(what)).arg(i + 1));
    }
    if (const Result<> saved = saveSignals(path, signalList); !saved)
        fault(QStringLiteral("%1: the signals cannot be saved: %2").arg(QLatin1String(what), saved.error()));
    const Expected<SignalList, Error> loaded = loadSignals(path, messages);
    if (!loaded)
        fault(QStringLiteral("%1: the signals saved are refused: %2").arg(QLatin1String(what), loaded.error().text));
    if (*loaded != signalList)
        fault(QStringLiteral("%1: the signals saved load as other signals").arg(QLatin1String(what)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fault("cannot read the signals.xml of the run");
    // Compares against the file written from signalList above, so nothing may write to path in
    // between.
    if (signalsXml(*loaded) != file.readAll())
        fault(QStringLiteral("%1: the signals saved and loaded save to other bytes").arg(QLatin1String(what)));
}

} // namespace marvex::fuzz
