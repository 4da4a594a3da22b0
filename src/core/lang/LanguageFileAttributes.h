#pragma once
// Which entries of the LANGUAGE folder may be offered as language files. Windows: a name
// ending in ".lng" in any case, with attributes of nothing beyond hidden, system, archive,
// normal, sparse and not-content-indexed (so no folders, links, read-only, temporary,
// compressed, encrypted or offline files). POSIX: a name ending in ".lng" exactly (the
// spelling the loader opens), a regular file (links are not followed) with at least one write
// permission bit.
//
// Only the standard library here: the Windows build of the platform tests compiles this part
// of the language rules without Qt.
#include <filesystem>
#include <string>
#include <vector>

namespace marvex {

bool hasListableLanguageAttributes(const std::filesystem::path& entry);

// The names (UTF-8, without the folder) of the listable language files in folder, in the
// folder's own order; hidden and system files included. A folder that cannot be read has none.
std::vector<std::string> listableLanguageFileNames(const std::filesystem::path& folder);

} // namespace marvex
