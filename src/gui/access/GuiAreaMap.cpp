/*
 * Draws the bytes of an area as cells of bit strips and answers which byte, bit and row lie under
 * a point. Painting and hit testing share one geometry: byteRect places a cell, hitAt reverses
 * that sum, and both take the strip width from bitWidth, so a change to one must be made in the
 * other. The view holds references to the map, the table and the messages and keeps no copy, so
 * the three must outlive it, and mapChanged has to follow a rebuild of the map. Tool tips and
 * clicks both start from hitAt.
 */
#include "gui/access/GuiAreaMap.h"

#include "core/tables/AreaMapText.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace marvex {

namespace {

constexpr int kBitWidth = 2; // the narrowest bit strip; the strips widen with the view
constexpr int kCellHeight = 14;
constexpr int kLabelWidth = 34; // the number of a line's first byte
constexpr int kMaxPastEndBytes = 256;

const QColor kShared(0xE0, 0x20, 0x20);

} // namespace

AreaMapView::AreaMapView(const AreaMap& map, const RequestTable& table, const MessageTable& messages, QWidget* parent)
    : QWidget(parent)
    , map_(map)
    , table_(table)
    , messages_(messages)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AreaMapView::mapChanged()
{
    // The vertical size policy is fixed, so a layout changes the height only when it is told that
    // the hint is a new one.
    if (height() != sizeHint().height())
        updateGeometry();
    update();
}

std::int64_t AreaMapView::drawnBytes() const
{
    // The limit counts from the area's end: with 64 bytes, a row ending at byte 69 gives 70 drawn
    // bytes, while one ending at byte 1000 gives 64 + 256 = 320.
    std::int64_t last = map_.size() - 1;
    for (const RowPastEnd& p : map_.pastEnd())
        last = std::max(last, p.lastByte);
    return std::min<std::int64_t>(last + 1, std::int64_t(map_.size()) + kMaxPastEndBytes);
}

int AreaMapView::bitWidth() const
{
    // Takes off the label and a two pixel margin, shares the rest among 32 cells, and leaves two
    // pixels of gap in each. A width of 612 gives (576 / 32 - 2) / 8 = 2; strips of three pixels
    // need 868.
    return std::max(kBitWidth, ((width() - kLabelWidth - 2) / BytesPerLine - 2) / 8);
}

QSize AreaMapView::sizeHint() const
{
    // Rounds up to whole lines, so 40 bytes take two lines and a height of 30. An empty area still
    // gets one line. The width is that of the narrowest strips.
    const std::int64_t lines = std::max<std::int64_t>(1, (drawnBytes() + BytesPerLine - 1) / BytesPerLine);
    return {kLabelWidth + BytesPerLine * (8 * kBitWidth + 2) + 2, int(lines) * kCellHeight + 2};
}

QRect AreaMapView::byteRect(std::int64_t byte) const
{
    const int line = int(byte / BytesPerLine);
    const int column = int(byte % BytesPerLine);
    const int cellWidth = 8 * bitWidth() + 2;
    return {kLabelWidth + column * cellWidth, 1 + line * kCellHeight, cellWidth - 2, kCellHeight - 2};
}

AreaMapView::Hit AreaMapView::hitAt(QPoint point) const
{
    // Tested before dividing, because integer division rounds towards zero and would count points
    // just left of the cells as column 0.
    if (point.x() < kLabelWidth || point.y() < 1)
        return {};
    const int cellWidth = 8 * bitWidth() + 2;
    const int column = (point.x() - kLabelWidth) / cellWidth;
    const int line = (point.y() - 1) / kCellHeight;
    // Without this, a point right of the last cell would be taken for a byte of the next line.
    if (column >= BytesPerLine)
        return {};
    const std::int64_t byte = std::int64_t(line) * BytesPerLine + column;
    if (byte >= drawnBytes())
        return {};
    // The gap after a cell belongs to that cell: the clamp turns it into strip 7, which is bit 0,
    // as strips run from bit 7 on the left.
    const int x = point.x() - kLabelWidth - column * cellWidth;
    return {byte, 7 - std::clamp(x / bitWidth(), 0, 7)};
}

int AreaMapView::rowAt(QPoint point) const
{
    const Hit hit = hitAt(point);
    if (hit.byte < 0)
        return 0;
    int lowest = 0;
    for (const PlacedRow* row : map_.rowsAt(hit.byte)) {
        if ((row->bitsIn(hit.byte) >> hit.bit) & 1u)
            return row->row;
        // The fallback is the first row that rowsAt lists, so the order of that list decides it.
        if (lowest == 0)
            lowest = row->row;
    }
    return lowest;
}

QString AreaMapView::descriptionAt(QPoint point) const
{
    const Hit hit = hitAt(point);
    return hit.byte < 0 ? QString() : areaByteDescription(map_, table_, hit.byte, messages_);
}

void AreaMapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.75));
    p.setFont(small);
    const std::int64_t drawn = drawnBytes();
    for (std::int64_t byte = 0; byte < drawn; ++byte) {
        const QRect cell = byteRect(byte);
        if (byte % BytesPerLine == 0) {
            p.setPen(palette().color(QPalette::PlaceholderText));
            p.drawText(QRect(0, cell.top(), kLabelWidth - 4, cell.height()), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(byte));
        }
        const bool pastEnd = byte >= map_.size();
        const std::array<int, 8> owners = map_.bitOwners(byte);
        // The map's byte records end with the area, so a byte past the end must not be looked up
        // there.
        const std::uint8_t shared = pastEnd ? 0 : map_.bytes()[std::size_t(byte)].shared;
        for (int bit = 0; bit < 8; ++bit) {
            const int owner = owners[std::size_t(bit)];
            if (owner == 0)
                continue;
            const QRect strip(cell.left() + (7 - bit) * bitWidth(), cell.top(), bitWidth(), cell.height());
            p.fillRect(strip, (shared >> bit) & 1u ? kShared : QColor(QRgb(rowColour(owner))));
        }
        if (pastEnd) {
            // The hatch lies over the strips, whose colours still show between its lines.
            p.fillRect(cell, QBrush(kShared, Qt::BDiagPattern));
            p.setPen(QPen(kShared, 1, Qt::DashLine));
        } else if (shared != 0) {
            p.setPen(QPen(kShared, 2));
        } else {
            p.setPen(palette().color(QPalette::Mid));
        }
        // A rectangle drawn with a one pixel pen reaches one pixel beyond its size, hence the
        // smaller one here.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
}

bool AreaMapView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = descriptionAt(help->pos());
        // A text means that hitAt found a byte, so its rectangle is valid; the tip goes away once
        // the mouse leaves that cell.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this, byteRect(hitAt(help->pos()).byte));
        return true;
    }
    return QWidget::event(event);
}

void AreaMapView::mousePressEvent(QMouseEvent* event)
{
    // Row numbers start at 1, so 0 means that nothing was hit and no signal is sent.
    if (event->button() == Qt::LeftButton)
        if (const int row = rowAt(event->position().toPoint()))
            emit rowClicked(row);
    QWidget::mousePressEvent(event);
}

} // namespace marvex
