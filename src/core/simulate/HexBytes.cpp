#include "core/simulate/HexBytes.h"

#include "core/lang/MessageTable.h"

namespace marvex {

namespace {

// The value of an ASCII hex digit; -1 for any other character (digits of other scripts too).
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

Result<QByteArray> readHexBytes(const QString& text, const MessageTable& messages)
{
    if (text.isEmpty())
        return fail(messages.msg(Msg::HexBytesEmpty));
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (hexDigit(text[at]) < 0) {
            // A character outside the BMP is named whole.
            const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
            return fail(messages.msg(Msg::HexBytesNotHexDigit).arg(text, text.mid(at, length)));
        }
    }
    if (text.size() == 1)
        return fail(messages.msg(Msg::HexBytesOneDigit).arg(text));
    if (text.size() % 2 != 0)
        return fail(messages.msg(Msg::HexBytesOddDigits).arg(text).arg(text.size()));
    QByteArray bytes(text.size() / 2, '\0');
    for (qsizetype n = 0; n < bytes.size(); ++n)
        bytes[n] = char(hexDigit(text[2 * n]) * 16 + hexDigit(text[2 * n + 1]));
    return bytes;
}

} // namespace marvex
