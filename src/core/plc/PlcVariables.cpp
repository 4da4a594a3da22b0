#include "core/plc/PlcVariables.h"

#include "core/access/RequestRules.h"
#include "core/lang/MessageTable.h"
#include "core/signals/SignalCodec.h"
#include "core/signals/SignalPlace.h"
#include "core/tables/AreaMap.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <span>
#include <string_view>
#include <tuple>

namespace marvex {

namespace {

// The words of the language: a variable of that name would not be declared.
constexpr std::string_view kKeywords[] = {
    "ACTION",
    "ABSTRACT",
    "AND",
    "ARRAY",
    "AT",
    "BY",
    "CASE",
    "CLASS",
    "CONFIGURATION",
    "CONSTANT",
    "CONTINUE",
    "DO",
    "ELSE",
    "ELSIF",
    "EN",
    "END_ACTION",
    "END_CASE",
    "END_CLASS",
    "END_CONFIGURATION",
    "END_FOR",
    "END_FUNCTION",
    "END_FUNCTION_BLOCK",
    "END_IF",
    "END_INTERFACE",
    "END_METHOD",
    "END_NAMESPACE",
    "END_PROGRAM",
    "END_REPEAT",
    "END_RESOURCE",
    "END_STEP",
    "END_STRUCT",
    "END_TRANSITION",
    "END_TYPE",
    "END_VAR",
    "END_WHILE",
    "ENO",
    "EXIT",
    "EXTENDS",
    "F_EDGE",
    "FALSE",
    "FINAL",
    "FOR",
    "FROM",
    "FUNCTION",
    "FUNCTION_BLOCK",
    "IF",
    "IMPLEMENTS",
    "INITIAL_STEP",
    "INTERFACE",
    "INTERNAL",
    "INTERVAL",
    "METHOD",
    "MOD",
    "NAMESPACE",
    "NON_RETAIN",
    "NOT",
    "NULL",
    "OF",
    "ON",
    "OR",
    "OVERLAP",
    "OVERRIDE",
    "PRIORITY",
    "PRIVATE",
    "PROGRAM",
    "PROTECTED",
    "PUBLIC",
    "R_EDGE",
    "READ_ONLY",
    "READ_WRITE",
    "REF",
    "REF_TO",
    "REPEAT",
    "RESOURCE",
    "RETAIN",
    "RETURN",
    "SINGLE",
    "STEP",
    "STRUCT",
    "SUPER",
    "TASK",
    "THEN",
    "THIS",
    "TO",
    "TRANSITION",
    "TRUE",
    "TYPE",
    "UNTIL",
    "USING",
    "VAR",
    "VAR_ACCESS",
    "VAR_CONFIG",
    "VAR_EXTERNAL",
    "VAR_GLOBAL",
    "VAR_IN_OUT",
    "VAR_INPUT",
    "VAR_OUTPUT",
    "VAR_TEMP",
    "WHILE",
    "WITH",
    "XOR",
    // The operators of the instruction list.
    "ANDN",
    "CAL",
    "CALC",
    "CALCN",
    "JMP",
    "JMPC",
    "JMPCN",
    "LD",
    "LDN",
    "ORN",
    "R",
    "RET",
    "RETC",
    "RETCN",
    "S",
    "ST",
    "STN",
    "XORN",
    // The generic types.
    "ANY",
    "ANY_BIT",
    "ANY_CHAR",
    "ANY_CHARS",
    "ANY_DATE",
    "ANY_DERIVED",
    "ANY_DURATION",
    "ANY_ELEMENTARY",
    "ANY_INT",
    "ANY_MAGNITUDE",
    "ANY_NUM",
    "ANY_REAL",
    "ANY_SIGNED",
    "ANY_STRING",
    "ANY_UNSIGNED",
};

// The elementary types, which the names of the conversion and typed functions are made of.
constexpr std::string_view kElementaryTypes[] = {
    "BOOL",  "BYTE",           "WORD",  "DWORD",       "LWORD",   "SINT",         "INT",   "DINT",
    "LINT",  "USINT",          "UINT",  "UDINT",       "ULINT",   "REAL",         "LREAL", "TIME",
    "LTIME", "DATE",           "LDATE", "TIME_OF_DAY", "TOD",     "LTIME_OF_DAY", "LTOD",  "DATE_AND_TIME",
    "DT",    "LDATE_AND_TIME", "LDT",   "STRING",      "WSTRING", "CHAR",         "WCHAR",
};

// The standard functions and function blocks (and the blocks of the common libraries): each
// also names its typed forms, the name followed by one or two elementary types (ADD_INT,
// CTU_DINT, TON_LTIME, SUB_DT_TIME, CONCAT_DATE_TOD).
constexpr std::string_view kStandardBlocks[] = {
    // numerical, arithmetic
    "ABS",
    "SQRT",
    "LN",
    "LOG",
    "EXP",
    "SIN",
    "COS",
    "TAN",
    "ASIN",
    "ACOS",
    "ATAN",
    "ATAN2",
    "ADD",
    "SUB",
    "MUL",
    "DIV",
    "MOD",
    "EXPT",
    "MOVE",
    "TRUNC",
    // bit shift, bitwise
    "SHL",
    "SHR",
    "ROL",
    "ROR",
    "AND",
    "OR",
    "XOR",
    "NOT",
    // selection, comparison
    "SEL",
    "MAX",
    "MIN",
    "LIMIT",
    "MUX",
    "GT",
    "GE",
    "EQ",
    "LE",
    "LT",
    "NE",
    // character strings
    "LEN",
    "LEFT",
    "RIGHT",
    "MID",
    "CONCAT",
    "INSERT",
    "DELETE",
    "REPLACE",
    "FIND",
    // time, arrays, validity, byte order
    "SPLIT",
    "DAY_OF_WEEK",
    "LOWER_BOUND",
    "UPPER_BOUND",
    "IS_VALID",
    "IS_VALID_BCD",
    "TO_BIG_ENDIAN",
    "TO_LITTLE_ENDIAN",
    "FROM_BIG_ENDIAN",
    "FROM_LITTLE_ENDIAN",
    // function blocks
    "SR",
    "RS",
    "R_TRIG",
    "F_TRIG",
    "CTU",
    "CTD",
    "CTUD",
    "TP",
    "TON",
    "TOF",
    "RTC",
    "SEMA",
    // blocks of the common control libraries
    "PID",
    "PI",
    "PD",
    "INTEGRAL",
    "DERIVATIVE",
    "HYSTERESIS",
    "RAMP",
};

// The words between the two types of a conversion function: INT_TO_REAL, REAL_TRUNC_INT,
// WORD_BCD_TO_INT, INT_TO_BCD_WORD; without the first type, the overloaded forms (TO_REAL,
// BCD_TO_INT).
constexpr std::string_view kConversions[] = {"TO", "TRUNC", "BCD_TO", "TO_BCD"};

bool isIn(std::span<const std::string_view> words, std::string_view word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Whether the text is 1 .. most elementary types joined by underscores.
bool isTypeSequence(std::string_view text, int most)
{
    if (most <= 0)
        return false;
    for (std::string_view type : kElementaryTypes) {
        if (!text.starts_with(type))
            continue;
        if (text.size() == type.size())
            return true;
        if (text[type.size()] == '_' && isTypeSequence(text.substr(type.size() + 1), most - 1))
            return true;
    }
    return false;
}

bool isConversion(std::string_view name)
{
    for (std::string_view op : kConversions) {
        // The operator at the start (no first type) or after a type and an underscore.
        for (std::size_t at = 0; at + op.size() < name.size(); ++at) {
            if (name.compare(at, op.size(), op) != 0 || name[at + op.size()] != '_')
                continue;
            const bool first = at == 0 || (name[at - 1] == '_' && isTypeSequence(name.substr(0, at - 1), 1));
            if (first && isTypeSequence(name.substr(at + op.size() + 1), 1))
                return true;
        }
    }
    return false;
}

bool isTypedBlock(std::string_view name)
{
    for (std::string_view block : kStandardBlocks)
        if (name.size() > block.size() + 1 && name.starts_with(block) && name[block.size()] == '_'
            && isTypeSequence(name.substr(block.size() + 1), 2))
            return true;
    return false;
}

bool isAsciiLetterOrDigit(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Letters that carry no accent to drop but are written with two Latin letters or one.
const char* latinSpelling(char16_t c)
{
    switch (c) {
    case u'ß': return "ss";
    case u'ẞ': return "SS";
    case u'æ': return "ae";
    case u'Æ': return "AE";
    case u'œ': return "oe";
    case u'Œ': return "OE";
    case u'ø': return "o";
    case u'Ø': return "O";
    case u'đ': return "d";
    case u'Đ': return "D";
    case u'ð': return "d";
    case u'Ð': return "D";
    case u'ł': return "l";
    case u'Ł': return "L";
    case u'þ': return "th";
    case u'Þ': return "TH";
    case u'ı': return "i";
    default: return nullptr;
    }
}

// A text as one line of a comment: control characters and characters no file can hold become
// blanks, and the blanks at both ends go.
QString oneLine(const QString& text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            line += c;
            line += text[++i];
        } else if (c.isSurrogate() || c.category() == QChar::Other_Control || c.unicode() == 0xFFFE
                   || c.unicode() == 0xFFFF) {
            line += QLatin1Char(' ');
        } else {
            line += c;
        }
    }
    return line.trimmed();
}

QString listWord(SdoList list)
{
    return list == SdoList::Read ? QStringLiteral("read") : QStringLiteral("write");
}

// The request in words: "read list, row 3, slave 10.0.0.7 port 502 unit 1, function 3 (read
// holding registers)".
QString requestOf(const ModbusRequest& request, const AccessParameters& params, const MessageTable& messages)
{
    const QString address = request.slave.text();
    // The image of the hardware with jumper carries no port or unit per request: the comment
    // names what the gateway is given, the slave's address.
    const QString slave = params.dipSwitch()
                              ? messages.msg(Msg::PlcSlaveCurrent)
                                    .arg(address, QString::number(request.port), QString::number(request.unit))
                              : messages.msg(Msg::PlcSlaveOlder).arg(address);
    return QStringList{messages.msg(Msg::SimRequestName)
                           .arg(messages.msg(request.list == SdoList::Read ? Msg::ImageReadList : Msg::ImageWriteList))
                           .arg(request.row),
                       slave,
                       messages.msg(Msg::PlcFunction)
                           .arg(QString::number(request.function), messages.msg(request.modbusFunction().name))}
        .join(QStringLiteral(", "));
}

struct RowPlace {
    const PlacedRow* placed = nullptr;
    std::vector<const PlacedRow*> others; // rows of the same area that share bits with it
};

// The rows, other than the placed one, that take any of the bits first .. first + count - 1.
std::vector<int> overlappingRows(const RowPlace& place, std::int64_t first, std::int64_t count)
{
    std::vector<int> rows;
    for (const PlacedRow* other : place.others)
        if (other->firstBit < first + count && first < other->firstBit + other->bitCount)
            rows.push_back(other->row);
    return rows;
}

// The rows of an overlap as a comment names them: the first few, then how many more, so that a
// comment stays one readable line when many rows share the bits.
QString rowsNamed(const std::vector<int>& rows, const MessageTable& messages)
{
    constexpr std::size_t kNamed = 4;
    const std::size_t named = rows.size() <= kNamed + 1 ? rows.size() : kNamed;
    QStringList numbers;
    for (std::size_t i = 0; i < named; ++i)
        numbers << QString::number(rows[i]);
    if (named == rows.size())
        return numbers.join(QStringLiteral(", "));
    return messages.msg(Msg::PlcMoreRows).arg(numbers.join(QStringLiteral(", ")), QString::number(rows.size() - named));
}

// A variable of a row before its comment is finished: its comment so far names the request
// and the address; the rows that start at the same place join it.
struct Declared {
    PlcVariable v;
    std::int64_t firstBit = 0;
    std::int64_t bitCount = 0;
    QString note;                        // the remark that ends the comment (which byte of a register)
    std::vector<const RowPlace*> places; // its row's, then those of the rows at its place
    QStringList samePlace;               // the request and address of each row at its place
    const Signal* signal = nullptr;      // the signal it declares, if any
};

// Where a variable is declared: two of one area never share it, as no tool takes two
// declarations at one address.
using DeclaredAt = std::tuple<int, std::int64_t, int>; // kind (bit, byte, word, double, long), byte, bit

DeclaredAt declaredAt(const PlcVariable& v)
{
    int kind = 2;
    switch (v.type) {
    case PlcType::Bool: kind = 0; break;
    case PlcType::Byte: kind = 1; break;
    case PlcType::DInt:
    case PlcType::UDInt:
    case PlcType::Real: kind = 3; break;
    case PlcType::LInt:
    case PlcType::ULInt:
    case PlcType::LReal: kind = 4; break;
    default: break;
    }
    return {kind, v.byte, v.bit};
}

// A variable another row also gives takes that row into its comment, and grows to the longer
// array when that row's is.
void joinSamePlace(Declared& kept, const Declared& other)
{
    kept.places.push_back(other.places.front());
    kept.samePlace << other.v.comment;
    if (other.bitCount > kept.bitCount) {
        kept.v.type = other.v.type;
        kept.v.count = other.v.count;
        kept.bitCount = other.bitCount;
    }
}

// The finished comment: the rows at its place, then the rows that share any of its bits.
PlcVariable finished(Declared d, const MessageTable& messages)
{
    constexpr qsizetype kNamed = 4;
    const qsizetype named = d.samePlace.size() <= kNamed + 1 ? d.samePlace.size() : kNamed;
    for (qsizetype i = 0; i < named; ++i)
        d.v.comment += QStringLiteral("; ") + messages.msg(Msg::PlcSamePlace).arg(d.samePlace[i]);
    std::vector<int> same;
    for (const RowPlace* place : d.places)
        same.push_back(place->placed->row);
    if (named < d.samePlace.size()) {
        const std::vector<int> rest(same.begin() + 1 + named, same.end());
        d.v.comment += QStringLiteral("; ") + messages.msg(Msg::PlcSamePlaceRows).arg(rowsNamed(rest, messages));
    }
    std::vector<int> others;
    for (const RowPlace* place : d.places)
        for (int row : overlappingRows(*place, d.firstBit, d.bitCount))
            if (std::find(same.begin(), same.end(), row) == same.end())
                others.push_back(row);
    std::sort(others.begin(), others.end());
    others.erase(std::unique(others.begin(), others.end()), others.end());
    if (others.size() == 1)
        d.v.comment += QStringLiteral("; ") + messages.msg(Msg::PlcOverlapsRow).arg(others.front());
    else if (others.size() > 1)
        d.v.comment += QStringLiteral("; ") + messages.msg(Msg::PlcOverlapsRows).arg(rowsNamed(others, messages));
    if (!d.note.isEmpty())
        d.v.comment += QStringLiteral("; ") + d.note;
    return std::move(d.v);
}

// A carried signal as a row declares it.
struct RowSignal {
    const Signal* signal = nullptr;
    SignalPlace place;
    QString name;                // its identifier
    std::optional<PlcType> type; // at its address with this type; raw registers when nullopt
    bool assembled = false;      // the st declarations assemble it from its raw registers, or give them
};

// The byte the slave sends as each byte of the value (the most significant first; of a STRING
// its characters in order), as the codec orders them in the signal's word order: a probe value
// whose bytes are 1, 2, 3, ... encoded, each byte found where it lands.
std::vector<int> heldOrderOf(const Signal& s, const MessageTable& messages)
{
    const int count = 2 * s.type.registers();
    SignalType type = s.type;
    SignalValue probe;
    if (s.type.type == DataType::String) {
        QString text;
        for (int k = 1; k <= count; ++k)
            text += QChar(k);
        probe = text;
    } else {
        // The bytes of a number lie in the order of its width alone, whatever its type.
        type.type = count == 2 ? DataType::UInt16 : count == 4 ? DataType::UInt32 : DataType::UInt64;
        std::uint64_t value = 0;
        for (int k = 1; k <= count; ++k)
            value = value << 8 | std::uint64_t(k);
        probe = value;
    }
    const Result<QByteArray> held = encodeSignal(probe, {ModbusTable::HoldingRegister, type, s.order, 0}, messages);
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int h = 0; held && h < held->size(); ++h)
        order[std::size_t(quint8((*held)[h]) - 1)] = h;
    return order;
}

bool scaled(const Signal& s)
{
    return s.scale != 1 || s.offset != 0;
}

// What a signal's variables say of it before the request: its name, type and description, its
// scaling and units.
QString signalHead(const Signal& s, const MessageTable& messages)
{
    QString head = messages.msg(Msg::PlcSignalOf).arg(oneLine(s.name), plcSignalTypeText(s.type, s.order, messages));
    if (const QString description = oneLine(s.description); !description.isEmpty())
        head += QStringLiteral(", ") + description;
    if (scaled(s))
        head +=
            QStringLiteral("; ") + messages.msg(Msg::PlcSignalScaling).arg(numberText(s.scale), numberText(s.offset));
    if (const QString units = oneLine(s.units); !units.isEmpty())
        head += (scaled(s) ? QStringLiteral(" ") : QStringLiteral("; ")) + messages.msg(Msg::PlcSignalUnits).arg(units);
    return head + QStringLiteral("; ");
}

class RowVariables {
public:
    RowVariables(const ModbusRequest& request, const RowPlace& place, const AccessParameters& params, PlcBases bases,
                 PlcTarget target, const MessageTable& messages)
        : place_(place)
        , target_(target)
        , messages_(messages)
    {
        area_ = request.list == SdoList::Read ? PlcArea::Input : PlcArea::Output;
        base_ = bases.of(area_);
        address_ = request.address;
        request_ = requestOf(request, params, messages);
        const QString mnemonic = oneLine(request.mnemonic);
        if (!mnemonic.isEmpty())
            request_ = mnemonic + QStringLiteral(": ") + request_;
        // Only the current hardware's image carries the swap, and only of registers.
        swapped_ = !request.bits() && request.swap;
    }

