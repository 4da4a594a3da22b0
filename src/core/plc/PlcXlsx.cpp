/*
 * Turns rows of text cells into a one-sheet .xlsx workbook when the build carries libxlsxwriter;
 * otherwise the same two functions report that the writer is absent and refuse the write. The
 * workbook is built in a temporary folder, closed, read back into memory and only then written to
 * the wanted path. The first library error stops the filling, but the workbook is still closed
 * before the error is returned.
 */
#include "core/plc/PlcXlsx.h"

#include "foundation/Files.h"

#include <QDir>
#include <QTemporaryDir>

#ifdef MARVEX_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

#include <algorithm>

namespace marvex {

#ifdef MARVEX_HAVE_XLSXWRITER

namespace {

QString errorText(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

bool xlsxWriterAvailable()
{
    return true;
}

Result<> writeXlsx(const QString& path, const QString& sheet, const std::vector<QStringList>& rows,
                   const QDateTime& created)
{
    // The library writes the file where it is told and leaves half a file when it fails; it
    // writes into a folder of its own, and the finished workbook replaces the file atomically.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(QDir::toNativeSeparators(path) + QStringLiteral(": ") + scratch.errorString());
    const QByteArray scratchFile = QDir(scratch.path()).filePath(QStringLiteral("tags.xlsx")).toLocal8Bit();
    const QByteArray scratchFolder = QDir::toNativeSeparators(scratch.path()).toLocal8Bit();

    lxw_workbook_options options{};
    // The option takes a plain char pointer, hence the cast. Both byte arrays are named variables
    // so that their pointers stay valid until the workbook is closed.
    options.tmpdir = const_cast<char*>(scratchFolder.constData());
    lxw_workbook* workbook = workbook_new_opt(scratchFile.constData(), &options);
    if (!workbook)
        return fail(QDir::toNativeSeparators(path) + QStringLiteral(": the workbook could not be created"));
    lxw_doc_properties properties{};
    properties.created = time_t(created.toSecsSinceEpoch());
    workbook_set_properties(workbook, &properties);
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.toUtf8().constData());
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);

    lxw_error error = LXW_NO_ERROR;
    std::vector<double> widths;
    for (std::size_t r = 0; r < rows.size() && error == LXW_NO_ERROR; ++r) {
        const QStringList& cells = rows[r];
        for (qsizetype c = 0; c < cells.size() && error == LXW_NO_ERROR; ++c) {
            if (widths.size() <= std::size_t(c))
                widths.resize(std::size_t(c) + 1, 8.0);
            // A column is as wide as its longest text plus 2, held between 8 and 80: 20 characters
            // give 22, 3 give 8 and 100 give 80. Rows may differ in length, as the vector grows
            // with them.
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], std::min(80.0, double(cells[c].size()) + 2));
            if (cells[c].isEmpty())
                continue;
            error = worksheet_write_string(worksheet, lxw_row_t(r), lxw_col_t(c), cells[c].toUtf8().constData(),
                                           r == 0 ? bold : nullptr);
        }
    }
    for (std::size_t c = 0; c < widths.size() && error == LXW_NO_ERROR; ++c)
        error = worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    // Closing puts the file together, so it can fail even when the cells went in. An error from
    // before the closing is the one reported.
    const lxw_error closed = workbook_close(workbook); // frees the workbook in every case
    if (error == LXW_NO_ERROR)
        error = closed;
    if (error != LXW_NO_ERROR)
        return fail(QDir::toNativeSeparators(path) + QStringLiteral(": ") + errorText(error));

    // Read back while scratch still exists: its destructor removes the folder and the workbook in
    // it.
    const Result<QByteArray> bytes = readWholeFile(QString::fromLocal8Bit(scratchFile), kTableFileLimit);
    if (!bytes)
        return fail(bytes.error());
    return writeFileAtomically(path, *bytes);
}

#else

bool xlsxWriterAvailable()
{
    return false;
}

Result<> writeXlsx(const QString& path, const QString&, const std::vector<QStringList>&, const QDateTime&)
{
    return fail(QDir::toNativeSeparators(path) + QStringLiteral(": this build writes no .xlsx files"));
}

#endif

} // namespace marvex
