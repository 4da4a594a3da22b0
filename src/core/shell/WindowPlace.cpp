/*
 * Fits a window's rectangle into the screen's, size first, because the position depends on it.
 */
#include "core/shell/WindowPlace.h"

#include <algorithm>

namespace marvex {

QRect placeWithin(const QRect& kept, const QRect& available, const QSize& minimum)
{
    if (kept.width() <= 0 || kept.height() <= 0 || available.isEmpty())
        return {};
    const int width = std::max(std::min(kept.width(), available.width()), minimum.width());
    const int height = std::max(std::min(kept.height(), available.height()), minimum.height());
    // The screen's edge wins last: a 900 wide window on an 800 wide screen gets left 0, not -100.
    const int left = std::max(available.left(), std::min(kept.left(), available.left() + available.width() - width));
    const int top = std::max(available.top(), std::min(kept.top(), available.top() + available.height() - height));
    return {left, top, width, height};
}

} // namespace marvex
