/*
 * Decides by the Windows attribute bits whether a folder entry may be listed as a language file.
 */
#include "core/lang/LanguageFileAttributes.h"

#include <windows.h>

namespace marvex {

bool hasListableLanguageAttributes(const std::filesystem::path& entry)
{
    const DWORD attributes = ::GetFileAttributesW(entry.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    constexpr DWORD kAllowed = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
                               | FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_SPARSE_FILE
                               | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    // One bit outside the set refuses the entry: hidden alone passes, hidden plus read-only does
    // not.
    return (attributes & ~kAllowed) == 0;
}

} // namespace marvex
