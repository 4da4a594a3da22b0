#pragma once
// Where a window reopens: the place it was left at, kept in the program settings by the
// window's name, brought back onto the screen it is shown on.
#include <QRect>

namespace marvex {

// The kept place moved, and shrunk where it must, into available (the screen without the task
// bar), never below minimum (then it keeps to the top left corner of the screen). A place with
// no width or height is no place: the window keeps its own.
QRect placeWithin(const QRect& kept, const QRect& available, const QSize& minimum);

} // namespace marvex
