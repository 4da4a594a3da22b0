/*
 * Builds the commissioning record as an A4 PDF in memory and can write it to a file. Small
 * functions each turn one part of the record into HTML, and commissioningRecordHtml joins them in
 * the order they are read. The area maps are painted into an image first, because the HTML needs
 * the picture's size and refers to it by a resource name. A QTextDocument then lays the HTML out
 * in pages, and each page is painted between a header and a page number drawn by hand.
 */
#include "core/report/CommissioningPdf.h"

#include "core/access/RequestRules.h"
#include "core/lang/MessageTable.h"
#include "core/plc/PlcFiles.h"
#include "core/signals/SignalFields.h"
#include "core/signals/SignalPlace.h"
#include "core/tables/AreaMap.h"
#include "core/tables/AreaMapText.h"
#include "foundation/Files.h"
#include "foundation/ProductIdentity.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QTextDocument>
#include <QUrl>

namespace marvex {

namespace {

// The resolution of the PDF writer, the page measures and the picture size all rest on this one
// value; they must agree, or text, bands and picture no longer fit together.
constexpr int kDotsPerInch = 300;
constexpr double kMarginMm = 15;
constexpr double kHeaderMm = 8; // the header line and the page number below the text
constexpr int kBodyPoints = 8;
constexpr int kTablePoints = 6;
// The area maps are drawn at this many pixels per SVG unit before they are scaled to the page.
constexpr double kMapScale = 2.5;

// Turns characters such as < and & into entities, so that a name or a cell text shows as typed and
// cannot break the markup around it.
QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

// A heading row and the body rows of a table; the heading repeats on every page.
class Table {
public:
    explicit Table(const QStringList& headings, bool small = false)
    {
        // The markup is left open after the heading so that row can append to it; html closes the
        // table on a copy, which leaves the object open for further rows.
        html_ = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\" "
                               "style=\"border-collapse:collapse; font-size:%1pt\"><thead><tr>")
                    .arg(small ? kTablePoints : kBodyPoints);
        for (const QString& h : headings)
            html_ += QStringLiteral("<th bgcolor=\"#e8e8e8\">%1</th>").arg(esc(h));
        html_ += QStringLiteral("</tr></thead>");
    }
    void row(const QStringList& cells, const QString& background = {})
    {
        // The cells are taken in heading order and their number is not checked, so a caller must
        // pass one per heading. They are escaped here; the background goes in as it is and has to
        // be a colour HTML understands.
        html_ += background.isEmpty() ? QStringLiteral("<tr>") : QStringLiteral("<tr bgcolor=\"%1\">").arg(background);
        for (const QString& c : cells)
            html_ += QStringLiteral("<td>%1</td>").arg(esc(c));
        html_ += QStringLiteral("</tr>");
    }
    QString html() const { return html_ + QStringLiteral("</table>"); }

private:
    QString html_;
};

// Label and value, one pair a line, without a heading.
QString pairs(const std::vector<std::pair<QString, QString>>& lines)
{
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\">");
    // Both texts go into one arg call, which replaces the places in a single pass: a label that
    // itself contains %2 is not filled with the value, as it would be by two calls in a row.
    for (const auto& [label, value] : lines)
        html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(esc(label), esc(value));
    return html + QStringLiteral("</table>");
}

QString heading(const QString& text, bool newPage = false)
{
    return QStringLiteral("<h2%1>%2</h2>")
        .arg(newPage ? QStringLiteral(" style=\"page-break-before:always\"") : QString(), esc(text));
}

QString label(const MessageTable& m, Msg id)
{
    // The labels are borrowed from the dialogs, so spaces at either end of them are cut off for
    // the tables here.
    return m.msg(id).trimmed();
}

QString hardwareText(Hardware hardware, const MessageTable& m)
{
    return m.msg(hardware == Hardware::WithJumper ? Msg::ParGenDeviceWithJumper : Msg::ParGenDeviceWithDipSwitch);
}

QString yesNo(bool on, const MessageTable& m)
{
    return m.msg(on ? Msg::ReportYes : Msg::ReportNo);
}

