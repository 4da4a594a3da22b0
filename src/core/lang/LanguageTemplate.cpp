/*
 * Writes a message table out as a language file that MessageTable can load again.
 */
#include "core/lang/LanguageTemplate.h"

namespace marvex {

QByteArray languageTemplate(const MessageTable& table)
{
    QString text;
    text += QStringLiteral("; Marvex language file. One line per text: STRnnn = \u00B6text\u00B6\r\n");
    text += QStringLiteral("; The pilcrows keep leading and trailing blanks; \"/#/\" starts a comment.\r\n");
    // The text is put in last, so a %1 inside it stays as it is.
    for (int i = 0; i < table.Message_Count(); ++i)
        text += QStringLiteral("STR%1 = \u00B6%2\u00B6\r\n").arg(i, 3, 10, QLatin1Char('0')).arg(table.msg(i));
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace marvex
