#pragma once
// Whether the attributes of a directory entry let it be offered as a language file. Windows:
// nothing beyond hidden, system, archive, normal, sparse and not-content-indexed (so no
// folders, links, read-only, temporary, compressed, encrypted or offline files). POSIX: a
// regular file (links are not followed) with at least one write permission bit.
#include <filesystem>

namespace marvex {

bool hasListableLanguageAttributes(const std::filesystem::path& entry);

} // namespace marvex
