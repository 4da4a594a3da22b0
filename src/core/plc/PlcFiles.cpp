/*
 * Turns a PlcVariableList into a file a PLC programming tool can import: a PLCopen XML project,
 * structured text, or a tag table as CSV or .xlsx. writePlcFile picks the builder for the format,
 * and plcPreview runs the text builders on a shortened list. Addresses follow list.target, not the
 * format being written. Structured text also gets conversion functions for the signals, which find
 * each other by name endings such as _bits and _code; a called function is written ahead of its
 * caller, and plcConfigurationName keeps clear of the same endings.
 */
#include "core/plc/PlcFiles.h"

#include "core/lang/MessageTable.h"
#include "core/plc/PlcXlsx.h"
#include "core/signals/SignalCodec.h"
#include "core/tables/Csv.h"
#include "foundation/Files.h"
#include "foundation/ProductIdentity.h"
#include "foundation/XmlDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <limits>

namespace marvex {

namespace {

// Ends each line of the structured text; plcPreview takes it off again when it splits a text into
// lines.
const QString kCrLf = QStringLiteral("\r\n");

QString areaNote(const PlcVariableList& list, PlcArea area, const MessageTable& messages)
{
    return messages.msg(area == PlcArea::Input ? Msg::PlcInputAreaNote : Msg::PlcOutputAreaNote)
        .arg(list.bases.of(area));
}

QString header(const PlcVariableList& list, const MessageTable& messages)
{
    return messages.msg(Msg::PlcHeader).arg(list.configuration, QString::fromUtf8(ProductIdentity::kVersion));
}

// Both declaration writers ask this before they open a block, since a block without variables is
// refused by some tools and declared empty by others.
bool hasVariables(const PlcVariableList& list, PlcArea area)
{
    return std::any_of(list.variables.begin(), list.variables.end(),
                       [area](const PlcVariable& v) { return v.area == area; });
}

// A text inside (* ... *): no comment may end or open within it.
QString inComment(QString text)
{
    // A blank goes between the two characters of each delimiter. Overlapping ones come apart as
    // well: "(*)" becomes "(* )" in the first step and "( * )" in the second.
    text.replace(QStringLiteral("*)"), QStringLiteral("* )"));
    text.replace(QStringLiteral("(*"), QStringLiteral("( *"));
    return text;
}

// A line of the declarations that holds only a comment.
QString commentLine(const QString& text)
{
    // The blanks inside the delimiters matter: without them a text starting with ")" or ending
    // with "(" would form a new delimiter together with the asterisk beside it.
    return QStringLiteral("(* ") + inComment(text) + QStringLiteral(" *)") + kCrLf;
}

// The XHTML paragraph a PLCopen documentation element holds.
void addDocumentation(pugi::xml_node parent, const QString& text)
{
    // The xhtml prefix is declared on the paragraph itself, so the root element needs no
    // declaration for it.
    pugi::xml_node p = parent.append_child("documentation").append_child("xhtml:p");
    p.append_attribute("xmlns:xhtml") = "http://www.w3.org/1999/xhtml";
    p.text().set(text.toUtf8().constData());
}

// PLCopen names an elementary type by an empty element, and an array by its dimensions followed by
// the type of its elements.
void addType(pugi::xml_node variable, const PlcVariable& v)
{
    pugi::xml_node type = variable.append_child("type");
    switch (v.type) {
    case PlcType::Bool: type.append_child("BOOL"); break;
    case PlcType::Byte: type.append_child("BYTE"); break;
    case PlcType::Word: type.append_child("WORD"); break;
    case PlcType::Int: type.append_child("INT"); break;
    case PlcType::UInt: type.append_child("UINT"); break;
    case PlcType::DInt: type.append_child("DINT"); break;
    case PlcType::UDInt: type.append_child("UDINT"); break;
    case PlcType::Real: type.append_child("REAL"); break;
    case PlcType::LInt: type.append_child("LINT"); break;
    case PlcType::ULInt: type.append_child("ULINT"); break;
    case PlcType::LReal: type.append_child("LREAL"); break;
    case PlcType::WordArray: {
        pugi::xml_node array = type.append_child("array");
        pugi::xml_node dimension = array.append_child("dimension");
        dimension.append_attribute("lower") = "0";
        // The upper bound is inclusive: 10 words give 0 to 9, the same bounds as in plcTypeName.
        dimension.append_attribute("upper") = QByteArray::number(v.count - 1).constData();
        array.append_child("baseType").append_child("WORD");
        break;
    }
    }
}

// A CSV field a spreadsheet program would take as a formula (a text starting with =, +, -, @,
// a tab or a carriage return, as a Mnemonic or a configuration's name may) gets a single quote
// in front, so that opening the table runs nothing. The .xlsx form holds every cell as text.
QString asCsvText(const QString& field)
{
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    // The empty field is tested first, since front() needs a character. A name "-P1" becomes
    // "'-P1"; an address such as %IW256 starts with a percent sign and stays as it is.
    if (!field.isEmpty() && kFormulaStarts.contains(field.front()))
        return QLatin1Char('\'') + field;
    return field;
}

// The spelling of the tag table's Data Type column. An array gives the type of its elements,
// without its length.
QString tagType(PlcType type)
{
    switch (type) {
    case PlcType::Bool: return QStringLiteral("Bool");
    case PlcType::Byte: return QStringLiteral("Byte");
    case PlcType::Word:
    case PlcType::WordArray: return QStringLiteral("Word");
    case PlcType::Int: return QStringLiteral("Int");
    case PlcType::UInt: return QStringLiteral("UInt");
    case PlcType::DInt: return QStringLiteral("DInt");
    case PlcType::UDInt: return QStringLiteral("UDInt");
    case PlcType::Real: return QStringLiteral("Real");
    case PlcType::LInt: return QStringLiteral("LInt");
    case PlcType::ULInt: return QStringLiteral("ULInt");
    case PlcType::LReal: return QStringLiteral("LReal");
    }
    return {};
}

// A number as a REAL literal: 0.1, 5.0, 1.0E+100.
QString realLiteral(double value)
{
    // The exponent is split off before the decimal point is looked for, so that ".0" lands on the
    // mantissa: 5e-07 becomes "5" and "E-07", then 5.0E-07. Appended to the whole text, it would
    // follow the exponent and make no literal.
    QString text = numberText(value);
    QString exponent;
    if (const qsizetype e = text.indexOf(QLatin1Char('e')); e >= 0) {
        exponent = QStringLiteral("E") + text.mid(e + 1);
        text.truncate(e);
    }
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text + exponent;
}

// A number as an LREAL literal: LREAL#0.1, LREAL#-5.0.
QString lrealLiteral(double value)
{
    return QStringLiteral("LREAL#") + realLiteral(value);
}

// The IEC 61131-3 name of a signal's value type; a STRING of n registers holds 2n characters.
QString valueTypeName(const SignalType& type)
{
    switch (type.type) {
    case DataType::Bool: return QStringLiteral("BOOL");
    case DataType::Int16: return QStringLiteral("INT");
    case DataType::UInt16: return QStringLiteral("UINT");
    case DataType::Int32: return QStringLiteral("DINT");
    case DataType::UInt32: return QStringLiteral("UDINT");
    case DataType::Float32: return QStringLiteral("REAL");
    case DataType::Int64: return QStringLiteral("LINT");
    case DataType::UInt64: return QStringLiteral("ULINT");
    case DataType::Float64: return QStringLiteral("LREAL");
    case DataType::String: return QStringLiteral("STRING[%1]").arg(2 * type.length);
    }
    return {};
}

// Decides between LREAL and REAL for the engineering value. scalingFunction and
// inverseScalingFunction both ask it, so that the type one returns is the type the other takes.
bool isLong(const SignalType& type)
{
    return type.type == DataType::Int64 || type.type == DataType::UInt64 || type.type == DataType::Float64;
}

// The bit string of as many bytes: WORD, DWORD, LWORD.
QString bitStringOf(int bytes)
{
    // Any count but 2 and 4 gives LWORD. The callers also pass the length of a STRING, for
    // instance 20 bytes, and then leave the result unused.
    return bytes == 2 ? QStringLiteral("WORD") : bytes == 4 ? QStringLiteral("DWORD") : QStringLiteral("LWORD");
}

// Leaves the declaration open: the caller adds the variable sections, the body and END_FUNCTION.
// The comment gets its delimiters split by commentLine, so callers pass signal names and units as
// they are.
QString functionHead(const QString& function, const QString& result, const QString& comment)
{
    return QStringLiteral("FUNCTION %1 : %2").arg(function, result) + kCrLf + commentLine(comment);
}

// What a function's comment starts with: the signal, its type and the call.
QString signalCall(const PlcSignalValue& value, const QString& call, const MessageTable& messages)
{
    return messages.msg(Msg::PlcSignalOf).arg(value.signal, plcSignalTypeText(value.type, value.order, messages))
           + QStringLiteral(": ") + call;
}

// A STRING of every character but NUL, the character with code k at position k, so that FIND and
// MID turn a character into its code and back with the standard functions alone.
QString charactersConstant()
{
    QString text = QStringLiteral("VAR CONSTANT") + kCrLf + QStringLiteral("    chars : STRING[255] := '");
    // Each character is written as a dollar sign and two hex digits, "A" as $41, so that a quote
    // or a dollar sign of the set cannot end or alter the literal. Counting starts at 1 because
    // IEC string positions do: FIND(chars, 'A') gives 65 and MID(chars, 1, 65) gives 'A'. Code 0
    // has no position, so the functions that use the constant treat it apart.
    for (int code = 1; code <= 0xFF; ++code)
        text += QLatin1Char('$') + QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    return text + QStringLiteral("';") + kCrLf + QStringLiteral("END_VAR") + kCrLf;
}

// The variables of the list a value's functions take or give, in the order of value.variables;
// empty where one of them is missing (a preview of the first variables only).
std::vector<const PlcVariable*> variablesOf(const PlcSignalValue& value, const PlcVariableList& list)
{
    // The names form the outer loop so that the result keeps their order, which numbers the inputs
    // in0, in1 and so on of the assembling function. The pointers lead into list.variables and
    // hold only while that vector is unchanged.
    std::vector<const PlcVariable*> found;
    for (const QString& name : value.variables)
        for (const PlcVariable& v : list.variables)
            if (v.area == value.area && v.name == name)
                found.push_back(&v);
    // A part of the variables is as good as none: a function built from it would read or write an
    // incomplete value.
    if (found.size() != std::size_t(value.variables.size()))
        return {};
    return found;
}

// The variable of those that holds the byte of the image, and the byte's place in it.
std::pair<std::size_t, std::int64_t> holderOf(const std::vector<const PlcVariable*>& vars, std::int64_t byte)
{
    // An array spans several registers, so the place in the variable counts too: in an array of 4
    // words at byte 300, byte 305 lies at place 5, which is the low byte of element 2. An index
    // equal to vars.size() says that no variable holds the byte.
    for (std::size_t i = 0; i < vars.size(); ++i) {
        const std::int64_t at = byte - vars[i]->byte;
        if (at >= 0 && at < plcTypeBytes(vars[i]->type, vars[i]->count))
            return {i, at};
    }
    return {vars.size(), 0};
}

// The function that assembles an assembled value from the bytes its raw variables hold: the
// bytes put together as a bit string, the most significant first, then the bit string taken as
// the value. Integers take the bit string as it is (WORD_TO_INT and the like transfer the bits);
// a REAL or LREAL is computed from its sign, exponent and fraction, which needs no conversion
// that reinterprets bits. A STRING takes its characters up to the first NUL.
QString assemblingFunction(const PlcSignalValue& value, const PlcVariableList& list, const MessageTable& messages)
{
    const std::vector<const PlcVariable*> inputs = variablesOf(value, list);
    // structuredText appends the empty text like any other, so a preview that cuts off the value's
    // variables just shows no function for it.
    if (inputs.empty())
        return {};
    // The expression of one byte of the image.
    auto byteOf = [&](std::int64_t byte) -> QString {
        // A byte that none of the inputs holds counts as zero, which keeps the expression
        // complete.
        const auto [i, at] = holderOf(inputs, byte);
        if (i == inputs.size())
            return QStringLiteral("16#00");
        const PlcVariable& v = *inputs[i];
        QString in = QStringLiteral("in") + QString::number(i);
        if (v.type == PlcType::Byte)
            return in;
        const QString word =
            v.type == PlcType::WordArray ? in + QLatin1Char('[') + QString::number(at / 2) + QLatin1Char(']') : in;
        // The PLC takes a word's first byte in the image as its high byte, so an even place needs
        // the shift and an odd one is what WORD_TO_BYTE leaves. Place 5 of an array in0 gives
        // WORD_TO_BYTE(in0[2]), place 4 gives WORD_TO_BYTE(SHR(in0[2], 8)).
        return at % 2 == 0 ? QStringLiteral("WORD_TO_BYTE(SHR(%1, 8))").arg(word)
                           : QStringLiteral("WORD_TO_BYTE(%1)").arg(word);
    };
    // value.bytes holds places in the image, ordered from the value's most significant byte down.
    // Word order and Swap are therefore already in it: a DINT whose low word comes first at byte
    // 300 has 302, 303, 300, 301, and the code below needs no case for either.
    const int bytes = int(value.bytes.size());
    const bool isText = value.type.type == DataType::String;
    const QString bitString = bitStringOf(bytes);
    const QString type = valueTypeName(value.type);
    const QString function = value.name + QStringLiteral("_value");
    QString comment = signalCall(
        value, function + QLatin1Char('(') + value.variables.join(QStringLiteral(", ")) + QLatin1Char(')'), messages);
    const bool real = value.type.type == DataType::Float32 || value.type.type == DataType::Float64;
    if (real)
        comment += QStringLiteral("; ") + messages.msg(Msg::PlcFloatSpecial);
    if (isText)
        comment += QStringLiteral("; ") + messages.msg(Msg::PlcSignalTextEnds);
    QString result = functionHead(function, type, comment);
    result += QStringLiteral("VAR_INPUT") + kCrLf;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        result +=
            QStringLiteral("    in%1 : %2; (* %3 *)").arg(i).arg(plcTypeName(*inputs[i]), inputs[i]->name) + kCrLf;
    result += QStringLiteral("END_VAR") + kCrLf + QStringLiteral("VAR") + kCrLf;
    // The characters are first copied into an array, because the loop needs an index and the
    // inputs may be separate variables. This branch ends the function itself; the bit string
    // declared after it is for numbers only.
    if (isText) {
        result += QStringLiteral("    codes : ARRAY[0..%1] OF BYTE;").arg(bytes - 1) + kCrLf;
        result += QStringLiteral("    text : %1;").arg(type) + kCrLf + QStringLiteral("    i : INT;") + kCrLf;
        result += QStringLiteral("END_VAR") + kCrLf + charactersConstant();
        for (int k = 0; k < bytes; ++k)
            result += QStringLiteral("    codes[%1] := %2;").arg(k).arg(byteOf(value.bytes[std::size_t(k)])) + kCrLf;
        result += QStringLiteral("    text := '';") + kCrLf;
        result += QStringLiteral("    FOR i := 0 TO %1 DO").arg(bytes - 1) + kCrLf;
        // The NUL test has to stand before MID: code 0 would ask for position 0, which a STRING
        // does not have. It also ends the text, so whatever lies behind the first NUL is dropped.
        result += QStringLiteral("        IF codes[i] = 16#00 THEN") + kCrLf + QStringLiteral("            EXIT;")
                  + kCrLf + QStringLiteral("        END_IF;") + kCrLf;
        result += QStringLiteral("        text := CONCAT(text, MID(chars, 1, BYTE_TO_INT(codes[i])));") + kCrLf;
        result += QStringLiteral("    END_FOR;") + kCrLf;
        result += QStringLiteral("    %1 := text;").arg(function) + kCrLf;
        return result + QStringLiteral("END_FUNCTION") + kCrLf;
    }
    result += QStringLiteral("    bits : %1;").arg(bitString) + kCrLf;
    if (real)
        result += QStringLiteral("    e : INT;") + kCrLf + QStringLiteral("    m : %1;").arg(type) + kCrLf
                  + QStringLiteral("    v : %1;").arg(type) + kCrLf;
    result += QStringLiteral("END_VAR") + kCrLf;
    // Each byte is widened to the full bit string before it is shifted; shifted as a BYTE it would
    // lose its bits. With 4 bytes the shifts are 24, 16, 8 and 0, and the last part goes in
    // without SHL.
    QStringList parts;
    for (int k = 0; k < bytes; ++k) {
        const QString part = QStringLiteral("BYTE_TO_%1(%2)").arg(bitString, byteOf(value.bytes[std::size_t(k)]));
        const int shift = 8 * (bytes - 1 - k);
        parts << (shift == 0 ? part : QStringLiteral("SHL(%1, %2)").arg(part).arg(shift));
    }
    result += QStringLiteral("    bits := ") + parts.join(QStringLiteral(" OR ")) + QLatin1Char(';') + kCrLf;
    if (!real) {
        // The conversion keeps the bits, so a WORD of 16#FFFE gives the INT -2.
        result += QStringLiteral("    %1 := %2_TO_%3(bits);").arg(function, bitString, type) + kCrLf;
    } else {
        const bool single = value.type.type == DataType::Float32;
        // Sign, exponent and fraction: single 1, 8, 23 bits, double 1, 11, 52.
        const QString two = single ? QStringLiteral("2.0") : QStringLiteral("LREAL#2.0");
        // The fraction goes through a signed integer because that conversion yields its number.
        // The mask leaves 23 or 52 bits, so the integer is never negative and the REAL or LREAL
        // holds it exactly.
        const QString toFraction = single ? QStringLiteral("DINT_TO_REAL(DWORD_TO_DINT(bits AND 16#7FFFFF))")
                                          : QStringLiteral("LINT_TO_LREAL(LWORD_TO_LINT(bits AND 16#FFFFFFFFFFFFF))");
        // After the shift the sign still stands above the exponent; the mask takes it off.
        result += QStringLiteral("    e := %1_TO_INT(SHR(bits, %2) AND %3);")
                      .arg(bitString, single ? QStringLiteral("23") : QStringLiteral("52"),
                           single ? QStringLiteral("16#FF") : QStringLiteral("16#7FF"))
                  + kCrLf;
        result += QStringLiteral("    m := ") + toFraction + QLatin1Char(';') + kCrLf;
        // Exponent 0 stands for zero and the subnormal numbers, which have no implied leading 1:
        // the fraction counts in steps of 2^-149 or 2^-1074. A fraction of 0 gives 0.0.
        result += QStringLiteral("    IF e = 0 THEN") + kCrLf;
        result += QStringLiteral("        v := m * EXPT(%1, %2);")
                      .arg(two, single ? QStringLiteral("-149") : QStringLiteral("-1074"))
                  + kCrLf;
        // The highest exponent marks infinities and NaN; both give 0.0, so that no such value
        // enters the PLC's arithmetic.
        result += QStringLiteral("    ELSIF e = %1 THEN").arg(single ? 255 : 2047) + kCrLf;
        result += QStringLiteral("        v := 0.0;") + kCrLf + QStringLiteral("    ELSE") + kCrLf;
        // The added constant is the implied leading 1, 2^23 or 2^52, and the number taken from e
        // is the bias plus the fraction bits, 127 + 23 or 1023 + 52. Traced for 16#40200000: e is
        // 128 and m is 2097152, so (2097152 + 8388608) * 2^-22 gives 2.5.
        result += QStringLiteral("        v := (m + %1) * EXPT(%2, e - %3);")
                      .arg(single ? QStringLiteral("8388608.0") : QStringLiteral("LREAL#4503599627370496.0"), two,
                           single ? QStringLiteral("150") : QStringLiteral("1075"))
                  + kCrLf;
        result += QStringLiteral("    END_IF;") + kCrLf;
        // The sign comes last, as the branches above compute the magnitude only.
        result += QStringLiteral("    IF (bits AND %1) <> 0 THEN")
                      .arg(single ? QStringLiteral("16#80000000") : QStringLiteral("16#8000000000000000"))
                  + kCrLf;
        result += QStringLiteral("        v := -v;") + kCrLf + QStringLiteral("    END_IF;") + kCrLf;
        result += QStringLiteral("    %1 := v;").arg(function) + kCrLf;
    }
    return result + QStringLiteral("END_FUNCTION") + kCrLf;
}

// The function that scales a value to its engineering value: raw × scale + offset, a REAL (an
// LREAL for the 64-bit types).
QString scalingFunction(const PlcSignalValue& value, const MessageTable& messages)
{
    const QString type = valueTypeName(value.type);
    const QString result = isLong(value.type) ? QStringLiteral("LREAL") : QStringLiteral("REAL");
    const QString function = value.name + QStringLiteral("_EU");
    // The call shown in the comment names what to pass: the variable itself for a direct value,
    // otherwise the result of the assembling function.
    const QString argument =
        value.direct ? value.variables.value(0, value.name) : value.name + QStringLiteral("_value(...)");
    QString comment = signalCall(value, function + QLatin1Char('(') + argument + QStringLiteral("); "), messages)
                      + messages.msg(Msg::PlcSignalScaling).arg(numberText(value.scale), numberText(value.offset));
    if (!value.units.isEmpty())
        comment += QLatin1Char(' ') + messages.msg(Msg::PlcSignalUnits).arg(value.units);
    // A raw value that already has the result's type goes in unconverted, since there is no
    // REAL_TO_REAL to call; an INT becomes INT_TO_REAL(raw).
    const QString raw = type == result ? QStringLiteral("raw") : QStringLiteral("%1_TO_%2(raw)").arg(type, result);
    // A negative scale gets parentheses, so that its sign does not stand right behind the
    // multiplication sign.
    QString expression =
        raw + QStringLiteral(" * ")
        + (value.scale < 0 ? QLatin1Char('(') + realLiteral(value.scale) + QLatin1Char(')') : realLiteral(value.scale));
    // The sign of the offset becomes the operator, and an offset of 0 adds no term. An INT with
    // scale 0.1 and offset -40 gives INT_TO_REAL(raw) * 0.1 - 40.0, which turns 650 into 25.0.
    if (value.offset > 0)
        expression += QStringLiteral(" + ") + realLiteral(value.offset);
    else if (value.offset < 0)
        expression += QStringLiteral(" - ") + realLiteral(-value.offset);
    return QStringLiteral("FUNCTION %1 : %2").arg(function, result) + kCrLf + commentLine(comment)
           + QStringLiteral("VAR_INPUT") + kCrLf + QStringLiteral("    raw : %1;").arg(type) + kCrLf
           + QStringLiteral("END_VAR") + kCrLf + QStringLiteral("    %1 := %2;").arg(function, expression) + kCrLf
           + QStringLiteral("END_FUNCTION") + kCrLf;
}

// The function that gives an output signal's raw value from its engineering value:
// (eu − offset) / scale computed in LREAL as the codec computes it, then for an integer type
// limited to its range and rounded to the nearest whole number, halves away from zero (the
// conversion rounds to the nearest, a half either way by the tool: the half is put right after).
QString inverseScalingFunction(const PlcSignalValue& value, const MessageTable& messages)
{
    const QString type = valueTypeName(value.type);
    const QString function = value.name + QStringLiteral("_from_EU");
    const bool real = value.type.type == DataType::Float32 || value.type.type == DataType::Float64;
    QString comment =
        signalCall(value, function + QStringLiteral("(eu); "), messages)
        + messages.msg(Msg::PlcSignalInverseScaling).arg(numberText(value.scale), numberText(value.offset));
    // Only integer types are rounded and limited, so only their comment says so; the floating
    // types return further down before those steps.
    if (!real) {
        comment += QStringLiteral(", ") + messages.msg(Msg::PlcSignalRounded);
        comment += QStringLiteral(", ") + messages.msg(Msg::PlcSignalLimited).arg(signalTypeName(value.type));
    }
    if (!value.units.isEmpty())
        comment += QLatin1Char(' ') + messages.msg(Msg::PlcSignalUnits).arg(value.units);
    QString text = functionHead(function, type, comment);
    text += QStringLiteral("VAR_INPUT") + kCrLf
            + QStringLiteral("    eu : %1;").arg(isLong(value.type) ? QStringLiteral("LREAL") : QStringLiteral("REAL"))
            + kCrLf + QStringLiteral("END_VAR") + kCrLf + QStringLiteral("VAR") + kCrLf
            + QStringLiteral("    x : LREAL;") + kCrLf;
    if (!real)
        text += QStringLiteral("    whole : %1;").arg(type) + kCrLf;
    text += QStringLiteral("END_VAR") + kCrLf;
    // The value is widened before the offset is taken off, so that no step of the computation runs
    // in REAL.
    QString x = isLong(value.type) ? QStringLiteral("eu") : QStringLiteral("REAL_TO_LREAL(eu)");
    // A negative offset needs no case of its own, because the LREAL# prefix stands between the two
    // minus signs.
    if (value.offset != 0)
        x = QLatin1Char('(') + x + QStringLiteral(" - ") + lrealLiteral(value.offset) + QLatin1Char(')');
    // With scale 0.1 and offset -40, an eu of 25.0 gives (25.0 + 40.0) / 0.1 = 650, the raw value
    // scalingFunction started from.
    text += QStringLiteral("    x := %1 / %2;").arg(x, lrealLiteral(value.scale)) + kCrLf;
    if (value.type.type == DataType::Float64)
        return text + QStringLiteral("    %1 := x;").arg(function) + kCrLf + QStringLiteral("END_FUNCTION") + kCrLf;
    if (real)
        return text + QStringLiteral("    %1 := LREAL_TO_REAL(x);").arg(function) + kCrLf
               + QStringLiteral("END_FUNCTION") + kCrLf;
    // The range as LREAL: the greatest LREAL not beyond the greatest value (2^63 and 2^64 are
    // beyond LINT and ULINT).
    const SignalCoding coding{ModbusTable::HoldingRegister, value.type, WordOrder::ABCD, 0};
    // heldByteCount takes a coding rather than a type, which is why one is built around the
    // value's type. An INT gives 16 bits and the range -32768 to 32767, a UINT 0 to 65535.
    const int bits = 8 * heldByteCount(coding);
    const bool sign =
        value.type.type == DataType::Int16 || value.type.type == DataType::Int32 || value.type.type == DataType::Int64;
    const double least = sign ? -std::ldexp(1.0, bits - 1) : 0.0;
    // At 64 bits, subtracting 1 from 2^63 or 2^64 would round back to the same double. nextafter
    // steps to the double below instead: 2^63 - 1024 for LINT and 2^64 - 2048 for ULINT.
    const double greatest =
        bits == 64 ? std::nextafter(std::ldexp(1.0, sign ? 63 : 64), 0.0) : std::ldexp(1.0, sign ? bits - 1 : bits) - 1;
    const QString back = type + QStringLiteral("_TO_LREAL(whole)");
    // The limit has to come before the conversion, whose result for a number beyond the type
    // depends on the tool. It also leaves room for the correction that follows: a half inside the
    // range of an INT is at most 32766.5, and one more than 32766 still fits.
    text += QStringLiteral("    x := LIMIT(%1, x, %2);").arg(lrealLiteral(least), lrealLiteral(greatest)) + kCrLf;
    text += QStringLiteral("    whole := LREAL_TO_%1(x);").arg(type) + kCrLf;
    // If the tool makes 2 of 2.5, the difference is 0.5 and whole becomes 3; if it makes 3, the
    // difference is -0.5 and nothing happens. The other branch mirrors this: -2.5 turned into -2
    // becomes -3. Without both, the same program could send different values on different PLCs.
    text += QStringLiteral("    IF x - %1 = LREAL#0.5 AND x > LREAL#0.0 THEN").arg(back) + kCrLf;
    text += QStringLiteral("        whole := whole + 1;") + kCrLf;
    text += QStringLiteral("    ELSIF %1 - x = LREAL#0.5 AND x < LREAL#0.0 THEN").arg(back) + kCrLf;
    text += QStringLiteral("        whole := whole - 1;") + kCrLf + QStringLiteral("    END_IF;") + kCrLf;
    return text + QStringLiteral("    %1 := whole;").arg(function) + kCrLf + QStringLiteral("END_FUNCTION") + kCrLf;
}

// The function that gives the bits of an output value, the most significant first: an integer's
// bits as they are (INT_TO_WORD and the like transfer them); a REAL's or LREAL's sign, exponent
// and fraction computed, which needs no conversion that reinterprets bits (a NaN gives the quiet
// NaN, −0.0 gives 0.0).
QString bitsFunction(const PlcSignalValue& value, const MessageTable& messages)
{
    const QString type = valueTypeName(value.type);
    const QString bitString = bitStringOf(2 * value.type.registers());
    const QString function = value.name + QStringLiteral("_bits");
    QString text = functionHead(function, bitString,
                                signalCall(value, function + QStringLiteral("(value), "), messages)
                                    + messages.msg(Msg::PlcSignalBits))
                   + QStringLiteral("VAR_INPUT") + kCrLf + QStringLiteral("    value : %1;").arg(type) + kCrLf
                   + QStringLiteral("END_VAR") + kCrLf;
    const bool single = value.type.type == DataType::Float32;
    // Every type but REAL and LREAL ends here with a single conversion; the rest of the function
    // computes the bits of those two.
    if (!single && value.type.type != DataType::Float64)
        return text + QStringLiteral("    %1 := %2_TO_%3(value);").arg(function, type, bitString) + kCrLf
               + QStringLiteral("END_FUNCTION") + kCrLf;
    // Single: 1, 8 and 23 bits; double: 1, 11 and 52.
    const int fraction = single ? 23 : 52;
    // The bias and the fraction width give all the constants that follow, so the single and the
    // double form share one set of lines.
    const int bias = single ? 127 : 1023;
    // LREAL constants carry their type prefix, REAL ones stay bare, so that neither form mixes the
    // two types in an expression.
    const QString literal = single ? QStringLiteral("%1") : QStringLiteral("LREAL#%1");
    const auto number = [&](double n) { return literal.arg(realLiteral(n)); };
    const QString integer = single ? QStringLiteral("DINT") : QStringLiteral("LINT");
    // The smallest normal number, 2^-126 or 2^-1022. From there up the exponent field is at least
    // 1.
    const double smallest = single ? double(std::numeric_limits<float>::min()) : std::numeric_limits<double>::min();
    text += QStringLiteral("VAR") + kCrLf + QStringLiteral("    a : %1;").arg(type) + kCrLf
            + QStringLiteral("    m : %1;").arg(type) + kCrLf + QStringLiteral("    e : INT;") + kCrLf
            + QStringLiteral("    bits : %1;").arg(bitString) + kCrLf + QStringLiteral("END_VAR") + kCrLf;
    // The order of the tests matters. NaN is caught first, being the only value unequal to itself,
    // because each later comparison with it would fail. Infinity must not reach the loops: divided
    // by 65536 it stays infinite and the first WHILE would not end. Below the smallest normal
    // number the fraction alone is the bit pattern: for a REAL, 2^-149 times 2^126 times 2^23
    // gives 1, whereas 2^149 as one factor would exceed the type.
    QStringList lines{
        QStringLiteral("IF value <> value THEN"),
        QStringLiteral("    bits := %1;")
            .arg(single ? QStringLiteral("16#7FC00000") : QStringLiteral("16#7FF8000000000000")),
        QStringLiteral("ELSE"),
        QStringLiteral("    a := ABS(value);"),
        // Only an infinity less itself is no number: no literal at the edge of the type's range.
        QStringLiteral("    IF a - a <> %1 THEN").arg(number(0)),
        QStringLiteral("        bits := %1;")
            .arg(single ? QStringLiteral("16#7F800000") : QStringLiteral("16#7FF0000000000000")),
        QStringLiteral("    ELSIF a < %1 THEN").arg(number(smallest)),
        // Zero and the subnormal numbers: the fraction alone, a × 2^(bias − 1 + fraction bits),
        // scaled in two steps that stay within the type.
        QStringLiteral("        bits := %1_TO_%2(%3_TO_%1(a * EXPT(%4, %5) * %6));")
            .arg(integer, bitString, type, number(2), QString::number(bias - 1), number(std::ldexp(1.0, fraction))),
        QStringLiteral("    ELSE"),
        QStringLiteral("        m := a;"),
        QStringLiteral("        e := 0;"),
    };
    // m brought into [1, 2) by powers of two, 2^16 at a time first, so that no loop runs long.
    const auto scaling = [&](const char* test, double bound, const char* op, double factor, const char* step) {
        // Writes one loop that moves m by a power of two and counts the same power in e. m times
        // 2^e stays equal to the value throughout, and no bit of m is lost.
        lines << QStringLiteral("        WHILE m %1 %2 DO").arg(QLatin1String(test), number(bound))
              << QStringLiteral("            m := m %1 %2;").arg(QLatin1String(op), number(factor))
              << QStringLiteral("            e := e %1;").arg(QLatin1String(step))
              << QStringLiteral("        END_WHILE;");
    };
    // The single steps must come last, because the second loop can overshoot: 0.5 becomes 32768
    // with e = -16, and 15 halvings then bring it to 1 with e = -1. The large steps keep the count
    // low: 2^1023 takes 63 of them and 15 single ones.
    scaling(">=", 65536, "/", 65536, "+ 16");
    scaling("<", 1, "*", 65536, "- 16");
    scaling(">=", 2, "/", 2, "+ 1");
    // m - 1 drops the leading 1, and times 2^23 or 2^52 it is a whole number, so the conversion
    // has nothing to round. For 2.5, m is 1.25 and e is 1: the exponent field is 128 and the
    // fraction 2097152, together 16#40200000, the pattern assemblingFunction turns back into 2.5.
    // The sign bit is added afterwards, since a is the absolute value.
    lines << QStringList{
        QStringLiteral("        bits := SHL(INT_TO_%1(e + %2), %3) OR %4_TO_%1(%5_TO_%4((m - %6) * %7));")
            .arg(bitString, QString::number(bias), QString::number(fraction), integer, type, number(1),
                 number(std::ldexp(1.0, fraction))),
        QStringLiteral("    END_IF;"),
        QStringLiteral("    IF value < %1 THEN").arg(number(0)),
        QStringLiteral("        bits := bits OR %1;")
            .arg(single ? QStringLiteral("16#80000000") : QStringLiteral("16#8000000000000000")),
        QStringLiteral("    END_IF;"),
        QStringLiteral("END_IF;"),
        QStringLiteral("%1 := bits;").arg(function),
    };
    for (const QString& line : lines)
        text += QStringLiteral("    ") + line + kCrLf;
    return text + QStringLiteral("END_FUNCTION") + kCrLf;
}

// The function that gives the code of a character of an output STRING, 0 past the end of the text.
QString codeFunction(const PlcSignalValue& value, const MessageTable& messages)
{
    const QString function = value.name + QStringLiteral("_code");
    QString text = functionHead(function, QStringLiteral("BYTE"),
                                signalCall(value, function + QStringLiteral("(value, pos), "), messages)
                                    + messages.msg(Msg::PlcSignalCharCode));
    text += QStringLiteral("VAR_INPUT") + kCrLf + QStringLiteral("    value : %1;").arg(valueTypeName(value.type))
            + kCrLf + QStringLiteral("    pos : INT;") + kCrLf + QStringLiteral("END_VAR") + kCrLf
            + charactersConstant();
    // Positions past the text give NUL, so a short text fills the rest of its registers with
    // zeros: 'AB' gives 16#41, 16#42, then 16#00. The test comes before MID, which would otherwise
    // be asked for a character that is not there.
    text += QStringLiteral("    IF pos > LEN(value) THEN") + kCrLf;
    text += QStringLiteral("        %1 := 16#00;").arg(function) + kCrLf + QStringLiteral("    ELSE") + kCrLf;
    // The position FIND reports in the constant is the character's code, the reverse of the MID
    // lookup in assemblingFunction.
    text += QStringLiteral("        %1 := INT_TO_BYTE(FIND(chars, MID(value, 1, pos)));").arg(function) + kCrLf;
    return text + QStringLiteral("    END_IF;") + kCrLf + QStringLiteral("END_FUNCTION") + kCrLf;
}

// The functions that give the raw variables of an output value not written directly: one per
// register as the WORD at its place holds it, or one per byte where its bytes are BYTEs, each
// from the value's bytes that lie there (with Swap on, the register's low byte first).
QString wordFunctions(const PlcSignalValue& value, const PlcVariableList& list, const MessageTable& messages)
{
    const std::vector<const PlcVariable*> outputs = variablesOf(value, list);
    if (outputs.empty())
        return {};
    const bool isText = value.type.type == DataType::String;
    const int bytes = int(value.bytes.size());
    const QString bitString = bitStringOf(2 * value.type.registers());
    // Registers are counted from the lowest byte in the image. That need not be the first entry of
    // value.bytes: with 302, 303, 300, 301 the value starts at 300.
    const std::int64_t first = *std::min_element(value.bytes.begin(), value.bytes.end());
    // The expression of the value's byte at a byte of the image.
    const auto byteAt = [&](std::int64_t image) -> QString {
        // Goes from a place in the image back to the byte of the value, the reverse of the
        // assembling function. With the bytes 302, 303, 300, 301, image byte 300 is entry 2 and
        // its shift is 8 * (4 - 1 - 2) = 8. For a text the entry plus 1 is the character's
        // position.
        const auto k = int(std::find(value.bytes.begin(), value.bytes.end(), image) - value.bytes.begin());
        if (isText)
            return QStringLiteral("%1_code(value, %2)").arg(value.name).arg(k + 1);
        const int shift = 8 * (bytes - 1 - k);
        return shift == 0 ? QStringLiteral("%1_TO_BYTE(bits)").arg(bitString)
                          : QStringLiteral("%1_TO_BYTE(SHR(bits, %2))").arg(bitString).arg(shift);
    };
    // Wraps an expression into a function of its own that takes the whole value. For numbers it
    // first calls the _bits function, whose result the expression reads as bits; a text's
    // expression calls _code directly. The blank line in front is part of the result, so these
    // functions can be appended one after another.
    const auto function = [&](const QString& name, const QString& result, const QString& target,
                              const QString& expression) {
        QString text = functionHead(
            name, result,
            signalCall(value, target + QStringLiteral(" := ") + name + QStringLiteral("(value)"), messages));
        text += QStringLiteral("VAR_INPUT") + kCrLf + QStringLiteral("    value : %1;").arg(valueTypeName(value.type))
                + kCrLf + QStringLiteral("END_VAR") + kCrLf;
        if (!isText)
            text += QStringLiteral("VAR") + kCrLf + QStringLiteral("    bits : %1;").arg(bitString) + kCrLf
                    + QStringLiteral("END_VAR") + kCrLf + QStringLiteral("    bits := %1_bits(value);").arg(value.name)
                    + kCrLf;
        return kCrLf + text + QStringLiteral("    %1 := %2;").arg(name, expression) + kCrLf
               + QStringLiteral("END_FUNCTION") + kCrLf;
    };
    QString text;
    // Each register is two bytes further on; the variable that holds its first byte decides
    // whether it gets one WORD function or two BYTE functions.
    for (int reg = 0; reg < value.type.registers(); ++reg) {
        const std::int64_t at = first + std::int64_t{2} * reg;
        const auto [i, in] = holderOf(outputs, at);
        if (i == outputs.size())
            continue;
        const PlcVariable& v = *outputs[i];
        if (v.type == PlcType::Byte) {
            // The register's high byte lies first unless the request swaps.
            for (const std::int64_t byte : {at, at + 1}) {
                // The holder is looked up again for each byte, because the two halves of a
                // register may be separate BYTE variables.
                const auto [j, unused] = holderOf(outputs, byte);
                // This decides the name only: with Swap off the first byte is the high one, with
                // Swap on the low one. What the byte contains comes from byteAt, where the order
                // is already part of value.bytes.
                const bool high = (byte == at) != value.swap;
                const QString name =
                    plcWordFunction(value.name, reg, high ? PlcRegisterPart::HighByte : PlcRegisterPart::LowByte);
                text += function(name, QStringLiteral("BYTE"), outputs[j]->name, byteAt(byte));
            }
            continue;
        }
        // The target appears only in the comment, as the left side of the call to write. In an
        // array at byte 300, the register at byte 304 has place 4 and is element 2.
        const QString target = v.type == PlcType::WordArray
                                   ? v.name + QLatin1Char('[') + QString::number(in / 2) + QLatin1Char(']')
                                   : v.name;
        // The first byte in the image becomes the high byte of the WORD, matching how byteOf takes
        // words apart on the input side.
        text +=
            function(plcWordFunction(value.name, reg, PlcRegisterPart::Word), QStringLiteral("WORD"), target,
                     QStringLiteral("SHL(BYTE_TO_WORD(%1), 8) OR BYTE_TO_WORD(%2)").arg(byteAt(at), byteAt(at + 1)));
    }
    return text;
}

// The tag table's CSV records.
QString tagTableCsvText(const PlcVariableList& list)
{
    QString text;
    // The row is a copy, so that the quotes asCsvText adds stay out of the rows the .xlsx form
    // takes. The byte order mark is left to tagTableCsv, because the preview shows this text as it
    // is.
    for (QStringList row : tagTableRows(list)) {
        for (QString& field : row)
            field = asCsvText(field);
        text += csv::recordLine(row);
    }
    return text;
}

} // namespace

std::optional<PlcFormat> plcFormatOf(const QString& name, const QString& file)
{
    if (name == QLatin1String("plcopen"))
        return PlcFormat::PlcOpen;
    if (name == QLatin1String("st"))
        return PlcFormat::StructuredText;
    // Only for "tags" does the file name count: an ending of .csv in either case gives CSV, any
    // other or none gives .xlsx. The format names themselves must match exactly.
    if (name == QLatin1String("tags"))
        return file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? PlcFormat::TagsCsv : PlcFormat::TagsXlsx;
    return std::nullopt;
}

// The target belongs to the list, and the writers read it from there. A list made for one format
// and written in another keeps the addresses of the first.
PlcTarget plcTargetOf(PlcFormat format)
{
    if (format == PlcFormat::TagsXlsx || format == PlcFormat::TagsCsv)
        return {false, false};
    return {true, true};
}

QString plcFileExtension(PlcFormat format)
{
    switch (format) {
    case PlcFormat::PlcOpen: return QStringLiteral(".xml");
    case PlcFormat::StructuredText: return QStringLiteral(".st");
    case PlcFormat::TagsXlsx: return QStringLiteral(".xlsx");
    case PlcFormat::TagsCsv: return QStringLiteral(".csv");
    }
    return {};
}

QString plcFileName(const QString& chosen, PlcFormat format)
{
    // A suffix that was typed stays, even if it does not fit the format. "tags" gets the
    // extension, while "plant.v2" counts as having one and is left alone.
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + plcFileExtension(format) : chosen;
}

bool plcFormatAvailable(PlcFormat format)
{
    return format != PlcFormat::TagsXlsx || xlsxWriterAvailable();
}

// With word addresses the number counts units of the variable's own size, otherwise bytes. Byte
// 264 is %IW132 for a WORD, %ID66 for a REAL and %IL33 for an LREAL, against %IW264, %ID264 and
// %IL264. The division drops a remainder, so byte 266 would give a DINT the address of byte 264:
// such variables must lie at a multiple of their size. A bit keeps its byte number in both forms
// and only gains the X, %IX264.3 against %I264.3.
QString plcAddress(const PlcVariable& v, bool wordIndexed)
{
    const QString area = v.area == PlcArea::Input ? QStringLiteral("%I") : QStringLiteral("%Q");
    switch (v.type) {
    case PlcType::Bool:
        return area + (wordIndexed ? QStringLiteral("X") : QString()) + QString::number(v.byte) + QLatin1Char('.')
               + QString::number(v.bit);
    case PlcType::Byte: return area + QLatin1Char('B') + QString::number(v.byte);
    case PlcType::Word:
    case PlcType::WordArray:
    case PlcType::Int:
    case PlcType::UInt: return area + QLatin1Char('W') + QString::number(wordIndexed ? v.byte / 2 : v.byte);
    case PlcType::DInt:
    case PlcType::UDInt:
    case PlcType::Real: return area + QLatin1Char('D') + QString::number(wordIndexed ? v.byte / 4 : v.byte);
    case PlcType::LInt:
    case PlcType::ULInt:
    case PlcType::LReal: return area + QLatin1Char('L') + QString::number(wordIndexed ? v.byte / 8 : v.byte);
    }
    return {};
}

// Takes the whole variable, since an array's type includes its length. The same text declares the
// variable and, in assemblingFunction, the input that receives it, so the two types agree.
QString plcTypeName(const PlcVariable& v)
{
    switch (v.type) {
    case PlcType::Bool: return QStringLiteral("BOOL");
    case PlcType::Byte: return QStringLiteral("BYTE");
    case PlcType::Word: return QStringLiteral("WORD");
    case PlcType::WordArray: return QStringLiteral("ARRAY[0..%1] OF WORD").arg(v.count - 1);
    case PlcType::Int: return QStringLiteral("INT");
    case PlcType::UInt: return QStringLiteral("UINT");
    case PlcType::DInt: return QStringLiteral("DINT");
    case PlcType::UDInt: return QStringLiteral("UDINT");
    case PlcType::Real: return QStringLiteral("REAL");
    case PlcType::LInt: return QStringLiteral("LINT");
    case PlcType::ULInt: return QStringLiteral("ULINT");
    case PlcType::LReal: return QStringLiteral("LREAL");
    }
    return {};
}

QString plcConfigurationName(const PlcVariableList& list)
{
    const QString declarable =
        plcDeclarableName(list.configuration, QStringLiteral("Gateway_"), QStringLiteral("Gateway"));
    // Names are compared in upper case because IEC identifiers do not distinguish case: "Pump" and
    // "PUMP" would clash.
    QSet<QString> names;
    for (const PlcVariable& v : list.variables)
        names.insert(v.name.toUpper());
    // The names the functions of the signals may take.
    for (const PlcSignalValue& value : list.values) {
        // All endings are reserved for each value, whether or not it gets the function. An ending
        // added to one of the function writers has to be added here too, or the configuration
        // could take the same name.
        for (const char* end : {"_value", "_EU", "_from_EU", "_bits", "_code"})
            names.insert((value.name + QLatin1String(end)).toUpper());
        for (int reg = 0; reg < value.type.registers(); ++reg)
            for (PlcRegisterPart part : {PlcRegisterPart::Word, PlcRegisterPart::HighByte, PlcRegisterPart::LowByte})
                names.insert(plcWordFunction(value.name, reg, part).toUpper());
    }
    QString name = declarable;
    // If "Line1" is taken, "Line1_Gateway" is tried, then "Line1_Gateway_2" and so on. The set of
    // names is finite, so the loop ends.
    for (int attempt = 1; names.contains(name.toUpper()); ++attempt)
        name = declarable + QStringLiteral("_Gateway")
               + (attempt > 1 ? QLatin1Char('_') + QString::number(attempt) : QString());
    return name;
}

QByteArray plcOpenXml(const PlcVariableList& list, const QDateTime& created, const MessageTable& messages)
{
    XmlDocument doc;
    pugi::xml_node project = doc.addRoot("project");
    project.append_attribute("xmlns") = "http://www.plcopen.org/xml/tc6_0201";
    pugi::xml_node file = project.append_child("fileHeader");
    file.append_attribute("companyName") = "Marvex";
    file.append_attribute("productName") = "Marvex";
    file.append_attribute("productVersion") = ProductIdentity::kVersion;
    // Converted to UTC, so that the same moment gives the same text on machines in different time
    // zones.
    file.append_attribute("creationDateTime") =
        created.toTimeZone(QTimeZone::utc()).toString(Qt::ISODate).toUtf8().constData();
    XmlDocument::setAttribute(file, "contentDescription", header(list, messages));

    pugi::xml_node content = project.append_child("contentHeader");
    XmlDocument::setAttribute(content, "name", list.configuration);
    XmlDocument::addTextChild(content, "Comment", messages.msg(Msg::PlcWordAddresses));
    pugi::xml_node coordinates = content.append_child("coordinateInfo");
    // PLCopen expects a scaling for each graphical language, even in a project that has no
    // diagrams.
    for (const char* language : {"fbd", "ld", "sfc"}) {
        pugi::xml_node scaling = coordinates.append_child(language).append_child("scaling");
        scaling.append_attribute("x") = "1";
        scaling.append_attribute("y") = "1";
    }
    // The types section belongs to the format and is written with empty lists, as this project
    // brings variables only.
    pugi::xml_node types = project.append_child("types");
    types.append_child("dataTypes");
    types.append_child("pous");

    pugi::xml_node configuration =
        project.append_child("instances").append_child("configurations").append_child("configuration");
    XmlDocument::setAttribute(configuration, "name", plcConfigurationName(list));
    // An area without variables has no list of them (a tool would declare an empty block):
    // the configuration's documentation says so.
    QStringList empty;
    for (const auto& [area, name] :
         {std::pair{PlcArea::Input, "PROFIBUS_Inputs"}, {PlcArea::Output, "PROFIBUS_Outputs"}}) {
        if (!hasVariables(list, area)) {
            // The notes of both areas are collected, because they end up in one documentation
            // element of the configuration.
            empty << areaNote(list, area, messages) + QStringLiteral(". ") + messages.msg(Msg::PlcAreaWithoutVariables);
            continue;
        }
        pugi::xml_node vars = configuration.append_child("globalVars");
        vars.append_attribute("name") = name;
        for (const PlcVariable& v : list.variables) {
            if (v.area != area)
                continue;
            pugi::xml_node variable = vars.append_child("variable");
            XmlDocument::setAttribute(variable, "name", v.name);
            XmlDocument::setAttribute(variable, "address", plcAddress(v, list.target.wordIndexed));
            addType(variable, v);
            // The comment goes in unchanged: the XML writer escapes markup, and the delimiters of
            // structured text mean nothing here.
            addDocumentation(variable, v.comment);
        }
        addDocumentation(vars, areaNote(list, area, messages));
    }
    if (!empty.isEmpty())
        addDocumentation(configuration, empty.join(QLatin1Char(' ')));
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + doc.toBytes();
}

QByteArray structuredText(const PlcVariableList& list, const MessageTable& messages)
{
    QString text;
    text += commentLine(header(list, messages));
    if (list.target.wordIndexed)
        text += commentLine(messages.msg(Msg::PlcWordAddresses));
    for (PlcArea area : {PlcArea::Input, PlcArea::Output}) {
        text += kCrLf + commentLine(areaNote(list, area, messages));
        // No block without variables: a tool refuses an empty one.
        if (!hasVariables(list, area)) {
            text += commentLine(messages.msg(Msg::PlcAreaWithoutVariables));
            continue;
        }
        text += QStringLiteral("VAR_GLOBAL") + kCrLf;
        for (const PlcVariable& v : list.variables) {
            if (v.area != area)
                continue;
            // One arg call puts in all four texts in a single pass, so a percent sign followed by
            // a digit in a comment stays as written. The comment passes inComment here because it
            // is laid beside the declaration and not through commentLine.
            text += QStringLiteral("    %1 AT %2 : %3; (* %4 *)")
                        .arg(v.name, plcAddress(v, list.target.wordIndexed), plcTypeName(v), inComment(v.comment))
                    + kCrLf;
        }
        text += QStringLiteral("END_VAR") + kCrLf;
    }
    for (const auto& [functionsArea, heading] :
         {std::pair{PlcArea::Input, Msg::PlcSignalFunctions}, std::pair{PlcArea::Output, Msg::PlcOutputFunctions}}) {
        // Copied into a plain variable for the lambda below, as not every compiler lets a lambda
        // capture a structured binding.
        const PlcArea area = functionsArea;
        const auto ofArea = [area](const PlcSignalValue& value) { return value.area == area; };
        // An area without signal values gets no heading either.
        if (std::none_of(list.values.begin(), list.values.end(), ofArea))
            continue;
        text += kCrLf + commentLine(messages.msg(heading));
        for (const PlcSignalValue& value : list.values) {
            if (!ofArea(value))
                continue;
            // With scale 1 and offset 0 the raw value already is the engineering value, so no
            // scaling function is written in either direction.
            const bool scaledValue = value.scale != 1 || value.offset != 0;
            // Inputs run from raw to engineering: _value puts the variables together, _EU scales
            // the result. A direct value is read from its variable and needs at most the second.
            if (area == PlcArea::Input) {
                if (!value.direct)
                    text += kCrLf + assemblingFunction(value, list, messages);
                if (scaledValue)
                    text += kCrLf + scalingFunction(value, messages);
                continue;
            }
            // Outputs run the other way: _from_EU gives the value, and the word functions spread
            // it over the raw variables. _bits or _code goes in between because the word functions
            // call it. A direct value can be assigned to its variable and stops after the first
            // step.
            if (scaledValue)
                text += kCrLf + inverseScalingFunction(value, messages);
            if (value.direct)
                continue;
            text +=
                kCrLf
                + (value.type.type == DataType::String ? codeFunction(value, messages) : bitsFunction(value, messages));
            // No line break is added here, since each word function brings its own.
            text += wordFunctions(value, list, messages);
        }
    }
    return text.toUtf8();
}

// The first row holds the column titles, and each variable follows as one row in list order, an
// array included. The CSV and the .xlsx form share these rows.
std::vector<QStringList> tagTableRows(const PlcVariableList& list)
{
    std::vector<QStringList> rows;
    rows.reserve(list.variables.size() + 1);
    rows.push_back({QStringLiteral("Name"), QStringLiteral("Path"), QStringLiteral("Data Type"),
                    QStringLiteral("Logical Address"), QStringLiteral("Comment")});
    for (const PlcVariable& v : list.variables)
        rows.push_back(
            {v.name, list.configuration, tagType(v.type), plcAddress(v, list.target.wordIndexed), v.comment});
    return rows;
}

QByteArray tagTableCsv(const PlcVariableList& list)
{
    // The byte order mark tells spreadsheet programs that the text is UTF-8; without it many read
    // accented letters in another encoding.
    return csv::withByteOrderMark(tagTableCsvText(list));
}

Result<> writePlcFile(const QString& path, PlcFormat format, const PlcVariableList& list, const QDateTime& created,
                      const MessageTable& messages)
{
    // The content of the three text forms is complete in memory before the file is written, and
    // the atomic write keeps an existing file until the new one is whole.
    switch (format) {
    case PlcFormat::PlcOpen: return writeFileAtomically(path, plcOpenXml(list, created, messages));
    case PlcFormat::StructuredText: return writeFileAtomically(path, structuredText(list, messages));
    case PlcFormat::TagsCsv: return writeFileAtomically(path, tagTableCsv(list));
    case PlcFormat::TagsXlsx:
        // Checked here as well as by plcFormatAvailable, so that a caller that did not ask gets a
        // message and the path stays untouched.
        if (!xlsxWriterAvailable())
            return fail(messages.msg(Msg::PlcXlsxUnavailable));
        return writeXlsx(path, QStringLiteral("PLC Tags"), tagTableRows(list), created);
    }
    return {};
}

QString plcPreview(PlcFormat format, const PlcVariableList& list, const QDateTime& created,
                   const MessageTable& messages, int lines)
{
    // Every variable takes a line at least, in list order: the first lines of the file come
    // from the first variables alone, however long the list.
    PlcVariableList first;
    first.configuration = list.configuration;
    first.bases = list.bases;
    first.target = list.target;
    // The values are copied in full. Those whose variables were cut off yield no assembling or
    // word functions, as variablesOf then finds too few.
    first.values = list.values;
    // The smaller of the two numbers keeps the end of the range inside a list shorter than the
    // preview.
    first.variables.assign(list.variables.begin(),
                           list.variables.begin() + std::min<std::ptrdiff_t>(lines, std::ssize(list.variables)));
    QByteArray bytes;
    switch (format) {
    case PlcFormat::PlcOpen: bytes = plcOpenXml(first, created, messages); break;
    case PlcFormat::StructuredText: bytes = structuredText(first, messages); break;
    case PlcFormat::TagsXlsx:
    // The .xlsx form is previewed as CSV records, being no text itself. The byte order mark is
    // left out, since it would show up in the first line.
    case PlcFormat::TagsCsv: bytes = tagTableCsvText(first).toUtf8(); break;
    }
    QStringList all = QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("\r?\n")));
    // Only a longer text is cut: resize on a shorter one would fill it up with empty lines.
    if (all.size() > lines)
        all.resize(lines);
    return all.join(QLatin1Char('\n'));
}

QDateTime plcCreationTime()
{
    bool ok = false;
    // SOURCE_DATE_EPOCH is the usual variable for repeatable output, in seconds since 1970: set to
    // 0 it gives 1970-01-01T00:00:00Z. Unset, not a number or negative, it is passed over and the
    // current time counts.
    const qint64 seconds = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    if (ok && seconds >= 0)
        return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    return QDateTime::currentDateTimeUtc();
}

} // namespace marvex
