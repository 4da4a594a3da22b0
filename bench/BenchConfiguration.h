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

// A row of a plant line's request list: a slave of its own per row, Modbus address 10 * row,
// coils or holding registers, poll 1000 ms, swap on, a Mnemonic.
inline void setLineRow(RequestTable& t, int r, bool enabled, bool coils, int points, int position)
{
    t.setText(r, R_Enable, enabled ? QStringLiteral("Y") : QStringLiteral("N"));
    t.setText(r, R_IP, QStringLiteral("192.168.%1.%2").arg(r / 250).arg(r % 250 + 1));
    t.setText(r, R_Port, QStringLiteral("502"));
    t.setText(r, R_Slave_ID, QString::number(r % 247 + 1));
    t.setText(r, R_Type, coils ? QStringLiteral("Coil Status") : QStringLiteral("Holding Register"));
    t.setText(r, R_Address_Mod, QString::number(r * 10));
    t.setText(r, R_NPoint, QString::number(points));
    t.setText(r, R_PollTime, QStringLiteral("1000"));
    t.setText(r, R_OnChange, QStringLiteral("N"));
    t.setText(r, R_MaxError, QStringLiteral("3"));
    t.setText(r, R_Address_Profi, QString::number(position));
    t.setText(r, R_Bit, QStringLiteral("0"));
    t.setText(r, R_Swap, QStringLiteral("Y"));
    t.setText(r, R_Mnemonic, QStringLiteral("Request %1 of the line").arg(r));
}

class SilentPrompter : public Prompter {
public:
    void error(QWidget*, const QString&) override { ++boxes; }
    bool question(QWidget*, const QString&) override
    {
        ++boxes;
        return answer;
    }
    void information(QWidget*, const QString&) override { ++boxes; }
    CloseAnswer askBeforeClosing(QWidget*, const CloseQuestion&) override
    {
        ++boxes;
        return CloseAnswer::Stay;
    }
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
