/*
 * Parses ParGen.xml once and answers lookups of single elements from the parsed document. load
 * records whether the file was there; without it the lookups return an empty optional, which intOr
 * and hardwareOf turn into a default.
 */
#include "core/params/ParGenFile.h"

#include "foundation/Convert.h"

#include <QFileInfo>

namespace marvex {

Result<ParGenFile> ParGenFile::load(const QString& path)
{
    ParGenFile file;
    if (!QFileInfo::exists(path))
        return file;
    if (const Result<> loaded = file.xml_.loadFromFile(path); !loaded)
        return fail(loaded.error());
    // Set only after a successful parse, so the lookups do not touch a document that was never
    // loaded.
    file.exists_ = true;
    return file;
}

std::optional<QString> ParGenFile::text(const char* element) const
{
    if (!exists_)
        return std::nullopt;
    return XmlDocument::childText(xml_.root(), element);
}

std::optional<int> ParGenFile::intValue(const char* element) const
{
    if (!exists_)
        return std::nullopt;
    // The same conversion as on the element's text, done on the UTF-8 bytes in place.
    const pugi::xml_node node = XmlDocument::child(xml_.root(), element);
    return node ? toIntUtf8(node.child_value()) : std::nullopt;
}

int ParGenFile::intOr(const char* element, int fallback) const
{
    return intValue(element).value_or(fallback);
}

Hardware hardwareOf(const ParGenFile& file)
{
    // An empty optional is not equal to 1, so missing values need no test of their own.
    return file.intValue("Device_Type") == 1 ? Hardware::WithDipSwitch : Hardware::WithJumper;
}

bool isCurrentHardware(const ParGenFile& file)
{
    return hardwareOf(file) == Hardware::WithDipSwitch;
}

} // namespace marvex
