#pragma once
// A configuration built into a device image and run by the simulator against slaves on
// 127.0.0.1, its error log kept: the fixture of the simulator tests.
#include "ImageTestSupport.h"
#include "core/simulate/Simulator.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace marvex::test {

// The row sent to 127.0.0.1 at that port.
inline Row at(Row row, int port)
{
    return row.set("IP1", "127").set("IP2", "0").set("IP3", "0").set("IP4", "1").set("Port", QString::number(port));
}

// A configuration built and run by the simulator, its error log kept.
struct Simulation {
    explicit Simulation(const std::vector<Row>& reads, const std::vector<Row>& writes, SimOptions options = {},
                        const std::vector<std::pair<QString, QString>>& parGen = {})
    {
        config.putParGen(parGenXml(parGen));
        config.putSdo(sdoXml(reads, writes));
        const Expected<DeviceImage, Error> built = config.build();
        EXPECT_TRUE(built) << built.error().text.toStdString();
        if (!built)
            return;
        if (options.reconnectDelayMs == SimOptions{}.reconnectDelayMs)
            options.reconnectDelayMs = 100;
        sim = std::make_unique<Simulator>(readSimSetup(*built), options, english());
        QObject::connect(sim.get(), &Simulator::errorLogged,
                         [this](const SimLogEntry& entry) { log << sim->texts().logText(entry); });
    }

    const SimStatus& status(int request) const { return sim->status(request); }
    // The request's last error as shown.
    QString lastError(int request) const { return sim->texts().errorText(status(request).lastError); }
    bool allAnswered() const
    {
        for (int i = 0; i < sim->requestCount(); ++i)
            if (status(i).answers == 0)
                return false;
        return true;
    }
    QByteArray input(int from, int count) const { return sim->input().mid(from, count); }

    ImageConfiguration config;
    std::unique_ptr<Simulator> sim;
    QStringList log;
};

inline SimOptions optionsOf(bool allowWrites, std::vector<SlaveSubstitution> substitutions = {})
{
    SimOptions options;
    options.allowWrites = allowWrites;
    options.substitutions = std::move(substitutions);
    return options;
}

} // namespace marvex::test
