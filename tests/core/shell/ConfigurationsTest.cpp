// The rules for naming and creating configuration folders.
#include "TestSupport.h"
#include "core/shell/Configurations.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace marvex;

TEST(CreateConfiguration, NameRules)
{
    test::TempWorkspace ws;
    QDir().mkpath(ws.ctx->workspace.configurationFolder("Existing"));
    struct Case {
        QString name;
        int message; // -1: created
    };
    const Case cases[] = {
        {"", 32},           {"Existing", 31},   {"a/b", 30},        {"a\\b", 30},   {".", 30},
        {"..", 30},         {"a:b", 30},        {"a*b", 30},        {"a?b", 30},    {"a|b", 30},
        {"a<b>", 30},       {"a\"b", 30},       {"a\tb", 30},       {" Plant 1 ", -1}, {"Linea\u00E8", -1},
    };
    for (const Case& c : cases) {
        const Expected<QString, int> r = createConfiguration(ws.ctx->workspace, c.name);
        ASSERT_EQ(r.ok(), c.message < 0) << c.name.toStdString();
        if (r) {
            EXPECT_EQ(*r, ws.ctx->workspace.configurationFolder(c.name)) << c.name.toStdString();
        } else {
            EXPECT_EQ(r.error(), c.message) << c.name.toStdString();
        }
    }
    // Blanks are kept as typed, and the bin folder is made.
    EXPECT_TRUE(QFileInfo(ws.ctx->workspace.configurationFolder(" Plant 1 ") + "/bin").isDir());
}
