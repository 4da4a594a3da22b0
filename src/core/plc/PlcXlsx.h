#pragma once
// A spreadsheet of text cells written as an .xlsx workbook of one sheet (libxlsxwriter),
// atomically like every file of the program.
#include "foundation/Result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace marvex {

// Whether this build carries the .xlsx writer.
bool xlsxWriterAvailable();

// The rows (the first one the heading, in bold) on a sheet of that name; created goes into the
// workbook's properties. Fails with the reason.
Result<> writeXlsx(const QString& path, const QString& sheet, const std::vector<QStringList>& rows,
                   const QDateTime& created);

} // namespace marvex
