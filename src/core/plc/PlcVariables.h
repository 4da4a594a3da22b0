#pragma once
// The PLC variables of both PROFIBUS areas: for every enabled row of the read list (input
// area) and of the write list (output area), the variables a PLC program declares to reach
// the row's data, at their byte or bit, named after the row's Mnemonic. The three file forms
// (PlcFiles.h) write this one model.
//
// Places: the area's base address (the byte of the PLC's input or output image where the
// gateway's area begins) plus the row's Position; a status bit k of a bit row lies at bit
// (Start Bit + k) mod 8 of byte Position + (Start Bit + k) div 8, as the gateway places it.
// A register row gives one WORD per register, or one ARRAY OF WORD where the target takes
// arrays at an address; where the target counts word addresses in words, a register at an odd
// byte cannot be named as a word and is given as two BYTEs (its high and low byte).
//
// Signals: a carried signal is declared under its own name where its registers lie. The PLC
// reads it at its address with its own type (plcReadsDirectly) when the area holds it
// big-endian at a byte the target addresses that type at; otherwise its registers are declared
// raw, as a row's registers are (NAME_raw), and the st declarations assemble the value from them
// (input area) or give them from the value (output area; PlcSignalValue). A STRING is always
// declared raw: a directly represented variable is a number or a bit string. A BOOL lies at its
// bit. The registers a signal covers are not declared again
// under the row's name; the rest of the row is, register by register (name_k, or arrays of the
// registers in a row from register k on). A row's register that only BOOL signals take keeps its
// WORD. Signals not carried or torn give nothing.
#include "core/access/RequestTable.h"
#include "core/access/RequestTableFile.h"
#include "core/signals/Signal.h"
#include "foundation/Result.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace marvex {

class MessageTable;

enum class PlcArea { Input, Output };

enum class PlcType {
    Bool,      // one status bit or coil
    Byte,      // one byte of a register at an odd byte
    Word,      // one register
    WordArray, // several registers in a row: ARRAY[0..count-1] OF WORD
    // A signal's value at its address.
    Int,
    UInt,
    DInt,
    UDInt,
    Real,
    LInt,
    ULInt,
    LReal,
};

// The bytes a variable of the type takes: 1 for BOOL and BYTE (a BOOL one bit of it), 2 for
// WORD, INT, UINT, 4, 8; the whole array for an array.
int plcTypeBytes(PlcType type, int count = 1);

// What the tool that reads the file can address.
struct PlcTarget {
    // Word addresses count words (%IW1 is bytes 2 and 3); otherwise bytes (%IW1 is bytes 1
    // and 2), and a word can lie at any byte.
    bool wordIndexed = true;
    // A register row of several registers may be one ARRAY OF WORD at one address.
    bool arrays = true;
};

// The base addresses, in bytes, of the two areas in the PLC's input and output images.
struct PlcBases {
    std::int64_t input = 0;
    std::int64_t output = 0;
    std::int64_t of(PlcArea area) const { return area == PlcArea::Input ? input : output; }
};

struct PlcVariable {
    QString name;
    PlcArea area = PlcArea::Input;
    PlcType type = PlcType::Word;
    std::int64_t byte = 0; // in the PLC's image: the base address plus the byte in the area
    int bit = 0;           // of a Bool, 0..7
    int count = 1;         // registers of a WordArray; 1 otherwise
    QString comment;       // one line
    int row = 0;           // the row it comes from
    bool operator==(const PlcVariable&) const = default;
};

// A carried signal the st declarations take care of. Of the input area: assembled from its raw
// variables where the PLC cannot read it at an address (NAME_value), and scaled to its
// engineering value where its scale is not 1 or its offset not 0 (NAME_EU). Of the output area:
// where the PLC cannot write it at an address, the raw variables are given from the value, one
// function per register (NAME_word_k) or per byte of a register at an odd byte (NAME_word_k_hi,
// NAME_word_k_lo), through the bits of the value (NAME_bits; a STRING through the codes of its
// characters, NAME_code); a scaled one gets its raw value from the engineering value
// (NAME_from_EU).
struct PlcSignalValue {
    QString name;   // the signal's identifier, which the functions' names start from
    QString signal; // the signal's own name
    PlcArea area = PlcArea::Input;
    SignalType type;
    WordOrder order = WordOrder::ABCD;
    // Declared at its address as the variable `name`; otherwise assembled or given.
    bool direct = true;
    // The request's Swap: the two bytes of each register exchanged in the area.
    bool swap = false;
    // Not direct: the byte in the PLC's image of each byte of the value, the most significant
    // first (of a STRING each character in order), and the variables that hold them, in the
    // order the function of the input area takes them.
    std::vector<std::int64_t> bytes;
    QStringList variables;
    double scale = 1;
    double offset = 0;
    QString units;
    bool operator==(const PlcSignalValue&) const = default;
};

