#pragma once
// The map of a PROFIBUS area in the access dialog: 32 bytes a line, each byte a cell of eight
// bit strips (bit 7 on the left, as wide as the view's width allows) in the colour of the row
// that takes the bit, bits taken by two rows or more red in a red frame, bytes of rows past the
// area's end after it, hatched red. Resting the mouse on a byte names the rows there and their
// fields; a click on a bit asks for its row to be shown in the grid.
#include "core/tables/AreaMap.h"

#include <QWidget>
#include <cstdint>

namespace marvex {

class MessageTable;

class AreaMapView : public QWidget {
    Q_OBJECT
public:
    static constexpr int BytesPerLine = 32;

    AreaMapView(const AreaMap& map, const RequestTable& table, const MessageTable& messages, QWidget* parent = nullptr);

    // The map was rebuilt: new size, new colours.
    void mapChanged();

    // The cell of a byte (also of a byte past the area's end), in widget coordinates.
    QRect byteRect(std::int64_t byte) const;
    // The byte and bit under a point; byte -1 when no byte is drawn there.
    struct Hit {
        std::int64_t byte = -1;
        int bit = 0;
    };
    Hit hitAt(QPoint point) const;
    // The row a click at the point shows: the row that takes the bit there, else the lowest
    // row that takes bits of the byte; 0 for none.
    int rowAt(QPoint point) const;
    // The text shown when the mouse rests on the point; empty where no byte is drawn.
    QString descriptionAt(QPoint point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Bytes drawn: the area and, after it, the bytes of rows past its end (at most a line more
    // than the rows need, and no more than 256).
    std::int64_t drawnBytes() const;
    // The width of a bit strip: as wide as the view allows, at least two pixels.
    int bitWidth() const;

    const AreaMap& map_;
    const RequestTable& table_;
    const MessageTable& messages_;
};

} // namespace marvex
