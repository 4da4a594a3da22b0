// Reading and replacing files with the Windows calls: what every save and every read of the
// configurator goes through.
#include "WindowsTestSupport.h"
#include "platform/FileAccess.h"

#include <algorithm>

using namespace marvex;
using namespace marvex::test;

namespace {

// Sorted, because a directory iterator promises no order; the expected lists must therefore be in
// code order, with a leading dot before capitals and capitals before small letters. Names starting
// with a dot are included, so a leftover temporary shows up.
std::vector<std::wstring> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

// The buffer is small on purpose of the loop: a file of 14 bytes takes two full reads and a third
// that returns 0. A read error ends the loop like the end of the file, so it shows only as missing
// text in the caller's comparison.
std::string readAll(platform::ReadableFile& file)
{
    std::string all;
    char buffer[7];
    for (;;) {
        const Expected<std::size_t, std::string> got = file.read(buffer, sizeof buffer);
        if (!got || *got == 0)
            return all;
        all.append(buffer, *got);
    }
}

} // namespace

TEST(FileAccess, ReplaceCreatesAndReplacesWithoutLeavingTemporaries)
{
    TempFolder folder;
    const std::filesystem::path file = folder / L"ParGen.xml";
    ASSERT_TRUE(platform::replaceFile(file, "first"));
    EXPECT_EQ(readFile(file), "first");
    // The length is given because a std::string made from the bare literal would stop at the zero
    // byte.
    ASSERT_TRUE(platform::replaceFile(file, std::string("second\0with a zero", 17)));
    EXPECT_EQ(readFile(file), std::string("second\0with a zero", 17));
    // Lists the whole folder, so a temporary left by either write would fail the test.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::wstring>{L"ParGen.xml"});
}

TEST(FileAccess, ReplaceKeepsTheFilesAttributes)
{
    // As the POSIX replace keeps the file's permissions: a hidden or system settings file
    // stays so after a save.
    TempFolder folder;
    const std::filesystem::path file = folder / L"Marvex.xml";
    writeFile(file, "<Setting/>");
    constexpr DWORD kMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), kMarks));
    // Read back, because a file system may accept the call and still not store the attributes; the
    // rest of the test would then prove nothing.
    if ((GetFileAttributesW(file.c_str()) & kMarks) != kMarks)
        GTEST_SKIP() << "the file system keeps no hidden and system attributes";
    ASSERT_TRUE(platform::replaceFile(file, "<Setting>1</Setting>"));
    EXPECT_EQ(readFile(file), "<Setting>1</Setting>");
    // Masked, since other attributes, such as the archive one, may be set as well.
    EXPECT_EQ(GetFileAttributesW(file.c_str()) & kMarks, kMarks);

    // A new file gets none of them.
    ASSERT_TRUE(platform::replaceFile(folder / L"ParGen.xml", "<GeneralParameters/>"));
    EXPECT_EQ(GetFileAttributesW((folder / L"ParGen.xml").c_str()) & kMarks, 0u);
}

TEST(FileAccess, ReplaceRefusesAFolderAndAReadOnlyFileAndChangesNothing)
{
    TempFolder folder;
    ASSERT_TRUE(CreateDirectoryW((folder / L"bank.bin").c_str(), nullptr));
    const Expected<void, std::string> intoFolder = platform::replaceFile(folder / L"bank.bin", "x");
    ASSERT_FALSE(intoFolder);
    EXPECT_FALSE(intoFolder.error().empty());
    // The refusal must leave the folder itself in place, not just report an error.
    EXPECT_TRUE(std::filesystem::is_directory(folder / L"bank.bin"));

    const std::filesystem::path locked = folder / L"sdo.xml";
    writeFile(locked, "kept");
    ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    const Expected<void, std::string> overLocked = platform::replaceFile(locked, "lost");
    ASSERT_FALSE(overLocked);
    EXPECT_FALSE(overLocked.error().empty());
    EXPECT_EQ(readFile(locked), "kept");
    // Neither refused write may leave its temporary behind.
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::wstring>{L"bank.bin", L"sdo.xml"}));
}

