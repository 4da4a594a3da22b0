// The rules for naming and creating configuration folders.
#include "TestSupport.h"
#include "core/shell/Configurations.h"

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <gtest/gtest.h>

using namespace marvex;

// Feeds names to createConfiguration and expects either the path of the new folder or the Msg that
// says why the name was refused. One workspace serves all cases, and a folder made beforehand
// provides the name already taken. Accepted names leave their folders behind, which the check
// after the loop relies on.
TEST(CreateConfiguration, NameRules)
{
    test::TempWorkspace ws;
    QDir().mkpath(ws.ctx->workspace.configurationFolder("Existing"));
    struct Case {
        QString name;
        std::optional<Msg> refusal; // none: created
    };
    constexpr Msg empty = Msg::NameEmpty;
    constexpr Msg exists = Msg::NameFolderExists;
    constexpr Msg invalid = Msg::NameNotValid;
    const Case cases[] = {
        {"", empty},
        {"Existing", exists},
        {"a/b", invalid},
        {"a\\b", invalid},
        {".", invalid},
        {"..", invalid},
        {"a:b", invalid},
        {"a*b", invalid},
        {"a?b", invalid},
        {"a|b", invalid},
        {"a<b>", invalid},
        {"a\"b", invalid},
        {"a\tb", invalid},
        {" Plant 1 ", std::nullopt},
        {"Linea\u00E8", std::nullopt},
    };
    for (const Case& c : cases) {
        const Expected<QString, Msg> r = createConfiguration(ws.ctx->workspace, c.name);
        // This must stop the test on a mismatch: the branches below read the result's value or
        // c.refusal, and each exists only in its own case.
        ASSERT_EQ(r.ok(), !c.refusal) << c.name.toStdString();
        if (r) {
            EXPECT_EQ(*r, ws.ctx->workspace.configurationFolder(c.name)) << c.name.toStdString();
        } else {
            EXPECT_EQ(r.error(), *c.refusal) << c.name.toStdString();
        }
    }
    // Blanks are kept as typed, and the bin folder is made.
    EXPECT_TRUE(QFileInfo(ws.ctx->workspace.configurationFolder(" Plant 1 ") + "/bin").isDir());
}
