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

QString badCopyPath(const QString& path)
{
    return path + QStringLiteral(".bad");
}

Result<QString> copyAsBad(const QString& path)
{
    const QString copy = badCopyPath(path);
    const Result<QByteArray> bytes = readWholeFile(path);
    if (!bytes)
        return fail(bytes.error());
    if (const Result<> written = writeFileAtomically(copy, *bytes); !written)
        return fail(written.error());
    return copy;
}

} // namespace marvex