QString titlePage(const CommissioningRecord& r, const MessageTable& m)
{
    // The title page starts without a page break, unlike the sections that pass true to heading; a
    // break here would put an empty page in front.
    QString html = QStringLiteral("<h1>%1</h1>").arg(esc(m.msg(Msg::ReportTitle)));
    html += pairs({
        {m.msg(Msg::ReportProduct), QStringLiteral("%1 %2").arg(QString::fromUtf8(ProductIdentity::kSoftwareCode),
                                                                QString::fromUtf8(ProductIdentity::kDescription))},
        {m.msg(Msg::ReportVersion), QString::fromUtf8(ProductIdentity::kVersion)},
        {m.msg(Msg::ReportConfiguration), r.name},
        {m.msg(Msg::ReportDate), r.made.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
        {m.msg(Msg::ReportHardware), hardwareText(r.configuration.parameters.hardware, m)},
    });
    html += heading(m.msg(Msg::ReportImage));
    html += pairs({
        {m.msg(Msg::ReportImageSize), m.msg(Msg::ReportBytes).arg(r.image.bytes.size())},
        {m.msg(Msg::ReportImageRequests), QString::number(r.image.requestCount)},
        {m.msg(Msg::ReportImageChecksum), r.imageSha256},
    });
    html += heading(m.msg(Msg::ReportGsd));
    html += pairs({
        {m.msg(Msg::ReportGsdFileName), r.gsd.fileName},
        {m.msg(Msg::ReportGsdIdent), r.gsd.identNumber},
        {m.msg(Msg::ReportGsdAreas), m.msg(Msg::ReportGsdAreasValue).arg(r.gsd.inputBytes).arg(r.gsd.outputBytes)},
    });
    return html;
}

// The values as Set Communication shows them for the hardware, under its labels.
QString communication(const CommissioningRecord& r, const MessageTable& m)
{
    const CommunicationParameters& p = r.configuration.parameters;
    // The hardware decides which rows follow: with the DIP switch the gateway, otherwise the port,
    // the open socket and write on change. Time-out and cyclic delay are added after the branch,
    // so they close the table for both.
    const bool dipSwitch = p.hardware == Hardware::WithDipSwitch;
    std::vector<std::pair<QString, QString>> master{
        {label(m, Msg::ParGenSelectDevice), hardwareText(p.hardware, m)},
        {label(m, Msg::ParGenMasterIp), p.ownIp.text()},
        {label(m, Msg::ParGenMasterSubnet), p.subnetMask.text()},
    };
    if (dipSwitch) {
        // The gateway address is shown only while the gateway is on; when it is off, the cell
        // holds just the word for no, even if an address is stored.
        master.emplace_back(label(m, Msg::ParGenMasterGateway),
                            p.gatewayOn ? QStringLiteral("%1 (%2)").arg(yesNo(true, m), p.gateway.text())
                                        : yesNo(false, m));
    } else {
        master.emplace_back(label(m, Msg::ParGenMasterPort), QString::number(p.port));
        master.emplace_back(label(m, Msg::ParGenMasterKeepSocket), yesNo(p.keepSocketOpen, m));
        master.emplace_back(label(m, Msg::ParGenMasterWriteOnChange), yesNo(p.writeOnChange, m));
    }
    master.emplace_back(label(m, Msg::ParGenMasterTimeOut), QString::number(p.timeOutMs));
    master.emplace_back(label(m, Msg::ParGenMasterCyclicDelay), QString::number(p.cyclicDelayMs));
    QString html = heading(m.msg(Msg::ReportCommunication), true);
    html += QStringLiteral("<h3>%1</h3>").arg(esc(label(m, Msg::ParGenMasterGroup))) + pairs(master);
    html += QStringLiteral("<h3>%1</h3>").arg(esc(label(m, Msg::ParGenProfibusGroup)));
    html += pairs({
        {label(m, Msg::ParGenProfibusId), QString::number(p.stationAddress)},
        {label(m, Msg::ParGenProfibusBaud), m.msg(Msg::ParGenAutoBaudrate)},
        {label(m, Msg::ParGenProfibusBytesIn), QString::number(p.inputBytes)},
        {label(m, Msg::ParGenProfibusBytesOut), QString::number(p.outputBytes)},
    });
    return html;
}

// A list with every column of the grid, the rows of the list and those a save leaves out;
// disabled rows (the hardware with DIP switch skips them) and left-out rows marked.
QString requestList(const RequestTable& table, Hardware hardware, const MessageTable& m)
{
    const bool read = table.list() == SdoList::Read;
    QString html = heading(m.msg(read ? Msg::AccessReadTab : Msg::AccessWriteTab), true);
    QStringList headings;
    // Heading 0 is the row number and the others are the fields, hence the <=: a list of 8 fields
    // takes 9 headings, and the note column makes 10. The heading messages must follow one another
    // in Msg in field order, as they are reached by adding c.
    for (int c = 0; c <= table.fieldCount(); ++c)
        headings << m.msg((read ? Msg::AccessReadHeading : Msg::AccessWriteHeading) + c);
    headings << m.msg(Msg::ReportNoteHeading);
    Table grid(headings, true);
    int shown = 0;
    // Runs over the whole table instead of stopping at the list's end, because a left-out row is
    // shown wherever it stands. A row that is neither listed nor left out is skipped.
    for (int n = 1; n <= RequestTable::MaxRows; ++n) {
        const bool listed = !table.endsList(n) && n <= table.listLength();
        const bool leftOut = table.rowLeftOut(n) != RequestTable::LeftOut::No;
        if (!listed && !leftOut)
            continue;
        QString note;
        QString background;
        // Left out is tested first, so a row that is both left out and disabled carries the
        // left-out note and colour. With the jumper hardware a disabled row gets no mark.
        if (leftOut) {
            note = m.msg(Msg::ReportRowLeftOut);
            background = QStringLiteral("#f4d0d0");
        } else if (hardware == Hardware::WithDipSwitch && !isRowEnabled(table.row(n))) {
            note = m.msg(Msg::ReportRowDisabled);
            background = QStringLiteral("#e0e0e0");
        }
        grid.row(QStringList{QString::number(n)} + table.rowTexts(n) + QStringList{note}, background);
        ++shown;
    }
    // The grid is dropped when no row was added, so an empty list shows a sentence instead of a
    // bare heading.
    return html + (shown ? grid.html() : QStringLiteral("<p>%1</p>").arg(esc(m.msg(Msg::ReportNoRows))));
}

QString signalTables(const CommissioningRecord& r, const MessageTable& m)
{
    QString html = heading(m.msg(Msg::ReportSignals), true);
    const SignalList& list = r.configuration.signalList;
    if (list.empty()) {
        html += QStringLiteral("<p>%1</p>").arg(esc(m.msg(Msg::ReportNoSignals)));
    } else {
        // The headings are those of the signal window: a field's message lies at its enum value
        // after SigWinHeading, and the four place columns (byte, bit, PLC address, state) follow
        // directly after the last field. A new SignalField moves these four, so the messages must
        // move with it.
        const auto field = [&](SignalField f) { return m.msg(Msg::SigWinHeading + int(f)); };
        constexpr int kByte = kSignalFieldCount;
        Table table({field(SignalField::Name), field(SignalField::List), field(SignalField::Slave),
                     field(SignalField::Unit), field(SignalField::Table), field(SignalField::Address),
                     field(SignalField::Type), field(SignalField::Units), m.msg(Msg::SigWinHeading + kByte),
                     m.msg(Msg::SigWinHeading + kByte + 1), m.msg(Msg::SigWinHeading + kByte + 2),
                     m.msg(Msg::SigWinHeading + kByte + 3)},
                    true);
        for (const Signal& s : list) {
            const std::array<QString, kSignalFieldCount> t = signalTexts(s);
            const SignalPlace place = placeSignal(s, r.configuration);
            // Not carried is the starting value, which the other two states replace. A carried
            // signal is named with the first of its rows, so its list of rows must not be empty.
            QString state = m.msg(Msg::SigWinNotCarried);
            if (place.state == SignalState::Carried)
                state = m.msg(Msg::SigWinCarried).arg(place.rows.front());
            else if (place.state == SignalState::Torn)
                state = m.msg(Msg::SigWinTorn);
            const auto at = [&](SignalField f) { return t[std::size_t(f)]; };
            // Twelve cells in the order of the twelve headings above. A negative byte means that
            // the signal has no place in the area and gives an empty cell, as does a missing bit.
            table.row({at(SignalField::Name), at(SignalField::List), at(SignalField::Slave), at(SignalField::Unit),
                       at(SignalField::Table), at(SignalField::Address), at(SignalField::Type), at(SignalField::Units),
                       place.byte < 0 ? QString() : QString::number(place.byte),
                       place.areaBit ? QString::number(*place.areaBit) : QString(), signalPlcAddress(s, place), state});
        }
        html += table.html();
    }
    // Only the input variables are counted; the rest are outputs, as PlcArea has just two values.
    // Of 12 variables with 7 inputs, the text names 7 and 5.
    int inputs = 0;
    for (const PlcVariable& v : r.plc.variables)
        inputs += v.area == PlcArea::Input ? 1 : 0;
    html += heading(m.msg(Msg::ReportPlcSummary));
    html += QStringLiteral("<p>%1</p>")
                .arg(esc(m.msg(Msg::ReportPlcSummaryText).arg(inputs).arg(int(r.plc.variables.size()) - inputs)));
    return html;
}

QString number(std::optional<double> value, const MessageTable& m)
{
    // Three decimals, so 12.5 appears as 12.500. A missing value gets its own text, so it cannot
    // be mistaken for a measured 0.
    return value ? QString::number(*value, 'f', 3) : m.msg(Msg::ReportNotMeasured);
}

QString runTables(const SimulationRun& run, const MessageTable& m)
{
    QString html = heading(m.msg(Msg::ReportRun), true);
    // A run without a valid start time or without a length keeps both lines, with the value left
    // empty. The start is converted to the local time of the computer that makes the record.
    html += pairs({
        {m.msg(Msg::ReportRunStarted),
         run.started.isValid() ? run.started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString()},
        {m.msg(Msg::ReportRunLength),
         run.seconds ? m.msg(Msg::ReportRunSeconds).arg(*run.seconds, 0, 'f', 1) : QString()},
    });
    Table requests({m.msg(Msg::ReportRunRequest), m.msg(Msg::SigWinHeading + int(SignalField::Slave)),
                    m.msg(Msg::ReportRunAnswers), m.msg(Msg::ReportRunErrors), m.msg(Msg::ReportRunLastError),
                    m.msg(Msg::ReportRunRtt), m.msg(Msg::ReportRunPeriod)},
                   true);
    for (const RunRequest& q : run.requests)
        requests.row({QStringLiteral("%1 %2")
                          .arg(m.msg(q.list == SdoList::Read ? Msg::AccessReadTab : Msg::AccessWriteTab))
                          .arg(q.row),
                      q.slave, QString::number(q.answers), QString::number(q.errors), q.lastError,
                      number(q.rttMedianMs, m), number(q.periodMedianMs, m)});
    html += requests.html();
    if (!run.signalValues.empty()) {
        html += heading(m.msg(Msg::ReportRunSignalValues));
        Table values({m.msg(Msg::SigWinHeading + int(SignalField::Name)), m.msg(Msg::ReportRunValue)});
        for (const RunSignal& s : run.signalValues)
            values.row({s.name, s.text});
        html += values.html();
    }
    return html;
}

QString signatures(const MessageTable& m)
{
    QString html = heading(m.msg(Msg::ReportSignatures), true);
    // Written out by hand because Table sets neither heights nor column widths, and the empty
    // cells need room for handwriting. The four widths add up to 100 percent.
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"8\" width=\"100%\" "
                           "style=\"border-collapse:collapse\"><tr><th></th><th>%1</th><th>%2</th><th>%3</th></tr>")
                .arg(esc(m.msg(Msg::ReportName)), esc(m.msg(Msg::ReportDate)), esc(m.msg(Msg::ReportSignature)));
    for (const Msg who : {Msg::ReportEngineer, Msg::ReportCustomer})
        html += QStringLiteral("<tr><td height=\"90\" width=\"25%\"><b>%1</b></td><td width=\"30%\"></td>"
                               "<td width=\"15%\"></td><td width=\"30%\"></td></tr>")
                    .arg(esc(m.msg(who)));
    return html + QStringLiteral("</table>");
}