    // The variables of the row named from base: name_0, name_1, ... when it gives several; the
    // signals it carries under their own names, in the order of their places.
    std::vector<Declared> named(const QString& base, const std::vector<const RowSignal*>& signalsOfRow = {}) const
    {
        const PlacedRow& row = *place_.placed;
        std::vector<Declared> vars;
        const std::int64_t first = row.firstBit;
        if (row.bits) {
            for (std::int64_t k = 0; k < row.bitCount; ++k) {
                const std::int64_t bit = first + k;
                const auto signal = std::find_if(signalsOfRow.begin(), signalsOfRow.end(), [&](const RowSignal* rs) {
                    return std::int64_t{rs->place.byte} * 8 + rs->place.areaBit.value_or(0) == bit;
                });
                if (signal != signalsOfRow.end()) {
                    vars.push_back(variable((*signal)->name, PlcType::Bool, base_ + bit / 8, int(bit % 8), 1,
                                            addressText(k, 1), bit, 1, signalHead(*(*signal)->signal, messages_)));
                    vars.back().signal = (*signal)->signal;
                } else
                    vars.push_back(variable(row.bitCount == 1 ? base : indexed(base, k), PlcType::Bool, base_ + bit / 8,
                                            int(bit % 8), 1, addressText(k, 1), bit, 1));
            }
            return vars;
        }
        const std::int64_t registers = row.bitCount / 16;
        const std::int64_t firstByte = first / 8;
        std::vector<bool> covered(std::size_t(registers), false);
        for (const RowSignal* rs : signalsOfRow) {
            const Signal& s = *rs->signal;
            const std::int64_t from = (rs->place.byte - firstByte) / 2;
            const QString head = signalHead(s, messages_);
            const QString address = addressText(from, s.type.registers());
            if (s.type.type == DataType::Bool) {
                const std::int64_t bit = std::int64_t{rs->place.byte} * 8 + rs->place.areaBit.value_or(0);
                vars.push_back(variable(rs->name, PlcType::Bool, base_ + rs->place.byte, rs->place.areaBit.value_or(0),
                                        1, address, bit, 1, head));
                vars.back().signal = &s;
                continue;
            }
            const std::int64_t count = s.type.registers();
            for (std::int64_t k = from; k < from + count; ++k)
                covered[std::size_t(k)] = true;
            if (rs->type) {
                vars.push_back(variable(rs->name, *rs->type, base_ + rs->place.byte, 0, 1, address,
                                        std::int64_t{rs->place.byte} * 8, 16 * count, head));
                vars.back().signal = &s;
                continue;
            }
            const QString raw = rs->name + QStringLiteral("_raw");
            const std::size_t at = vars.size();
            addRegisters(
                vars, raw, [&](std::int64_t k) { return count == 1 ? raw : indexed(raw, k - from); }, from, count,
                head);
            for (std::size_t i = at; i < vars.size(); ++i) {
                const QString note = rawNote(*rs, vars[i].v);
                vars[i].note = vars[i].note.isEmpty() ? note : note + QStringLiteral("; ") + vars[i].note;
                vars[i].signal = &s;
            }
        }
        if (std::none_of(covered.begin(), covered.end(), [](bool c) { return c; })) {
            addRegisters(
                vars, base, [&](std::int64_t k) { return registers == 1 ? base : indexed(base, k); }, 0, registers);
        } else {
            // The registers no signal covers, in runs.
            for (std::int64_t k = 0; k < registers;) {
                if (covered[std::size_t(k)]) {
                    ++k;
                    continue;
                }
                std::int64_t end = k;
                while (end < registers && !covered[std::size_t(end)])
                    ++end;
                addRegisters(
                    vars, indexed(base, k), [&](std::int64_t j) { return indexed(base, j); }, k, end - k);
                k = end;
            }
        }
        std::stable_sort(vars.begin(), vars.end(),
                         [](const Declared& a, const Declared& b) { return a.firstBit < b.firstBit; });
        return vars;
    }

private:
    static QString indexed(const QString& base, std::int64_t k) { return base + QLatin1Char('_') + QString::number(k); }