// The function of the st declarations that gives register `reg` (from 0) of an output signal
// not written directly, as the variable at its place takes it: NAME_word_k for a WORD,
// NAME_word_k_hi and NAME_word_k_lo for the register's high and low byte where it lies at an odd
// byte of a word-indexed target.
enum class PlcRegisterPart { Word, HighByte, LowByte };
QString plcWordFunction(const QString& name, int reg, PlcRegisterPart part);

struct PlcVariableList {
    QString configuration; // the configuration's name
    PlcBases bases;
    PlcTarget target;
    std::vector<PlcVariable> variables; // the input area's first, then the output area's; rows in order
    std::vector<PlcSignalValue>
        values; // the signals the st declarations take care of, in row order, the input area's first
};

// A signal's type as the comments name it: "FLOAT32, word order CDAB"; the word order only for a
// value of several registers.
QString plcSignalTypeText(const SignalType& type, WordOrder order, const MessageTable& messages);
// The IEC 61131-3 type a signal's value takes at an address (PlcType::Bool .. LReal); nullopt
// for STRING, which no target takes at an address.
std::optional<PlcType> plcTypeOfSignal(const SignalType& type);
// Whether the PLC reads the value where it lies, at imageByte of its image, with its own type: a
// BOOL always (at its bit); INT16 and UINT16 with Swap off; a 32- or 64-bit value that the area
// holds big-endian (word order ABCD with Swap off, or BADC with Swap on, which the gateway turns
// into ABCD) at a byte the target can address it at: word-indexed targets count %ID in four
// bytes and %IL in eight (a multiple of 4 or 8), byte addresses take any byte; STRING never.
bool plcReadsDirectly(const SignalType& type, WordOrder order, bool swap, std::int64_t imageByte, PlcTarget target);

// The text made into an IEC 61131-3 identifier: letters with accents lose them (ä a, ß ss),
// every other character that is no ASCII letter or digit becomes an underscore, runs of
// underscores become one, and none is left at either end. Empty when nothing is left. The
// result may still start with a digit or be a keyword (plcNameOfRow handles both).
QString plcIdentifier(const QString& text);
// Whether the name is reserved in IEC 61131-3, ignoring case (identifiers are not
// case-sensitive): a keyword, an elementary or generic type, a standard function or function
// block (or one of the common control libraries), a typed form of one (ADD_INT, CTU_DINT) or a
// conversion function between elementary types (INT_TO_REAL, WORD_BCD_TO_INT, TO_REAL).
bool isPlcKeyword(const QString& name);
// The text as a name a declaration takes: its identifier (plcIdentifier); whenEmpty when the
// text gives none; prefix put before an identifier that starts with a digit or is a keyword.
QString plcDeclarableName(const QString& text, const QString& prefix, const QString& whenEmpty);
// The name a row's variables start from: its Mnemonic as an identifier; read_row_N /
// write_row_N for a Mnemonic that gives none; read_ / write_ put before a name that starts
// with a digit or is a keyword.
QString plcNameOfRow(SdoList list, int row, const QString& mnemonic);

// Where the base addresses may lie: from 0 to 65536 less the area's size, so that the whole
// area lies within the first 64 KiB of the PLC's image.
inline constexpr std::int64_t kPlcImageBytes = 65536;
std::int64_t maxPlcBase(const AccessParameters& params, PlcArea area);

// The variables of the enabled rows of both lists. Refuses (ErrorKind::InputRefused) lists
// that fail the checks the access dialog's OK runs, with the text of every failing check, and
// a base address outside 0..maxPlcBase: a variable list is only written for lists the gateway
// takes as they are. Each list is read once (readRequestList); the variables come from its
// typed requests, placed in the area by AreaMap, never from a row's texts.
Expected<PlcVariableList, Error> plcVariables(const QString& configuration, const RequestTable& read,
                                              const RequestTable& write, const AccessParameters& params, PlcBases bases,
                                              PlcTarget target, const MessageTable& messages);
// The same with the configuration's signals (a configuration without signals gives the same).
Expected<PlcVariableList, Error> plcVariables(const QString& configuration, const RequestTable& read,
                                              const RequestTable& write, const SignalList& signalList,
                                              const AccessParameters& params, PlcBases bases, PlcTarget target,
                                              const MessageTable& messages);

} // namespace marvex
