/*
 * Writes the area maps as plain text and as an SVG drawing, and describes single bytes in words.
 * Both map forms give each area its summary line, then its bytes in lines of equal length, then
 * the lines from problems, so they report the same overlaps and overruns. All placement comes from
 * the AreaMap, which must have been rebuilt beforehand; only areaByteDescription goes back to the
 * request table, for the fields of the rows it names.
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

// Message texts may hold characters such as < or &, which would break the SVG's markup.
QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// The padding to six digits matters: 0x00A9F7 without its zeros would be "#a9f7", which has a
// different meaning as a colour.
QString colourText(std::uint32_t rgb)
{
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

} // namespace

// Both messages must take their placeholders in the same order: size, used, free, overlaps.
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
        // Five places fit the highest line start there can be, 65520 for an area of MaxAreaBytes,
        // so the marks stay aligned.
        QString line = QStringLiteral("%1  ").arg(start, 5);
        // The last line may be short: 20 bytes give a line of 16 marks and one of 4. The bound
        // also keeps mark within the area.
        for (int b = start; b < std::min(start + kBytesPerLine, map.size()); ++b) {
            // Sets a gap after the eighth mark, and only when a ninth follows, so a short line
            // gets no trailing space.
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

QString areaByteDescription(const AreaMap& map, const RequestTable& table, std::int64_t byte,
                            const MessageTable& messages)
{
    const std::vector<const PlacedRow*> rows = map.rowsAt(byte);
    // A byte past the end is never called free, even when no row takes it; it gets the past-end
    // heading below, with the area's size.
    if (rows.empty() && byte < map.size())
        return messages.msg(Msg::MapByteFree).arg(byte);
    QString text = byte < map.size() ? messages.msg(Msg::MapByte).arg(byte)
                                     : messages.msg(Msg::MapBytePastEnd).arg(byte).arg(map.size());
    for (const PlacedRow* placed : rows) {
        // The row numbers come from the map, so the table has to be the one the map was last
        // rebuilt from.
        const RequestRow& row = table.row(placed->row);
        // All eight strings are replaced in one pass, so a "%1" typed into a cell is shown as
        // typed. That overload takes only strings, which is why the row number is converted first.
        text += QLatin1Char('\n')
                + messages.msg(Msg::MapRowFields)
                      .arg(QString::number(placed->row), row[R_Type], row[R_IP], row[R_Address_Mod], row[R_NPoint],
                           row[R_Address_Profi], row[R_Bit], row[R_Mnemonic]);
    }
    return text;
}

QByteArray areaMapsSvg(const AreaMap& input, const AreaMap& output, const MessageTable& messages)
{
    constexpr int cell = 32; // a byte's square
    constexpr int margin = 16;
    constexpr int labelWidth = 56; // the byte number before each line
    constexpr int lineHeight = 20; // a text line
    const int width = 2 * margin + labelWidth + kBytesPerLine * cell;

    // The body is collected first, because the height for the svg element is known only once both
    // maps are laid out. y is the running position from the top.
    QString body;
    int y = margin;
    // Only the text is escaped. The attributes go in as they are and must begin with a space to
    // stand apart from the y attribute.
    auto text = [&](int x, int baseline, const QString& t, const QString& attributes = QString()) {
        body +=
            QStringLiteral("<text x=\"%1\" y=\"%2\"%3>%4</text>\n").arg(x).arg(baseline).arg(attributes, escaped(t));
    };

    for (const AreaMap* map : {&input, &output}) {
        y += lineHeight;
        text(margin, y, areaSummaryText(*map, messages), QStringLiteral(" font-weight=\"bold\""));
        y += lineHeight / 2;
        // Row numbers start at 1, hence the extra element. It is made anew for each map, since the
        // two lists number their rows separately.
        std::vector<bool> labelled(RequestTable::MaxRows + 1, false);
        for (int b = 0; b < map->size(); ++b) {
            const int column = b % kBytesPerLine;
            const int x = margin + labelWidth + column * cell;
            // y stays at the top of the grid throughout the loop and is moved below it only
            // afterwards.
            const int top = y + (b / kBytesPerLine) * cell;
            if (column == 0)
                text(margin, top + cell / 2 + 5, QString::number(b), QStringLiteral(" fill=\"#555\""));
            const AreaByte& byte = map->bytes()[std::size_t(b)];
            body +=
                QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\" fill=\"#fff\" stroke=\"#bbb\"/>\n")
                    .arg(x)
                    .arg(top)
                    .arg(cell);
            // Leaving here also keeps a free byte, whose firstRow is 0, away from the labelling
            // below.
            if (byte.used == 0)
                continue;
            // Bit 7 on the left, bit 0 on the right, as a byte is written.
            const std::array<int, 8> owners = map->bitOwners(b);
            const int bitWidth = cell / 8;
            // Each bit is a strip 4 units wide: bit 7 is drawn at x and bit 0 at x + 28.
            for (int bit = 7; bit >= 0; --bit) {
                const int owner = owners[std::size_t(bit)];
                if (owner == 0)
                    continue;
                // bitOwners names only the lowest row of a shared bit, so red replaces that row's
                // colour to show the conflict.
                const bool shared = (byte.shared >> bit) & 1u;
                body += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                            .arg(x + (7 - bit) * bitWidth)
                            .arg(top + 1)
                            .arg(bitWidth)
                            .arg(cell - 2)
                            .arg(shared ? QStringLiteral("#e02020") : colourText(rowColour(owner)));
            }
            // SVG paints in document order, so the frame comes after the strips to lie on top of
            // them.
            if (byte.shared != 0)
                body += QStringLiteral(
                            "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\" fill=\"none\" stroke=\"#c00000\" "
                            "stroke-width=\"3\"/>\n")
                            .arg(x + 1)
                            .arg(top + 1)
                            .arg(cell - 2);
            // A row's number is written once, in the first byte where it is the lowest numbered
            // row. A row that lies wholly under lower numbered ones gets no label.
            if (!labelled[std::size_t(byte.firstRow)]) {
                labelled[std::size_t(byte.firstRow)] = true;
                text(x + 3, top + cell / 2 + 5, QString::number(byte.firstRow), QStringLiteral(" font-size=\"11\""));
            }
        }
        // Rounds up to whole lines: 20 bytes take 2 lines, so y moves down by 64.
        y += ((map->size() + kBytesPerLine - 1) / kBytesPerLine) * cell;
        for (const QString& line : problems(*map, messages)) {
            y += lineHeight;
            text(margin, y, line, QStringLiteral(" fill=\"#c00000\""));
        }
        y += lineHeight;
    }
    y += margin;

    // The width and height each appear twice, and arg fills every occurrence of a placeholder, so
    // the viewBox matches the size and one unit is one pixel.
    QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                       "font-family=\"sans-serif\" font-size=\"13\">\n")
            .arg(width)
            .arg(y);
    svg += QStringLiteral("<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n");
    svg += body;
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

} // namespace marvex