// The marks of the area maps painted as the SVG of map --svg draws them.
class PainterCanvas final : public AreaMapCanvas {
public:
    explicit PainterCanvas(QPainter& painter)
        : painter_(painter)
    {
    }
    void byteSquare(int x, int y, int size) override
    {
        painter_.setPen(QColor(0xbb, 0xbb, 0xbb));
        painter_.setBrush(Qt::white);
        painter_.drawRect(QRectF(x, y, size, size));
    }
    void bits(int x, int y, int width, int height, std::uint32_t rgb) override
    {
        // Filled without an outline, so neighbouring bits meet without a line between them. QColor
        // takes red, green and blue from the number and ignores its top byte, so the colour is
        // opaque.
        painter_.fillRect(QRectF(x, y, width, height), QColor(QRgb(rgb)));
    }
    void sharedFrame(int x, int y, int size) override
    {
        painter_.setPen(QPen(QColor(0xc0, 0, 0), 3));
        // The painter still holds the white brush from byteSquare; without this line the frame
        // would be filled and hide the bits beneath it.
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(QRectF(x, y, size, size));
    }
    void text(int x, int baseline, const QString& text, AreaMapText style) override
    {
        QFont font(QStringLiteral("sans-serif"));
        // A size in pixels counts in the map's own units, so the painter's scale enlarges the
        // letters together with the squares. A size in points would also depend on the resolution
        // of the image.
        font.setPixelSize(style == AreaMapText::RowNumber ? 11 : 13);
        font.setBold(style == AreaMapText::Summary);
        painter_.setFont(font);
        painter_.setPen(style == AreaMapText::ByteNumber ? QColor(0x55, 0x55, 0x55)
                        : style == AreaMapText::Problem  ? QColor(0xc0, 0, 0)
                                                         : QColor(Qt::black));
        painter_.drawText(QPointF(x, baseline), text);
    }

private:
    QPainter& painter_;
};