    // What a raw variable of a signal says of the function that assembles the value from it
    // (input area), or of the functions that give it (output area).
    QString rawNote(const RowSignal& rs, const PlcVariable& v) const
    {
        if (area_ == PlcArea::Input)
            return messages_.msg(Msg::PlcSignalAssembled).arg(rs.name + QStringLiteral("_value"));
        const int reg = int(v.byte - (base_ + rs.place.byte)) / 2;
        if (v.type == PlcType::WordArray)
            return messages_.msg(Msg::PlcSignalWordsGiven)
                .arg(plcWordFunction(rs.name, reg, PlcRegisterPart::Word),
                     plcWordFunction(rs.name, reg + v.count - 1, PlcRegisterPart::Word));
        PlcRegisterPart part = PlcRegisterPart::Word;
        if (v.type == PlcType::Byte)
            part = v.name.endsWith(QStringLiteral("_hi")) ? PlcRegisterPart::HighByte : PlcRegisterPart::LowByte;
        return messages_.msg(Msg::PlcSignalWordGiven).arg(plcWordFunction(rs.name, reg, part));
    }

    QString addressText(std::int64_t from, std::int64_t count) const
    {
        if (count == 1)
            return messages_.msg(Msg::PlcModbusAddress).arg(address_ + from);
        return messages_.msg(Msg::PlcModbusAddresses).arg(address_ + from).arg(address_ + from + count - 1);
    }

