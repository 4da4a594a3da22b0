#pragma once
// Reading ParGen.xml: the file is loaded once, its first element is the root, and each
// reader looks up the elements it needs by exact name, each with its own default.
#include "core/params/Hardware.h"
#include "foundation/Result.h"
#include "foundation/XmlDocument.h"

#include <QString>
#include <optional>
#include <pugixml.hpp>

namespace marvex {

class ParGenFile {
public:
    // A missing file is no failure: it gives a file that does not exist, whose readers all
    // give their defaults (a new configuration has no ParGen.xml yet). A file that cannot be
    // read or is not well-formed fails with the reason (the parser's with line and column).
    static Result<ParGenFile> load(const QString& path);

    bool exists() const { return exists_; }

    // The element's text; nullopt when the file, the root or the element is missing.
    std::optional<QString> text(const char* element) const;
    // The element's text as an integer; fallback when missing or not an integer.
    int intOr(const char* element, int fallback) const;
    std::optional<int> intValue(const char* element) const;
    // A flag element as Set Communication shows it: on only for the text "1".
    bool flagOn(const char* element) const { return text(element) == QLatin1String("1"); }

private:
    bool exists_ = false;
    XmlDocument xml_;
};

// The hardware generation of a configuration, read from Device_Type one way for every part
// (check, build, map, simulate, GSD, update and the windows): the element's text as an integer,
// so "1", "01", " 1" and "+1" are all the hardware with DIP switch (current image layout,
// Ethernet update); any other value, a text that is no integer, a missing element or a missing
// file is the hardware with jumper (older image layout, serial update).
Hardware hardwareOf(const ParGenFile& file);

bool isCurrentHardware(const ParGenFile& file);

} // namespace marvex