// The area maps as map --svg draws them, painted into a picture kMapScale times its size.
QImage areaMapsPicture(const CommissioningRecord& r, const MessageTable& m)
{
    AreaMap input(SdoList::Read);
    AreaMap output(SdoList::Write);
    input.rebuild(r.lists.read, r.lists.params);
    output.rebuild(r.lists.write, r.lists.params);
    // The size first, then the picture of that size.
    struct Measure final : AreaMapCanvas {
        void byteSquare(int, int, int) override {}
        void bits(int, int, int, int, std::uint32_t) override {}
        void sharedFrame(int, int, int) override {}
        void text(int, int, const QString&, AreaMapText) override {}
    } measure;
    // This pass draws into a canvas whose methods do nothing and is run only for the size it
    // returns. The second pass gets the same maps and messages, so its marks fit that size.
    const QSize size = drawAreaMaps(input, output, m, measure);
    // A map of 600 by 400 units becomes a picture of 1500 by 1000 pixels. A new QImage holds
    // undefined pixels, so it has to be filled before anything is drawn.
    QImage picture(size * kMapScale, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on the canvas can keep drawing in map units, and the scale turns them into pixels.
    painter.scale(kMapScale, kMapScale);
    PainterCanvas canvas(painter);
    drawAreaMaps(input, output, m, canvas);
    painter.end();
    return picture;
}

// The size the picture takes in the text, in the document's pixels (96 to the inch, which the
// layout scales to the writer's resolution): the text's width, no taller than most of a page.
QSizeF pictureSize(const QImage& picture, const QSizeF& body)
{
    QSizeF size = picture.size();
    // Fits the picture in the writer's dots, enlarging it if it is small, then converts to 96 to
    // the inch. With a body of 2126 by 2964 dots the limit is 2126 by 2519: a picture of 1500 by
    // 1000 becomes 2126 by 1417, and times 0.32 about 680 by 453.
    size.scale(body.width(), body.height() * 0.85, Qt::KeepAspectRatio);
    return size * (96.0 / kDotsPerInch);
}

} // namespace

