#pragma once
// A workspace of the benchmarks: a temporary folder with one configuration "Full" open in its
// context, holding the ParGen.xml given and an sdo.xml of the two request lists as the caller
// fills them; the Prompter shows nothing and counts the boxes.
#include "core/access/RequestTable.h"
#include "core/shell/Configurations.h"
#include "core/access/RequestTableFile.h"
#include "core/shell/AppContext.h"
#include "foundation/Prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace marvex::bench {

class SilentPrompter : public Prompter {
public:
    void error(QWidget*, const QString&) override { ++boxes; }
    bool question(QWidget*, const QString&) override
    {
        ++boxes;
        return answer;
    }
    void information(QWidget*, const QString&) override { ++boxes; }
    int boxes = 0;
    bool answer = false; // what every question is answered
};

struct BenchConfiguration {
    template <typename Fill>
    BenchConfiguration(const QByteArray& parGenXml, Fill fill)
    {
        ctx = std::make_unique<AppContext>(dir.path());
        ctx->workspace.createFolders();
        ctx->messages.Load_Default_Messages();
        QDir().mkpath(ctx->workspace.configurationFolder(QStringLiteral("Full")) + QStringLiteral("/bin"));
        ctx->configuration = openConfiguration(ctx->workspace, QStringLiteral("Full"), ctx->messages).value();
        QFile parGen(ctx->configuration.parGenPath());
        parGen.open(QIODevice::WriteOnly);
        parGen.write(parGenXml);
        parGen.close();
        RequestTable read(SdoList::Read);
        RequestTable write(SdoList::Write);
        fill(read, write);
        if (!saveRequestTables(ctx->configuration.sdoPath(), read, write))
            std::abort();
    }

    QTemporaryDir dir;
    std::unique_ptr<AppContext> ctx;
    SilentPrompter prompter;
};

} // namespace marvex::bench