// Three leftovers differ in one point each. The first carries the target's name and a
// six-character tag, AbC123, and must go. The second has a tag of five characters, and the third
// belongs to sdo.xml; both must survive a write to Marvex.xml.
TEST(FileAccess, TemporariesLeftByAnEarlierWriteGoAtTheNextOne)
{
    TempFolder folder;
    writeFile(folder / L".Marvex.xml.marvex-AbC123.tmp", "left by a killed write");
    writeFile(folder / L".Marvex.xml.marvex-AbC12.tmp", "not our naming");
    writeFile(folder / L".sdo.xml.marvex-AbC123.tmp", "another file's");
    ASSERT_TRUE(platform::replaceFile(folder / L"Marvex.xml", "<Setting/>"));
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::wstring>{L".Marvex.xml.marvex-AbC12.tmp",
                                                                 L".sdo.xml.marvex-AbC123.tmp", L"Marvex.xml"}));
}

TEST(FileAccess, RenameToFreeNeverReplaces)
{
    TempFolder folder;
    writeFile(folder / L"ParGen.xml.bad", "the first kept copy");
    // The temporary is written for ParGen.xml but never takes that name; the test moves it to
    // names of its own choice.
    Expected<platform::TemporaryFile, std::string> copy =
        platform::TemporaryFile::write(folder / L"ParGen.xml", "copy");
    ASSERT_TRUE(copy) << copy.error();
    const Expected<bool, std::string> taken = copy->renameToFree(folder / L"ParGen.xml.bad");
    ASSERT_TRUE(taken) << taken.error();
    // A taken name is a normal result, false, and not an error. The temporary survives it, so the
    // same copy can be offered the next name.
    EXPECT_FALSE(*taken);
    EXPECT_EQ(readFile(folder / L"ParGen.xml.bad"), "the first kept copy");
    const Expected<bool, std::string> free = copy->renameToFree(folder / L"ParGen.xml.bad.1");
    ASSERT_TRUE(free) << free.error();
    EXPECT_TRUE(*free);
    EXPECT_EQ(readFile(folder / L"ParGen.xml.bad.1"), "copy");
    // The temporary was renamed, not copied, so just the two kept copies remain.
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::wstring>{L"ParGen.xml.bad", L"ParGen.xml.bad.1"}));
}

TEST(FileAccess, OpensRegularFilesOnly)
{
    TempFolder folder;
    writeFile(folder / L"Fran\u00e7ais.lng", "STR001 = Oui\r\n");
    Expected<platform::ReadableFile, platform::OpenFailure> file =
        platform::ReadableFile::open(folder / L"Fran\u00e7ais.lng");
    ASSERT_TRUE(file) << file.error().reason;
    // "STR001 = Oui" is 12 bytes, and the line end adds 2.
    EXPECT_EQ(file->size(), 14u);
    EXPECT_EQ(readAll(*file), "STR001 = Oui\r\n");

    const auto asFolder = platform::ReadableFile::open(folder.path());
    ASSERT_FALSE(asFolder);
    // An empty reason means that the path was recognised as something other than a regular file,
    // and kind says what. A missing file instead comes with a reason.
    EXPECT_TRUE(asFolder.error().reason.empty());
    EXPECT_EQ(asFolder.error().kind, platform::FileKind::Directory);

    const auto missing = platform::ReadableFile::open(folder / L"missing.xml");
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().reason.empty());

    // Devices are told by their names and never opened, wherever they stand.
    for (const std::filesystem::path& device : {std::filesystem::path(L"\\\\.\\COM250"), folder / L"NUL",
                                                folder / L"com1.xml", folder / L"Lpt9", folder / L"CON .txt"}) {
        // Windows reserves such names in any folder, in either case, and also with an extension or
        // a blank after them, so a test of the bare name alone would miss most of these.
        const auto opened = platform::ReadableFile::open(device);
        ASSERT_FALSE(opened) << device.string();
        EXPECT_TRUE(opened.error().reason.empty()) << device.string() << ": " << opened.error().reason;
        EXPECT_EQ(opened.error().kind, platform::FileKind::Device) << device.string();
        // Writing has to refuse the same names as reading.
        const Expected<void, std::string> replaced = platform::replaceFile(device, "x");
        ASSERT_FALSE(replaced) << device.string();
        EXPECT_EQ(replaced.error(), "not a regular file");
    }
    // Names that only begin like a device are files.
    for (const wchar_t* name : {L"COM10.xml", L"CONFIG.xml", L"LPT0", L"NULL.lng"}) {
        // COM10 has a second digit, LPT0 has the digit 0, and CONFIG and NULL run on past CON and
        // NUL. The file is created first, so that opening and then replacing it both work on an
        // existing one.
        writeFile(folder / name, "file");
        EXPECT_TRUE(platform::ReadableFile::open(folder / name)) << platform::fromWide(name);
        EXPECT_TRUE(platform::replaceFile(folder / name, "new")) << platform::fromWide(name);
    }
}
