/*
 * Turns finished area maps into message text, a character map and a picture. The picture's layout
 * is worked out once, in drawAreaMaps, which only calls a canvas; the SVG canvas here appends one
 * element per call to its body, and areaMapsSvg wraps that body in the document. Text and picture
 * share the line width of 16 bytes, the summary line and the list of problems, so both report the
 * same findings.
 */
#include "core/tables/AreaMapText.h"

#include "core/lang/MessageTable.h"

namespace marvex {

namespace {

constexpr int kBytesPerLine = 16;

// A line per overlap, then per row that runs past the end.
QStringList problems(const AreaMap& map, const MessageTable& messages)
{
    QStringList lines;
    for (const RowOverlap& o : map.overlaps())
        lines << messages.msg(Msg::MapOverlap).arg(o.first).arg(o.second).arg(o.firstByte).arg(o.lastByte);
    for (const RowPastEnd& p : map.pastEnd())
        lines << messages.msg(Msg::MapPastEnd).arg(p.row).arg(p.firstByte).arg(p.lastByte);
    return lines;
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QString colourText(std::uint32_t rgb)
{
    // Padded with zeros to six hex digits, so 0x0000FF becomes #0000ff and not a shorter,
    // different colour.
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

} // namespace

QString areaSummaryText(const AreaMap& map, const MessageTable& messages)
{
    const AreaSummary s = map.summary();
    return messages.msg(map.list() == SdoList::Read ? Msg::MapInputSummary : Msg::MapOutputSummary)
        .arg(s.size)
        .arg(s.used)
        .arg(s.free)
        .arg(s.overlaps);
}

QString areaMapText(const AreaMap& map, const MessageTable& messages)
{
    QString text = areaSummaryText(map, messages) + QLatin1Char('\n');
    for (int start = 0; start < map.size(); start += kBytesPerLine) {
        // Five places are enough for the largest area: with 65536 bytes the last line starts at
        // 65520.
        QString line = QStringLiteral("%1  ").arg(start, 5);
        for (int b = start; b < std::min(start + kBytesPerLine, map.size()); ++b) {
            if (b == start + kBytesPerLine / 2)
                line += QLatin1Char(' ');
            line += QLatin1Char(map.mark(b));
        }
        text += line + QLatin1Char('\n');
    }
    for (const QString& line : problems(map, messages))
        text += line + QLatin1Char('\n');
    return text;
}

QString areaMapsText(const AreaMap& input, const AreaMap& output, const MessageTable& messages)
{
    return messages.msg(Msg::MapLegend) + QStringLiteral("\n\n") + areaMapText(input, messages) + QLatin1Char('\n')
           + areaMapText(output, messages);
}

// The map keeps only row numbers, so the table must still hold the rows it was rebuilt from. A
// byte past the end that no row reaches gives the heading alone.
QString areaByteDescription(const AreaMap& map, const RequestTable& table, std::int64_t byte,
                            const MessageTable& messages)
{
    const std::vector<const PlacedRow*> rows = map.rowsAt(byte);
    if (rows.empty() && byte < map.size())
        return messages.msg(Msg::MapByteFree).arg(byte);
    QString text = byte < map.size() ? messages.msg(Msg::MapByte).arg(byte)
                                     : messages.msg(Msg::MapBytePastEnd).arg(byte).arg(map.size());
    for (const PlacedRow* placed : rows) {
        const RequestRow& row = table.row(placed->row);
        // All eight fields go in with a single arg call. Chained calls would search the text
        // already inserted, and a mnemonic containing %1 would then swallow a later field.
        text += QLatin1Char('\n')
                + messages.msg(Msg::MapRowFields)
                      .arg(QString::number(placed->row), row[R_Type], row[R_IP], row[R_Address_Mod], row[R_NPoint],
                           row[R_Address_Profi], row[R_Bit], row[R_Mnemonic]);
    }
    return text;
}

namespace {

// The SVG text of each mark.
class SvgCanvas final : public AreaMapCanvas {
public:
    void byteSquare(int x, int y, int size) override
    {
        body += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\" fill=\"#fff\" stroke=\"#bbb\"/>\n")
                    .arg(x)
                    .arg(y)
                    .arg(size);
    }
    void bits(int x, int y, int width, int height, std::uint32_t rgb) override
    {
        body += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                    .arg(x)
                    .arg(y)
                    .arg(width)
                    .arg(height)
                    .arg(colourText(rgb));
    }
    void sharedFrame(int x, int y, int size) override
    {
        body += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\" fill=\"none\" stroke=\"#c00000\" "
                               "stroke-width=\"3\"/>\n")
                    .arg(x)
                    .arg(y)
                    .arg(size);
    }
    void text(int x, int baseline, const QString& t, AreaMapText style) override
    {
        // Indexed by the value of AreaMapText, so the order here must follow the enum.
        static const QString attributes[] = {
            QStringLiteral(" font-weight=\"bold\""),
            QStringLiteral(" fill=\"#555\""),
            QStringLiteral(" font-size=\"11\""),
            QStringLiteral(" fill=\"#c00000\""),
        };
        // The numbers go in first and the two strings together last, so a percent sign in the text
        // is never taken for a place marker. The text is escaped because it may hold markup
        // characters.
        body += QStringLiteral("<text x=\"%1\" y=\"%2\"%3>%4</text>\n")
                    .arg(x)
                    .arg(baseline)
                    .arg(attributes[int(style)], escaped(t));
    }
    QString body;
};

} // namespace

// Walks down the picture with y, which is a text's baseline or the top of the squares. The width
// is fixed at 600 pixels; the height grows with the lines of bytes and the problems. Bytes past an
// area's end get no square and appear only in the problem lines.
QSize drawAreaMaps(const AreaMap& input, const AreaMap& output, const MessageTable& messages, AreaMapCanvas& canvas)
{
    constexpr int cell = 32; // a byte's square
    constexpr int margin = 16;
    constexpr int labelWidth = 56; // the byte number before each line
    constexpr int lineHeight = 20; // a text line
    const int width = 2 * margin + labelWidth + kBytesPerLine * cell;

    int y = margin;
    for (const AreaMap* map : {&input, &output}) {
        y += lineHeight;
        canvas.text(margin, y, areaSummaryText(*map, messages), AreaMapText::Summary);
        y += lineHeight / 2;
        // Indexed by row number, hence one slot more than the rows. It starts afresh for each
        // area, since both lists number their rows from 1.
        std::vector<bool> labelled(RequestTable::MaxRows + 1, false);
        for (int b = 0; b < map->size(); ++b) {
            const int column = b % kBytesPerLine;
            const int x = margin + labelWidth + column * cell;
            const int top = y + (b / kBytesPerLine) * cell;
            if (column == 0)
                canvas.text(margin, top + cell / 2 + 5, QString::number(b), AreaMapText::ByteNumber);
            const AreaByte& byte = map->bytes()[std::size_t(b)];
            canvas.byteSquare(x, top, cell);
            if (byte.used == 0)
                continue;
            // Bit 7 on the left, bit 0 on the right, as a byte is written.
            const std::array<int, 8> owners = map->bitOwners(b);
            const int bitWidth = cell / 8;
            for (int bit = 7; bit >= 0; --bit) {
                const int owner = owners[std::size_t(bit)];
                if (owner == 0)
                    continue;
                const bool shared = (byte.shared >> bit) & 1u;
                // Each bit is 4 pixels wide: bit 7 starts at x and bit 0 at x + 28. The strip is a
                // pixel short at top and bottom, which leaves the square's frame visible.
                canvas.bits(x + (7 - bit) * bitWidth, top + 1, bitWidth, cell - 2,
                            shared ? kSharedBitColour : rowColour(owner));
            }
            // Drawn after the bits, which would otherwise cover it.
            if (byte.shared != 0)
                canvas.sharedFrame(x + 1, top + 1, cell - 2);
            // Only a byte's first row is written, so a row whose bytes all have an earlier first
            // row gets no number in the picture.
            if (!labelled[std::size_t(byte.firstRow)]) {
                labelled[std::size_t(byte.firstRow)] = true;
                canvas.text(x + 3, top + cell / 2 + 5, QString::number(byte.firstRow), AreaMapText::RowNumber);
            }
        }
        // Rounds up to whole lines: 20 bytes take two lines, 64 pixels, and an empty area takes
        // none.
        y += ((map->size() + kBytesPerLine - 1) / kBytesPerLine) * cell;
        for (const QString& line : problems(*map, messages)) {
            y += lineHeight;
            canvas.text(margin, y, line, AreaMapText::Problem);
        }
        y += lineHeight;
    }
    return QSize(width, y + margin);
}

QByteArray areaMapsSvg(const AreaMap& input, const AreaMap& output, const MessageTable& messages)
{
    SvgCanvas canvas;
    // Drawing comes first because the opening tag needs the final size.
    const QSize size = drawAreaMaps(input, output, messages, canvas);
    QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                       "font-family=\"sans-serif\" font-size=\"13\">\n")
            .arg(size.width())
            .arg(size.height());
    // SVG paints in document order, so the white ground must precede the body.
    svg += QStringLiteral("<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n");
    svg += canvas.body;
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

} // namespace marvex
