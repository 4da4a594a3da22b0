// The serial port probe as a Windows program sees it. The Wine prefix that these tests run in
// (tests/windows/wine-prefix.sh) maps four COM ports of its own beside Wine's:
//   COM250 to /dev/null, which opens: a port that is there;
//   COM251 to a file that does not exist: a port that is not there;
//   COM252 to a folder, which the system refuses to open as a file with "access denied", as
//          it refuses a port that another program holds (Wine itself lets a device be opened
//          twice, so a held port cannot be made otherwise);
//   COM253 to nothing at all.
#include "WindowsTestSupport.h"
#include "platform/SerialPorts.h"

#include <algorithm>

using namespace marvex;

namespace {

DWORD openError(int port)
{
    const std::wstring name = L"\\\\.\\COM" + std::to_wstring(port);
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(h);
    return ERROR_SUCCESS;
}

bool listed(const std::vector<int>& ports, int port)
{
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}

} // namespace

TEST(SerialPorts, TheTestPrefixMapsItsPorts)
{
    EXPECT_EQ(openError(250), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(openError(251), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(openError(252), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(openError(253), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(SerialPorts, ListsPortsThatOpenOrAreHeldButNotThoseThatAreNotThere)
{
    const std::vector<int> ports = platform::EnumPorts();
    EXPECT_TRUE(listed(ports, 250));
    EXPECT_FALSE(listed(ports, 251));
    EXPECT_TRUE(listed(ports, 252)) << "a port refused with access denied is there";
    EXPECT_FALSE(listed(ports, 253));
    EXPECT_TRUE(std::is_sorted(ports.begin(), ports.end()));
    EXPECT_EQ(std::adjacent_find(ports.begin(), ports.end()), ports.end());
    for (int port : ports) {
        EXPECT_GE(port, 1);
        EXPECT_LE(port, 256);
    }
}

TEST(SerialPorts, APortThisProgramHoldsOpenIsStillListed)
{
    HANDLE held = CreateFileW(L"\\\\.\\COM250", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(listed(platform::EnumPorts(), 250));
    CloseHandle(held);
}
