#include "core/params/ParGenCheck.h"

#include "foundation/Convert.h"
#include "core/params/ParGenDefaults.h"
#include "core/params/GeneralParameters.h"

namespace marvex {

namespace {

int valueOf(const QString& text)
{
    return toInt(text).value_or(-1);
}

bool inRange(const QString& text, int low, int high)
{
    const int v = valueOf(text);
    return v >= low && v <= high;
}

} // namespace

std::vector<Msg> Controllo_Dati(const GeneralParameters& entries)
{
    std::vector<Msg> failed;
    auto check = [&failed](bool ok, Msg message) {
        if (!ok)
            failed.push_back(message);
    };
    for (int i = 0; i < 4; ++i)
        check(inRange(entries.TCP_IP[i], 0, 255), Msg::ParGenMasterIpRange1 + i);
    for (int i = 0; i < 4; ++i)
        check(inRange(entries.TCP_SM[i], 0, 255), Msg::ParGenMasterSubnetRange1 + i);
    if (entries.TCP_EN_GAT) {
        for (int i = 0; i < 4; ++i)
            check(inRange(entries.TCP_GA[i], 0, 255), Msg::ParGenMasterGatewayRange1 + i);
    }
    check(inRange(entries.TCP_TimeOut, 0, 10000), Msg::ParGenMasterTimeOutRange);
    check(inRange(entries.TCP_CyclicT, 0, 10000), Msg::ParGenMasterCyclicDelayRange);
    check(inRange(entries.Profi_ID, 1, 125), Msg::ParGenProfibusIdRange);
    check(inRange(entries.Profi_NB_IN, 0, kMaxProfibusArea), Msg::ParGenProfibusBytesInRange);
    check(inRange(entries.Profi_NB_OUT, 0, kMaxProfibusArea), Msg::ParGenProfibusBytesOutRange);
    if (entries.Device_Type != 1) {
        const int port = valueOf(entries.TCP_Port);
        check(port >= 0 && port <= 65535 && port != 10000, Msg::ParGenPortRange);
    }
    return failed;
}

} // namespace marvex
