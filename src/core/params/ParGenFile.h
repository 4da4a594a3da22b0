#pragma once
// Reading ParGen.xml: the file is loaded once, its first top-level node is the root, and each
// reader looks up the elements it needs by exact name, each with its own default.
#include <QString>
#include <optional>
#include <pugixml.hpp>

#include "foundation/XmlDocument.h"

namespace marvex {

class ParGenFile {
public:
    enum class State { Missing, Loaded, Unreadable };

    // Never throws: a missing file gives State::Missing, a file that is not well-formed
    // State::Unreadable with the parser's reason in error().
    static ParGenFile load(const QString& path);

    State state() const { return state_; }
    bool exists() const { return state_ != State::Missing; }
    const QString& error() const { return error_; }

    // The element's text; nullopt when the file, the root or the element is missing.
    std::optional<QString> text(const char* element) const;
    // The element's text as an integer; fallback when missing or not an integer.
    int intOr(const char* element, int fallback) const;
    std::optional<int> intValue(const char* element) const;

private:
    State state_ = State::Missing;
    QString error_;
    XmlDocument xml_;
};

// The hardware generation as the image builder and the update step choose it: the current
// hardware (DIP switch, current image layout, Ethernet update) only for the exact text "1".
bool isCurrentHardware(const ParGenFile& file);

} // namespace marvex