QString commissioningRecordHtml(const CommissioningRecord& record, const MessageTable& messages, const QSizeF& mapSize)
{
    const Hardware hardware = record.configuration.parameters.hardware;
    QString html = QStringLiteral("<html><body>");
    html += titlePage(record, messages);
    html += communication(record, messages);
    html += requestList(record.lists.read, hardware, messages);
    html += requestList(record.lists.write, hardware, messages);
    html += heading(messages.msg(Msg::ReportAreaMaps), true);
    // The source is only a name: whoever lays out this HTML must register the picture under
    // kAreaMapsPicture, as commissioningRecordPdf does. The size is cut to whole pixels.
    html += QStringLiteral("<p><img src=\"%1\" width=\"%2\" height=\"%3\"></p>")
                .arg(QString::fromLatin1(kAreaMapsPicture))
                .arg(int(mapSize.width()))
                .arg(int(mapSize.height()));
    html += signalTables(record, messages);
    // The section on a simulation run appears only when the record holds one.
    if (record.run)
        html += runTables(*record.run, messages);
    html += signatures(messages);
    return html + QStringLiteral("</body></html>");
}

QByteArray commissioningRecordPdf(const CommissioningRecord& record, const MessageTable& messages)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kDotsPerInch);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    const QString& title = messages.msg(Msg::ReportTitle);
    writer.setTitle(QStringLiteral("%1 - %2").arg(title, record.name));
    writer.setCreator(QStringLiteral("Marvex %1").arg(QString::fromUtf8(ProductIdentity::kVersion)));

    const QRectF page = writer.pageLayout().paintRectPixels(kDotsPerInch);
    // 8 mm at 300 dots to the inch is about 94 dots. One such band is taken off at the top for the
    // header and one at the bottom for the page number; the text gets what lies between.
    const double band = kHeaderMm / 25.4 * kDotsPerInch;
    const QSizeF body(page.width(), page.height() - 2 * band);

    QTextDocument document;
    // Ties the layout to the writer's resolution, so that sizes in points come out right on paper.
    // It is set before the HTML, so the text is laid out for the PDF and not for a screen.
    document.documentLayout()->setPaintDevice(&writer);
    QFont font = document.defaultFont();
    font.setPointSize(kBodyPoints);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    // The page size makes the document break into pages, each exactly one body high; the drawing
    // below relies on that height. The document's own margin is 0 because the page layout already
    // keeps the margins.
    document.setPageSize(body);
    const QImage maps = areaMapsPicture(record, messages);
    // Registered before the HTML is set, so that the name in the img tag leads to this picture
    // when the layout asks for it.
    document.addResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(kAreaMapsPicture)), maps);
    document.setHtml(commissioningRecordHtml(record, messages, pictureSize(maps, body)));

    QPainter painter(&writer);
    // The number of pages is needed before the first one is drawn, as each footer names the total.
    const int pages = document.pageCount();
    const QString header = messages.msg(Msg::ReportHeader).arg(record.name);
    for (int n = 0; n < pages; ++n) {
        // The writer already stands on its first page when painting begins; a call for n = 0 would
        // leave a blank page in front.
        if (n > 0)
            writer.newPage();
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QRectF top(0, 0, page.width(), band * 0.7);
        painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, header);
        painter.drawText(top, Qt::AlignRight | Qt::AlignVCenter, title);
        painter.drawLine(QPointF(0, band * 0.75), QPointF(page.width(), band * 0.75));
        // The footer starts 0.3 of a band below the text and is 0.7 high, so it ends at the lower
        // edge of the page.
        painter.drawText(QRectF(0, band + body.height() + band * 0.3, page.width(), band * 0.7),
                         Qt::AlignRight | Qt::AlignVCenter, messages.msg(Msg::ReportPage).arg(n + 1).arg(pages));

        painter.save();
        // The document is one tall strip in which page n begins at n times the body height. Moving
        // it up by that much and down by the band puts the page's first line just below the
        // header: for n = 2 and a height of 2964, the strip's 5928 lands at 94.
        painter.translate(0, band - n * body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        // The clip is given in the strip's coordinates, so it must be set after the move. It keeps
        // parts of neighbouring pages out of the header and footer.
        context.clip = QRectF(0, n * body.height(), body.width(), body.height());
        painter.setClipRect(context.clip);
        document.documentLayout()->draw(&painter, context);
        // Takes back both the move and the clip; otherwise the next page's header would be drawn
        // shifted and cut off.
        painter.restore();
    }
    // The end of the PDF is written when painting ends, so the bytes are complete only after this
    // call.
    painter.end();
    return pdf;
}

Expected<QByteArray, Error> writeCommissioningRecord(const QString& file, const CommissioningRecord& record,
                                                     const MessageTable& messages)
{
    // The whole PDF exists in memory before the file is touched, and the caller gets the same
    // bytes that were written. A failed write returns FileUnwritable with the path and the reason.
    const QByteArray pdf = commissioningRecordPdf(record, messages);
    if (const Result<> written = writeFileAtomically(file, pdf); !written)
        return fail(Error{
            ErrorKind::FileUnwritable,
            withReason(messages.msg(Msg::ReportNotWritten).arg(QDir::toNativeSeparators(file)), written.error())});
    return pdf;
}

} // namespace marvex
