#pragma once
// The one reading of the hex bytes a user gives the output area, in the window's cells and
// marvex-cli's --out: two hex digits a byte (0 to 9, A to F in either case), nothing between
// them, around them or before them (no blank, sign or 0x), at least one byte.
#include "foundation/Result.h"

#include <QByteArray>
#include <QString>

namespace marvex {

class MessageTable;

// The bytes the text holds, or the reason it holds none.
Result<QByteArray> readHexBytes(const QString& text, const MessageTable& messages);

} // namespace marvex
