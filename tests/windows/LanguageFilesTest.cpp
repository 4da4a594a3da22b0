// The language files offered for a switch, by their Windows file attributes: hidden and
// system files count, read-only files and folders do not, and the extension matches without
// regard to case.
#include "WindowsTestSupport.h"
#include "core/lang/LanguageFileAttributes.h"

#include <algorithm>

using namespace marvex;
using namespace marvex::test;

namespace {

struct Entry {
    const wchar_t* name;
    DWORD attributes; // 0: as created
    bool listed;
};

} // namespace

TEST(LanguageFiles, ListedByTheirAttributes)
{
    const Entry entries[] = {
        {L"English.lng", 0, true},
        {L"Hidden.lng", FILE_ATTRIBUTE_HIDDEN, true},
        {L"System.lng", FILE_ATTRIBUTE_SYSTEM, true},
        {L"HiddenSystem.lng", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, true},
        {L"Archive.lng", FILE_ATTRIBUTE_ARCHIVE, true},
        {L"Normal.lng", FILE_ATTRIBUTE_NORMAL, true},
        {L"ReadOnly.lng", FILE_ATTRIBUTE_READONLY, false},
        {L"ReadOnlyHidden.lng", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, false},
        {L"Shout.LNG", 0, true},
        {L"Fran\u00e7ais.lng", 0, true},
        {L"Old.lng.bak", 0, false},
        {L"Readme.txt", 0, false},
    };
    TempFolder folder;
    std::vector<std::string> expected;
    for (const Entry& e : entries) {
        const std::filesystem::path path = folder / e.name;
        writeFile(path, "STR001 = x\r\n");
        if (e.attributes != 0) {
            ASSERT_TRUE(SetFileAttributesW(path.c_str(), e.attributes));
            // Wine keeps hidden and system in an extended attribute of the file: a file
            // system without them cannot hold what this test sets.
            const DWORD kept = GetFileAttributesW(path.c_str()) & ~static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE);
            if ((e.attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL)) != kept)
                GTEST_SKIP() << "the file system keeps no " << std::hex << e.attributes << " attribute (has " << kept
                             << ")";
        }
        if (e.listed)
            expected.push_back(platform::fromWide(e.name));
    }
    ASSERT_TRUE(CreateDirectoryW((folder / L"Folder.lng").c_str(), nullptr));

    std::vector<std::string> names = listableLanguageFileNames(folder.path());
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

TEST(LanguageFiles, AMissingFolderHasNone)
{
    TempFolder folder;
    EXPECT_TRUE(listableLanguageFileNames(folder / L"missing").empty());
}
