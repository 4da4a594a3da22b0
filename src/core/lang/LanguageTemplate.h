#pragma once
#include "core/lang/MessageTable.h"

#include <QByteArray>

namespace marvex {

// A complete language file of the table: UTF-8 with a byte-order mark, CR LF line ends, a
// comment heading, then one line "STRnnn = ¶text¶" per index, 0 to kMessageCount - 1.
QByteArray languageTemplate(const MessageTable& table);

} // namespace marvex
