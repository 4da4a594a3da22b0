#pragma once
// Texts that hold no bytes of the output area, refused alike by its one reading, by
// marvex-cli simulate --out and by a cell of the Simulator window.
#include <QString>
#include <array>

namespace marvex::test {

inline const std::array kTextsOfNoBytes{
    QString(),                      // nothing
    QStringLiteral("a"),            // one digit
    QStringLiteral("abc"),          // an odd number of digits
    QStringLiteral("xyz"),          // no hex digit
    QStringLiteral("0g"),           // a letter past F
    QStringLiteral(" ab"),          // a blank before
    QStringLiteral("ab "),          // a blank after
    QStringLiteral("+f"),           // a sign
    QStringLiteral("-0"),           // a sign
    QStringLiteral("0x"),           // a prefix
    QStringLiteral("\u0663\u0663"), // digits of another script
    QStringLiteral("\uFF21\uFF22"), // full-width letters
};

} // namespace marvex::test