    // The registers from..from+count-1 of the row: one array where the target takes one at their
    // byte, else a WORD each (nameOf the register), or two BYTEs each at an odd byte of a
    // word-indexed target.
    void addRegisters(std::vector<Declared>& vars, const QString& arrayName,
                      const std::function<QString(std::int64_t)>& nameOf, std::int64_t from, std::int64_t count,
                      const QString& head = {}) const
    {
        const std::int64_t first = place_.placed->firstBit + 16 * from;
        const std::int64_t byte = base_ + first / 8;
        const bool oddWords = target_.wordIndexed && byte % 2 != 0;
        if (!oddWords && target_.arrays && count > 1) {
            vars.push_back(variable(arrayName, PlcType::WordArray, byte, 0, int(count), addressText(from, count), first,
                                    16 * count, head));
            return;
        }
        for (std::int64_t k = 0; k < count; ++k) {
            const QString name = nameOf(from + k);
            const std::int64_t at = byte + 2 * k;
            const QString address = addressText(from + k, 1);
            if (!oddWords) {
                vars.push_back(variable(name, PlcType::Word, at, 0, 1, address, first + 16 * k, 16, head));
                continue;
            }
            // Modbus sends the high byte first and the gateway keeps that order unless it swaps.
            const bool highFirst = !swapped_;
            for (int half = 0; half < 2; ++half) {
                const bool high = (half == 0) == highFirst;
                Declared v = variable(name + (high ? QStringLiteral("_hi") : QStringLiteral("_lo")), PlcType::Byte,
                                      at + half, 0, 1, address, first + 16 * k + std::int64_t{8} * half, 8, head);
                v.note = messages_.msg(high ? Msg::PlcHighByte : Msg::PlcLowByte);
                vars.push_back(std::move(v));
            }
        }
    }

