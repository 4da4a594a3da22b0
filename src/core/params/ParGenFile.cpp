#include "core/params/ParGenFile.h"

#include "foundation/Convert.h"

#include <QFileInfo>

namespace marvex {

ParGenFile ParGenFile::load(const QString& path)
{
    ParGenFile file;
    if (!QFileInfo::exists(path))
        return file;
    const Result<> loaded = file.xml_.loadFromFile(path);
    file.state_ = loaded ? State::Loaded : State::Unreadable;
    if (!loaded)
        file.error_ = loaded.error();
    return file;
}

std::optional<QString> ParGenFile::text(const char* element) const
{
    if (state_ != State::Loaded)
        return std::nullopt;
    return XmlDocument::childText(xml_.first(), element);
}

std::optional<int> ParGenFile::intValue(const char* element) const
{
    if (state_ != State::Loaded)
        return std::nullopt;
    // The same conversion as on the element's text, done on the UTF-8 bytes in place.
    const pugi::xml_node node = XmlDocument::child(xml_.first(), element);
    return node ? toIntUtf8(node.child_value()) : std::nullopt;
}

int ParGenFile::intOr(const char* element, int fallback) const
{
    return intValue(element).value_or(fallback);
}

bool isCurrentHardware(const ParGenFile& file)
{
    return file.text("Device_Type") == QStringLiteral("1");
}

} // namespace marvex
