#pragma once
// The commissioning record laid out as a PDF document: A4 pages, each with a header naming the
// configuration and its number of the whole, in the language of the message table. The text
// is a QTextDocument (tables repeat their heading on every page they run onto), painted page
// by page into a QPdfWriter; the area maps are drawn with QPainter from the same AreaMap and
// drawing as the SVG picture of `map --svg` (drawAreaMaps). Needs a QGuiApplication (fonts).
#include "core/report/CommissioningRecord.h"
#include "foundation/Result.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

namespace marvex {

class MessageTable;

// The record's text as the rich text the document is made of (the area maps come in as the
// picture resource kAreaMapsPicture, shown at mapSize).
inline constexpr const char* kAreaMapsPicture = "marvex-report:area-maps";
QString commissioningRecordHtml(const CommissioningRecord& record, const MessageTable& messages, const QSizeF& mapSize);

// The PDF file's bytes.
QByteArray commissioningRecordPdf(const CommissioningRecord& record, const MessageTable& messages);

// Writes the PDF atomically; fails (FileUnwritable, the file left as it was) with
// Msg::ReportNotWritten and the reason.
Expected<QByteArray, Error> writeCommissioningRecord(const QString& file, const CommissioningRecord& record,
                                                     const MessageTable& messages);

} // namespace marvex
