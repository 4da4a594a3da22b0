#include "foundation/Files.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace marvex {

namespace {
QString fileError(const QString& path, const QFileDevice& file)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
}
} // namespace

Result<QByteArray> readWholeFile(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return bytes;
    }
    return fail(fileError(path, file));
}

Result<> writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(fileError(path, file));
    if (file.write(bytes) != bytes.size()) {
        const QString error = fileError(path, file);
        file.cancelWriting();
        return fail(error);
    }
    if (!file.commit())
        return fail(fileError(path, file));
    return {};
}

Result<QString> keepUnreadableFile(const QString& path)
{
    const QString kept = path + QStringLiteral(".bad");
    Result<QByteArray> bytes = readWholeFile(path);
    Result<> copied = bytes ? writeFileAtomically(kept, *bytes) : Result<>(fail(bytes.error()));
    if (!copied)
        return fail(QStringLiteral("%1 could not be read and could not be kept as %2, so it was not replaced.\n%3")
                        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(kept), copied.error()));
    return kept;
}

QString keptFileNote(const QString& path, const QString& keptAs)
{
    return QStringLiteral("%1 could not be read; it is kept as %2.")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(keptAs));
}

} // namespace marvex