    Declared variable(const QString& name, PlcType type, std::int64_t byte, int bit, int count, const QString& address,
                      std::int64_t firstBit, std::int64_t bitCount, const QString& head = {}) const
    {
        PlcVariable v;
        v.name = name;
        v.area = area_;
        v.type = type;
        v.byte = byte;
        v.bit = bit;
        v.count = count;
        v.row = place_.placed->row;
        v.comment = head + request_ + QStringLiteral(", ") + address;
        if (swapped_)
            v.comment += QStringLiteral("; ") + messages_.msg(Msg::PlcSwapped);
        return {std::move(v), firstBit, bitCount, {}, {&place_}, {}};
    }

    const RowPlace& place_;
    PlcTarget target_;
    const MessageTable& messages_;
    PlcArea area_ = PlcArea::Input;
    std::int64_t base_ = 0;
    std::int64_t address_ = 0;
    QString request_;
    bool swapped_ = false;
};

// The rows of a map with the rows each shares bits with.
std::vector<RowPlace> placesOf(const AreaMap& map)
{
    std::vector<RowPlace> places;
    places.reserve(map.rows().size());
    // The place of each row number (a row is placed once, in row order).
    std::vector<std::size_t> placeOf(RequestTable::MaxRows + 1);
    for (const PlacedRow& row : map.rows()) {
        placeOf[std::size_t(row.row)] = places.size();
        places.push_back({&row, {}});
    }
    for (const RowOverlap& overlap : map.overlaps()) {
        RowPlace& first = places[placeOf[std::size_t(overlap.first)]];
        RowPlace& second = places[placeOf[std::size_t(overlap.second)]];
        first.others.push_back(second.placed);
        second.others.push_back(first.placed);
    }
    return places;
}

} // namespace

