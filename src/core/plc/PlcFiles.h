#pragma once
// The files of the PLC variable list (PlcVariables.h), for the tools that declare them:
//   plcopen  PLCopen XML (TC6 2.01): one configuration whose global variables carry their
//            address, word addresses counted in words (%IW1 = bytes 2 and 3), bits %IXn.b;
//   st       IEC 61131-3 declarations, VAR_GLOBAL blocks with AT addresses, the same
//            addressing, then the functions of the signals declared raw (PlcSignalValue);
//   tags     a tag table (Name, Path, Data Type, Logical Address, Comment) with byte
//            addresses (%IW256 = bytes 256 and 257, %I260.3 a bit), as .xlsx, or as .csv
//            when the file's name ends so.
// Every address is the area's base address plus the byte in the area.
#include "core/plc/PlcVariables.h"
#include "foundation/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace marvex {

class MessageTable;

enum class PlcFormat { PlcOpen, StructuredText, TagsXlsx, TagsCsv };

// The format a command-line name gives for that file: "plcopen", "st", "tags" (.xlsx, or
// .csv when the file's name ends in ".csv", in any case); nullopt for any other name.
std::optional<PlcFormat> plcFormatOf(const QString& name, const QString& file);
// What the tool of the format can address: word-indexed addresses with arrays for plcopen and
// st, byte addresses without arrays for the tag table.
PlcTarget plcTargetOf(PlcFormat format);
// The extension a file of the format takes: ".xml", ".st", ".xlsx", ".csv".
QString plcFileExtension(PlcFormat format);
// The file a name chosen in a save dialog stands for: the format's extension added to a name
// that has none.
QString plcFileName(const QString& chosen, PlcFormat format);
// Whether this build writes the format (.xlsx needs libxlsxwriter).
bool plcFormatAvailable(PlcFormat format);

// A variable's address as the format writes it: %IW3 (word-indexed) or %IW6 (byte
// addresses), %IB7, %IX7.3 (word-indexed) or %I7.3 (byte addresses); %Q for the output area.
QString plcAddress(const PlcVariable& variable, bool wordIndexed);
// The IEC 61131-3 type of a variable: BOOL, BYTE, WORD, ARRAY[0..n-1] OF WORD.
QString plcTypeName(const PlcVariable& variable);
// The name the configuration is given in a file that needs an identifier: its name as a
// declarable one (Gateway_ before a reserved word or a digit, Gateway for a name that gives
// none), with _Gateway (then _Gateway_2, ...) after it where a variable or a function of the
// signals has that name.
QString plcConfigurationName(const PlcVariableList& list);

// The PLCopen XML document; created is its creation time (written in UTC).
QByteArray plcOpenXml(const PlcVariableList& list, const QDateTime& created, const MessageTable& messages);
// The declarations as IEC 61131-3 text, UTF-8 with CR LF line ends.
QByteArray structuredText(const PlcVariableList& list, const MessageTable& messages);
// The tag table's rows, the heading row first.
std::vector<QStringList> tagTableRows(const PlcVariableList& list);
// The tag table as CSV, UTF-8 with a byte-order mark, CR LF line ends.
QByteArray tagTableCsv(const PlcVariableList& list);

// Writes the file of the format, atomically; fails with the reason.
Result<> writePlcFile(const QString& path, PlcFormat format, const PlcVariableList& list, const QDateTime& created,
                      const MessageTable& messages);
// The first lines of the file of the format as text (the .xlsx table as its CSV rows).
QString plcPreview(PlcFormat format, const PlcVariableList& list, const QDateTime& created,
                   const MessageTable& messages, int lines);

// The time a file written now records: SOURCE_DATE_EPOCH when it is set to a number of
// seconds (so that a build or a test writes the same bytes each time), else the clock.
QDateTime plcCreationTime();

} // namespace marvex
