// What the Ethernet update proposes and checks from the open configuration.
#include "AccessTestSupport.h"
#include "TestSupport.h"
#include "core/access/RequestTableFile.h"
#include "core/shell/AppContext.h"
#include "core/update/UpdateProposal.h"

#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

TEST(UpdateProposal, TheConfigurationsAddressComesFirstThenTheLastOneUsed)
{
    TempWorkspace ws;
    ws.makeConfiguration(QStringLiteral("Plant1"));
    // One reference serves the whole test: each call reads ParGen.xml again, so the rewritten
    // files below take effect without opening the configuration anew.
    const ActiveConfiguration& config = ws.ctx->configuration;
    const QString last = QStringLiteral("192.168.2.205");
    // No ParGen.xml: only the last address.
    EXPECT_EQ(proposedUpdateAddresses(config, last), QStringList{last});
    // The last address is checked too: three parts are not an address, and with no ParGen.xml
    // nothing is left to propose.
    EXPECT_TRUE(proposedUpdateAddresses(config, QStringLiteral("192.168.2")).isEmpty());

    writeParGen(config.parGenPath(),
                {{"TCP_IP_1", "192"}, {"TCP_IP_2", "168"}, {"TCP_IP_3", "10"}, {"TCP_IP_4", "50"}});
    EXPECT_EQ(proposedUpdateAddresses(config, last), QStringList({QStringLiteral("192.168.10.50"), last}));
    // When both sources give the same address it is proposed once.
    EXPECT_EQ(proposedUpdateAddresses(config, QStringLiteral("192.168.10.50")),
              QStringList{QStringLiteral("192.168.10.50")});
    // An empty last address adds no entry, not an empty one.
    EXPECT_EQ(proposedUpdateAddresses(config, QString()), QStringList{QStringLiteral("192.168.10.50")});

    // An address the checks refuse is not proposed.
    writeParGen(config.parGenPath(),
                {{"TCP_IP_1", "192"}, {"TCP_IP_2", "168"}, {"TCP_IP_3", "300"}, {"TCP_IP_4", "50"}});
    // The third part, 300, is above 255, so the whole address drops out and the last one used
    // moves up to first place.
    EXPECT_EQ(proposedUpdateAddresses(config, last), QStringList{last});
    // Nor from a file that cannot be read.
    writeFile(config.parGenPath(), "<GeneralParameter><TCP_IP_1>");
    EXPECT_EQ(proposedUpdateAddresses(config, last), QStringList{last});
}

TEST(UpdateProposal, EnabledRequestsAreTheEnabledRowsOfEitherList)
{
    TempWorkspace ws;
    ws.makeConfiguration(QStringLiteral("Plant1"));
    const ActiveConfiguration& config = ws.ctx->configuration;
    EXPECT_FALSE(hasEnabledRequests(config, ws.ctx->messages)); // no sdo.xml

    struct Case {
        const char* readEnable; // nullptr: no row
        const char* writeEnable;
        bool enabled;
    };
    // One enabled row in either list is enough, even when the other list holds a disabled one.
    // Missing rows and "N" rows count alike.
    const Case cases[] = {
        {nullptr, nullptr, false}, {"N", nullptr, false}, {"N", "N", false},
        {"Y", nullptr, true},      {nullptr, "Y", true},  {"N", "Y", true},
    };
    for (const Case& c : cases) {
        // Fresh tables for each case keep rows of the case before out of the file, which is saved
        // anew each time.
        RequestTable read(SdoList::Read);
        RequestTable write(SdoList::Write);
        if (c.readEnable) {
            // The row is filled with valid texts first and Enable set afterwards, so the cases
            // differ in Enable alone.
            setValidRow(read, 1);
            setRow(read, 1, {{R_Enable, c.readEnable}});
        }
        if (c.writeEnable) {
            setValidRow(write, 1);
            setRow(write, 1, {{R_Enable, c.writeEnable}});
        }
        // The answer is read from the saved sdo.xml, not from these tables, so a failed save has
        // to stop the test here.
        ASSERT_TRUE(saveRequestTables(config.sdoPath(), read, write));
        EXPECT_EQ(hasEnabledRequests(config, ws.ctx->messages), c.enabled)
            << (c.readEnable ? c.readEnable : "-") << " " << (c.writeEnable ? c.writeEnable : "-");
    }
}