QString plcIdentifier(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString id;
    id.reserve(decomposed.size());
    auto underscore = [&id] {
        if (!id.isEmpty() && !id.endsWith(QLatin1Char('_')))
            id += QLatin1Char('_');
    };
    for (const QChar c : decomposed) {
        const char16_t u = c.unicode();
        if (isAsciiLetterOrDigit(u))
            id += c;
        else if (const char* latin = latinSpelling(u))
            id += QLatin1String(latin);
        else if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing
                 || c.category() == QChar::Mark_SpacingCombining)
            continue; // the accent of the letter before
        else
            underscore();
    }
    while (id.endsWith(QLatin1Char('_')))
        id.chop(1);
    return id;
}

bool isPlcKeyword(const QString& name)
{
    const QByteArray upper = name.toUpper().toLatin1();
    const std::string_view word(upper.constData(), std::size_t(upper.size()));
    return isIn(kKeywords, word) || isIn(kElementaryTypes, word) || isIn(kStandardBlocks, word) || isConversion(word)
           || isTypedBlock(word);
}

QString plcDeclarableName(const QString& text, const QString& prefix, const QString& whenEmpty)
{
    QString id = plcIdentifier(text);
    if (id.isEmpty())
        return whenEmpty;
    if (id.front().isDigit() || isPlcKeyword(id))
        return prefix + id;
    return id;
}

QString plcWordFunction(const QString& name, int reg, PlcRegisterPart part)
{
    QString function = name + QStringLiteral("_word_") + QString::number(reg);
    if (part == PlcRegisterPart::HighByte)
        function += QStringLiteral("_hi");
    else if (part == PlcRegisterPart::LowByte)
        function += QStringLiteral("_lo");
    return function;
}

QString plcNameOfRow(SdoList list, int row, const QString& mnemonic)
{
    return plcDeclarableName(mnemonic, listWord(list) + QLatin1Char('_'),
                             listWord(list) + QStringLiteral("_row_") + QString::number(row));
}

std::int64_t maxPlcBase(const AccessParameters& params, PlcArea area)
{
    const int size = params.areaSize(area == PlcArea::Input ? SdoList::Read : SdoList::Write);
    return std::max<std::int64_t>(0, kPlcImageBytes - std::max(size, 0));
}

QString plcSignalTypeText(const SignalType& type, WordOrder order, const MessageTable& messages)
{
    QString name = signalTypeName(type);
    if (type.registers() < 2)
        return name;
    return messages.msg(Msg::PlcSignalWordOrder).arg(name, QLatin1String(wordOrderName(order)));
}

int plcTypeBytes(PlcType type, int count)
{
    switch (type) {
    case PlcType::Bool:
    case PlcType::Byte: return 1;
    case PlcType::Word:
    case PlcType::Int:
    case PlcType::UInt: return 2;
    case PlcType::WordArray: return 2 * count;
    case PlcType::DInt:
    case PlcType::UDInt:
    case PlcType::Real: return 4;
    case PlcType::LInt:
    case PlcType::ULInt:
    case PlcType::LReal: return 8;
    }
    return 1;
}

