#include "core/lang/LanguageFileAttributes.h"

#include <sys/stat.h>

namespace marvex {

bool hasListableLanguageAttributes(const std::filesystem::path& entry)
{
    struct stat st {};
    if (::lstat(entry.c_str(), &st) != 0)
        return false;
    // A file nobody may write to is the read-only file of this platform.
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

} // namespace marvex
