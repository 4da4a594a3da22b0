/*
 * Each entry goes through a range test, and a local lambda turns a test that does not hold into a
 * failure at the end of the list. No check stops a later one, so the order of the calls is the
 * order of the result.
 */
#include "core/params/ParGenCheck.h"

#include "foundation/Convert.h"
#include "core/params/ParGenDefaults.h"
#include "core/params/GeneralParameters.h"

namespace marvex {

namespace {

int valueOf(const QString& text)
{
    // The low limits below are 0 or 1, so -1 lies outside them; a range that admitted -1 would let
    // text that is no number pass.
    return toInt(text).value_or(-1);
}

bool inRange(const QString& text, int low, int high)
{
    const int v = valueOf(text);
    return v >= low && v <= high;
}

} // namespace

std::vector<ParGenFailure> Controllo_Dati(const GeneralParameters& entries)
{
    std::vector<ParGenFailure> failed;
    auto check = [&failed](bool ok, ParGenEntry entry, Msg message, int octet = 0) {
        if (!ok)
            failed.emplace_back(entry, octet, message);
    };
    // Adding the octet index to the first message works as long as the four messages of an address
    // stand in octet order in the message table.
    for (int i = 0; i < 4; ++i)
        check(inRange(entries.TCP_IP[i], 0, 255), ParGenEntry::MasterIp, Msg::ParGenMasterIpRange1 + i, i);
    for (int i = 0; i < 4; ++i)
        check(inRange(entries.TCP_SM[i], 0, 255), ParGenEntry::MasterSubnet, Msg::ParGenMasterSubnetRange1 + i, i);
    if (entries.TCP_EN_GAT) {
        for (int i = 0; i < 4; ++i)
            check(inRange(entries.TCP_GA[i], 0, 255), ParGenEntry::MasterGateway, Msg::ParGenMasterGatewayRange1 + i,
                  i);
    }
    check(inRange(entries.TCP_TimeOut, kMinTimeOutMs, kMaxTimeOutMs), ParGenEntry::MasterTimeOut,
          Msg::ParGenMasterTimeOutRange);
    check(inRange(entries.TCP_CyclicT, 0, 10000), ParGenEntry::MasterCyclicDelay, Msg::ParGenMasterCyclicDelayRange);
    check(inRange(entries.Profi_ID, 1, 125), ParGenEntry::ProfibusId, Msg::ParGenProfibusIdRange);
    check(inRange(entries.Profi_NB_IN, 0, kMaxProfibusArea), ParGenEntry::ProfibusBytesIn,
          Msg::ParGenProfibusBytesInRange);
    check(inRange(entries.Profi_NB_OUT, 0, kMaxProfibusArea), ParGenEntry::ProfibusBytesOut,
          Msg::ParGenProfibusBytesOutRange);
    if (entries.Device_Type == Hardware::WithJumper) {
        const int port = valueOf(entries.TCP_Port);
        // The value 10000 lies inside the allowed range, so a plain range check cannot refuse it.
        check(port >= 0 && port <= 65535 && port != 10000, ParGenEntry::MasterPort, Msg::ParGenPortRange);
    }
    return failed;
}

} // namespace marvex