std::optional<PlcType> plcTypeOfSignal(const SignalType& type)
{
    switch (type.type) {
    case DataType::Bool: return PlcType::Bool;
    case DataType::Int16: return PlcType::Int;
    case DataType::UInt16: return PlcType::UInt;
    case DataType::Int32: return PlcType::DInt;
    case DataType::UInt32: return PlcType::UDInt;
    case DataType::Float32: return PlcType::Real;
    case DataType::Int64: return PlcType::LInt;
    case DataType::UInt64: return PlcType::ULInt;
    case DataType::Float64: return PlcType::LReal;
    case DataType::String: return std::nullopt;
    }
    return std::nullopt;
}

bool plcReadsDirectly(const SignalType& type, WordOrder order, bool swap, std::int64_t imageByte, PlcTarget target)
{
    const std::optional<PlcType> plcType = plcTypeOfSignal(type);
    if (!plcType)
        return false;
    if (*plcType == PlcType::Bool)
        return true;
    const bool bigEndian = type.registers() == 1 ? !swap : swap == lowByteFirst(order) && !lowWordFirst(order);
    return bigEndian && (!target.wordIndexed || imageByte % plcTypeBytes(*plcType) == 0);
}

Expected<PlcVariableList, Error> plcVariables(const QString& configuration, const RequestTable& read,
                                              const RequestTable& write, const AccessParameters& params, PlcBases bases,
                                              PlcTarget target, const MessageTable& messages)
{
    return plcVariables(configuration, read, write, SignalList{}, params, bases, target, messages);
}

