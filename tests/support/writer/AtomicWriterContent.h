#pragma once
// The two contents that marvex_atomic_writer alternates: 256 KiB each, every byte telling
// which one it is and where it stands, so that a file holding parts of both, or a part of
// one, is told from a whole one.
#include <QByteArray>

namespace marvex::test {

inline constexpr int kAtomicWriterContentSize = 256 * 1024;

inline QByteArray atomicWriterContent(int which)
{
    QByteArray bytes(kAtomicWriterContentSize, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((which == 0 ? 'a' : 'A') + (i / 4096) % 26);
    return bytes;
}

} // namespace marvex::test
