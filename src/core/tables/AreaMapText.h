#pragma once
// The area maps of both lists as text (marvex-cli map) and as an SVG picture.
#include "core/tables/AreaMap.h"

#include <QByteArray>
#include <QSize>
#include <QString>

namespace marvex {

class MessageTable;

// The summary line of an area: its bytes, those used, those free, the overlaps.
QString areaSummaryText(const AreaMap& map, const MessageTable& messages);

// One area: the summary line; one line per 16 bytes, the first byte's number then a mark
// per byte (AreaMap::mark), a blank after the eighth; then a line per overlap and per row
// that runs past the end.
QString areaMapText(const AreaMap& map, const MessageTable& messages);

// The legend of the marks, then the input area and the output area, a blank line apart.
QString areaMapsText(const AreaMap& input, const AreaMap& output, const MessageTable& messages);

// What the map says of a byte when the mouse rests on it: the byte (free, or past the end of
// the area) and a line per row that takes bits of it, naming the row's fields.
QString areaByteDescription(const AreaMap& map, const RequestTable& table, std::int64_t byte,
                            const MessageTable& messages);

// What the picture of both areas is drawn on: the SVG text (areaMapsSvg) or a painter (the
// commissioning record). Coordinates in pixels of a picture drawn with a 13-pixel sans-serif font.
enum class AreaMapText {
    Summary,    // an area's summary line, bold
    ByteNumber, // the number of a line's first byte, grey
    RowNumber,  // a row's number at its first byte, 11 pixels
    Problem,    // an overlap or a row past the end, red
};
// The colour of a bit that two rows take.
inline constexpr std::uint32_t kSharedBitColour = 0xe02020;
class AreaMapCanvas {
public:
    virtual ~AreaMapCanvas() = default;
    // A byte's square: white, framed grey.
    virtual void byteSquare(int x, int y, int size) = 0;
    // The bits a row takes in a byte, in its colour (0xRRGGBB).
    virtual void bits(int x, int y, int width, int height, std::uint32_t rgb) = 0;
    // The red frame around a byte whose bits two rows take.
    virtual void sharedFrame(int x, int y, int size) = 0;
    virtual void text(int x, int baseline, const QString& text, AreaMapText style) = 0;
};
// Draws both areas, as the SVG picture describes them; gives the picture's size.
QSize drawAreaMaps(const AreaMap& input, const AreaMap& output, const MessageTable& messages, AreaMapCanvas& canvas);

// Both areas as an SVG picture: per area its summary, 16 bytes a line, each bit coloured
// after the row that takes it (rowColour), bits taken twice red with a red frame around the
// byte, the number of each row at its first byte; the overlaps and rows past the end below.
QByteArray areaMapsSvg(const AreaMap& input, const AreaMap& output, const MessageTable& messages);

} // namespace marvex