Expected<PlcVariableList, Error> plcVariables(const QString& configuration, const RequestTable& read,
                                              const RequestTable& write, const SignalList& signalList,
                                              const AccessParameters& params, PlcBases bases, PlcTarget target,
                                              const MessageTable& messages)
{
    // Each list read once: the failures refuse, the requests give the variables.
    struct ListRead {
        SdoList list;
        RequestListRead read;
    };
    std::vector<ListRead> lists;
    for (const RequestTable* table : {&read, &write})
        lists.push_back({table->list(), readRequestList(*table, params)});
    QStringList refusals;
    for (const ListRead& list : lists)
        for (const RowCheckFailure& f : list.read.failures)
            refusals << failureText(list.list, f, messages);
    for (const auto& [area, msg] :
         {std::pair{PlcArea::Input, Msg::PlcInputBaseRange}, std::pair{PlcArea::Output, Msg::PlcOutputBaseRange}}) {
        const std::int64_t base = bases.of(area);
        if (base < 0 || base > maxPlcBase(params, area))
            refusals << messages.msg(msg).arg(maxPlcBase(params, area));
    }
    if (!refusals.isEmpty())
        return fail(Error{ErrorKind::InputRefused, refusals.join(QLatin1Char('\n'))});

    PlcVariableList result;
    // The name goes into files as text: a folder named by hand may hold a control character.
    result.configuration = oneLine(configuration);
    result.bases = bases;
    result.target = target;
    // Identifiers do not tell case apart: names are compared in upper case. A row whose name
    // an earlier row took, as its own or as one of its variables', takes its row number. A
    // variable at the place of an earlier row's variable is not declared again: the earlier
    // one names both rows.
    QSet<QString> takenNames;
    QSet<QString> takenBases;
    // The carried signals first: they keep their names, the rows yield. A name an earlier
    // signal's variables or functions took gets _2, _3, ...
    std::vector<RowSignal> rowSignals;
    for (const auto& [list, listRead] : lists) {
        const std::int64_t base = bases.of(list == SdoList::Read ? PlcArea::Input : PlcArea::Output);
        for (std::size_t i = 0; i < signalList.size(); ++i) {
            const Signal& s = signalList[i];
            if (s.list != list)
                continue;
            RowSignal rs{&s, placeSignal(s, listRead.requests), {}, std::nullopt, false};
            if (rs.place.state != SignalState::Carried)
                continue;
            const ModbusRequest& request =
                *std::find_if(listRead.requests.begin(), listRead.requests.end(),
                              [&](const ModbusRequest& r) { return r.row == rs.place.rows.front(); });
            const bool swap = !request.bits() && request.swap;
            if (isBitTable(s.table) || plcReadsDirectly(s.type, s.order, swap, base + rs.place.byte, target))
                rs.type = plcTypeOfSignal(s.type);
            rs.assembled = !rs.type;
            const QString id = plcDeclarableName(s.name, listWord(list) + QLatin1Char('_'),
                                                 listWord(list) + QStringLiteral("_signal_") + QString::number(i + 1));
            for (int attempt = 1;; ++attempt) {
                rs.name = attempt == 1 ? id : id + QLatin1Char('_') + QString::number(attempt);
                QStringList family{rs.name, rs.name + QStringLiteral("_value"), rs.name + QStringLiteral("_EU")};
                if (list == SdoList::Write)
                    family << rs.name + QStringLiteral("_from_EU");
                if (!rs.type) {
                    const QString raw = rs.name + QStringLiteral("_raw");
                    family << raw;
                    for (int k = 0; k < s.type.registers(); ++k)
                        for (const QString& end : {QString(), QStringLiteral("_hi"), QStringLiteral("_lo")})
                            family << raw + QLatin1Char('_') + QString::number(k) + end;
                    if (list == SdoList::Write) {
                        family << rs.name + QStringLiteral("_bits") << rs.name + QStringLiteral("_code");
                        for (int k = 0; k < s.type.registers(); ++k)
                            for (PlcRegisterPart part :
                                 {PlcRegisterPart::Word, PlcRegisterPart::HighByte, PlcRegisterPart::LowByte})
                                family << plcWordFunction(rs.name, k, part);
                    }
                }
                if (std::none_of(family.begin(), family.end(),
                                 [&](const QString& n) { return takenNames.contains(n.toUpper()); })) {
                    for (const QString& n : family)
                        takenNames.insert(n.toUpper());
                    break;
                }
            }
            rowSignals.push_back(std::move(rs));
        }
    }
    for (const auto& [list, listRead] : lists) {
        const std::vector<ModbusRequest>& requests = listRead.requests;
        AreaMap map(list);
        map.rebuild(requests, params);
        // The request of each row number (the requests come in row order, a row at most once).
        std::vector<const ModbusRequest*> byRow(RequestTable::MaxRows + 1);
        for (const ModbusRequest& request : requests)
            byRow[std::size_t(request.row)] = &request;
        const std::vector<RowPlace> places = placesOf(map);
        std::vector<Declared> declared;
        std::map<DeclaredAt, std::size_t> declaredOf;
        std::vector<std::pair<PlcSignalValue, std::vector<DeclaredAt>>> pendingValues;
        for (const RowPlace& place : places) {
            const ModbusRequest& request = *byRow[std::size_t(place.placed->row)];
            const RowVariables variables(request, place, params, bases, target, messages);
            const QString name = plcNameOfRow(list, request.row, request.mnemonic);
            std::vector<const RowSignal*> signalsOfRow;
            for (const RowSignal& rs : rowSignals)
                if (rs.signal->list == list && rs.place.rows.front() == request.row)
                    signalsOfRow.push_back(&rs);
            QString base;
            std::vector<Declared> vars;
            for (int attempt = 0;; ++attempt) {
                base = attempt == 0 ? name : name + QStringLiteral("_row") + QString::number(request.row);
                if (attempt > 1)
                    base += QLatin1Char('_') + QString::number(attempt);
                if (takenBases.contains(base.toUpper()))
                    continue;
                vars = variables.named(base, signalsOfRow);
                if (std::none_of(vars.begin(), vars.end(), [&](const Declared& d) {
                        return !d.signal && !declaredOf.contains(declaredAt(d.v))
                               && takenNames.contains(d.v.name.toUpper());
                    }))
                    break;
            }
            // The values the st declarations assemble, give or scale: the places of their variables.
            for (const RowSignal* rs : signalsOfRow) {
                const Signal& s = *rs->signal;
                if (!(rs->assembled || (rs->type && *rs->type != PlcType::Bool && scaled(s))))
                    continue;
                PlcSignalValue value;
                value.name = rs->name;
                value.signal = s.name;
                value.area = list == SdoList::Read ? PlcArea::Input : PlcArea::Output;
                value.type = s.type;
                value.order = s.order;
                value.direct = rs->type.has_value();
                value.swap = !request.bits() && request.swap;
                value.scale = s.scale;
                value.offset = s.offset;
                value.units = s.units;
                const std::int64_t areaBase = bases.of(value.area);
                std::vector<DeclaredAt> at;
                if (value.direct) {
                    PlcVariable v;
                    v.type = *rs->type;
                    v.byte = areaBase + rs->place.byte;
                    at.push_back(declaredAt(v));
                } else {
                    for (const int held : heldOrderOf(s, messages))
                        value.bytes.push_back(areaBase + rs->place.bytes[std::size_t(held)]);
                    for (const Declared& d : vars)
                        if (d.signal == rs->signal)
                            at.push_back(declaredAt(d.v));
                }
                pendingValues.emplace_back(std::move(value), std::move(at));
            }
            bool declares = false;
            for (Declared& d : vars) {
                const auto [at, first] = declaredOf.try_emplace(declaredAt(d.v), declared.size());
                if (!first) {
                    joinSamePlace(declared[at->second], d);
                    continue;
                }
                declares = true;
                takenNames.insert(d.v.name.toUpper());
                declared.push_back(std::move(d));
            }
            if (declares)
                takenBases.insert(base.toUpper());
        }
        for (auto& [value, at] : pendingValues) {
            for (const DeclaredAt& place : at) {
                const QString& input = declared[declaredOf.at(place)].v.name;
                if (!value.variables.contains(input))
                    value.variables << input;
            }
            result.values.push_back(std::move(value));
        }
        for (Declared& d : declared)
            result.variables.push_back(finished(std::move(d), messages));
    }
    return result;
}

} // namespace marvex
