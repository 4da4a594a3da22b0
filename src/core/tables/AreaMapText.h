#pragma once
// The area maps of both lists as text (marvex-cli map) and as an SVG picture.
#include "core/tables/AreaMap.h"

#include <QByteArray>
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

// Both areas as an SVG picture: per area its summary, 16 bytes a line, each bit coloured
// after the row that takes it (rowColour), bits taken twice red with a red frame around the
// byte, the number of each row at its first byte; the overlaps and rows past the end below.
QByteArray areaMapsSvg(const AreaMap& input, const AreaMap& output, const MessageTable& messages);

} // namespace marvex
