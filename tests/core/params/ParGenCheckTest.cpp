// The checks of the Set Communication entries: order, ranges, number texts, the port rule.
#include "core/params/GeneralParameters.h"
#include "core/params/ParGenCheck.h"

#include <functional>
#include <gtest/gtest.h>

using namespace marvex;

namespace {

// Each table row edits a fresh GeneralParameters, passes it to Controllo_Dati and compares the
// messages of the returned failures with the row's list. The first table runs on the default
// DIP-switch hardware, where the port plays no part; the second runs every port text on both kinds
// of hardware. The last test breaks several entries at once and compares whole failures, so the
// entry and the octet index count there as well as the message.
struct Case {
    const char* name;
    std::function<void(GeneralParameters&)> edit;
    // Compared as a whole vector, so a surplus, missing or misplaced message fails the row; an
    // empty list means the edited values pass.
    std::vector<Msg> failed;
};

// A default GeneralParameters has the DIP-switch hardware, for which the port is not checked, so
// the port cases have to start from here.
GeneralParameters jumper()
{
    GeneralParameters p;
    p.Device_Type = Hardware::WithJumper;
    return p;
}

// The error-text entries of the failures, in order.
std::vector<Msg> messagesOf(const std::vector<ParGenFailure>& failures)
{
    // Entry and index are dropped, but the octet still shows: messages of one address are
    // consecutive, so a bad fourth IP octet gives ParGenMasterIpRange1 + 3.
    std::vector<Msg> messages;
    messages.reserve(failures.size());
    for (const ParGenFailure& f : failures)
        messages.push_back(f.message);
    return messages;
}

} // namespace

TEST(ControlloDati, EachCheckWithItsRangeAndMessage)
{
    // Number texts may be hexadecimal: "$FF" is 255 and passes, "0x100" is 256 and fails. A
    // leading blank is accepted, a trailing one is not. The value 4294967296 is 2^32, which cut to
    // 32 bits would become 0, a valid output count, so the row proves that overflow is refused and
    // not wrapped.
    const Case cases[] = {
        {"defaults", [](GeneralParameters&) {}, {}},
        {"IP 1 256", [](GeneralParameters& p) { p.TCP_IP[0] = "256"; }, {Msg::ParGenMasterIpRange1}},
        {"IP 4 -1", [](GeneralParameters& p) { p.TCP_IP[3] = "-1"; }, {Msg::ParGenMasterIpRange1 + 3}},
        {"IP 2 255 hex", [](GeneralParameters& p) { p.TCP_IP[1] = "$FF"; }, {}},
        {"IP 3 0x100", [](GeneralParameters& p) { p.TCP_IP[2] = "0x100"; }, {Msg::ParGenMasterIpRange1 + 2}},
        {"IP 3 trailing blank", [](GeneralParameters& p) { p.TCP_IP[2] = "1 "; }, {Msg::ParGenMasterIpRange1 + 2}},
        {"IP 3 leading blank", [](GeneralParameters& p) { p.TCP_IP[2] = " 1"; }, {}},
        {"SM 1 empty", [](GeneralParameters& p) { p.TCP_SM[0] = ""; }, {Msg::ParGenMasterSubnetRange1}},
        {"SM 2 abc", [](GeneralParameters& p) { p.TCP_SM[1] = "abc"; }, {Msg::ParGenMasterSubnetRange1 + 1}},
        {"SM 4 1.5", [](GeneralParameters& p) { p.TCP_SM[3] = "1.5"; }, {Msg::ParGenMasterSubnetRange1 + 3}},
        {"gateway 4 256, gateway off", [](GeneralParameters& p) { p.TCP_GA[3] = "256"; }, {}},
        {"gateway 4 256, gateway on",
         [](GeneralParameters& p) {
             // The gateway is off by default, and the row above shows that the same 256 then
             // passes.
             p.TCP_EN_GAT = true;
             p.TCP_GA[3] = "256";
         },
         {Msg::ParGenMasterGatewayRange1 + 3}},
        {"gateway 1 abc, gateway on",
         [](GeneralParameters& p) {
             p.TCP_EN_GAT = true;
             p.TCP_GA[0] = "abc";
         },
         {Msg::ParGenMasterGatewayRange1}},
        {"timeout 10000", [](GeneralParameters& p) { p.TCP_TimeOut = "10000"; }, {}},
        {"timeout 10001", [](GeneralParameters& p) { p.TCP_TimeOut = "10001"; }, {Msg::ParGenMasterTimeOutRange}},
        {"cyclic delay -1", [](GeneralParameters& p) { p.TCP_CyclicT = "-1"; }, {Msg::ParGenMasterCyclicDelayRange}},
        {"cyclic delay 0", [](GeneralParameters& p) { p.TCP_CyclicT = "0"; }, {}},
        {"station 0", [](GeneralParameters& p) { p.Profi_ID = "0"; }, {Msg::ParGenProfibusIdRange}},
        {"station abc", [](GeneralParameters& p) { p.Profi_ID = "abc"; }, {Msg::ParGenProfibusIdRange}},
        {"station 125", [](GeneralParameters& p) { p.Profi_ID = "125"; }, {}},
        {"station 126", [](GeneralParameters& p) { p.Profi_ID = "126"; }, {Msg::ParGenProfibusIdRange}},
        {"input 244", [](GeneralParameters& p) { p.Profi_NB_IN = "244"; }, {}},
        {"input 245", [](GeneralParameters& p) { p.Profi_NB_IN = "245"; }, {Msg::ParGenProfibusBytesInRange}},
        {"output 0", [](GeneralParameters& p) { p.Profi_NB_OUT = "0"; }, {}},
        {"output 245", [](GeneralParameters& p) { p.Profi_NB_OUT = "245"; }, {Msg::ParGenProfibusBytesOutRange}},
        {"int overflow",
         [](GeneralParameters& p) { p.Profi_NB_OUT = "4294967296"; },
         {Msg::ParGenProfibusBytesOutRange}},
    };
    for (const Case& c : cases) {
        // A new object for each row keeps one row's edit from leaking into the next.
        GeneralParameters p;
        c.edit(p);
        EXPECT_EQ(messagesOf(Controllo_Dati(p)), c.failed) << c.name;
    }
}

TEST(ControlloDati, PortIsCheckedLastAndOnlyForTheHardwareWithJumper)
{
    // The range alone does not decide: 9999 and 65535 pass, yet 10000 between them is refused with
    // the same message as 65536.
    const Case cases[] = {
        {"502", [](GeneralParameters& p) { p.TCP_Port = "502"; }, {}},
        {"0", [](GeneralParameters& p) { p.TCP_Port = "0"; }, {}},
        {"65535", [](GeneralParameters& p) { p.TCP_Port = "65535"; }, {}},
        {"65536", [](GeneralParameters& p) { p.TCP_Port = "65536"; }, {Msg::ParGenPortRange}},
        {"10000", [](GeneralParameters& p) { p.TCP_Port = "10000"; }, {Msg::ParGenPortRange}},
        {"9999", [](GeneralParameters& p) { p.TCP_Port = "9999"; }, {}},
        {"-1", [](GeneralParameters& p) { p.TCP_Port = "-1"; }, {Msg::ParGenPortRange}},
        {"empty", [](GeneralParameters& p) { p.TCP_Port = ""; }, {Msg::ParGenPortRange}},
    };
    for (const Case& c : cases) {
        GeneralParameters p = jumper();
        c.edit(p);
        EXPECT_EQ(messagesOf(Controllo_Dati(p)), c.failed) << "jumper, port " << c.name;
        // The DIP-switch hardware neither shows nor uses the port.
        p.Device_Type = Hardware::WithDipSwitch;
        // The edited port is still in p and only the hardware has changed, so an empty result here
        // comes from the hardware alone.
        EXPECT_TRUE(Controllo_Dati(p).empty()) << "DIP switch, port " << c.name;
    }
}

TEST(ControlloDati, EveryFailureInCheckOrder)
{
    // The entries are broken in a different order from the expected list, port first and IP later,
    // so the result must follow the order of the checks.
    GeneralParameters p = jumper();
    p.TCP_Port = "10000";
    p.Profi_NB_OUT = "300";
    p.TCP_EN_GAT = true; // hidden with this hardware, still checked when ticked
    p.TCP_GA[1] = "x";
    p.TCP_IP[0] = "";
    p.TCP_TimeOut = "20000";
    p.Profi_ID = "0";
    // Each failure names the entry to correct beside its text.
    using E = ParGenEntry;
    // The index counts octets from 0, so TCP_GA[1] gives 1 and the message + 1; entries with a
    // single field carry 0.
    EXPECT_EQ(Controllo_Dati(p), (std::vector<ParGenFailure>{{E::MasterIp, 0, Msg::ParGenMasterIpRange1},
                                                             {E::MasterGateway, 1, Msg::ParGenMasterGatewayRange1 + 1},
                                                             {E::MasterTimeOut, 0, Msg::ParGenMasterTimeOutRange},
                                                             {E::ProfibusId, 0, Msg::ParGenProfibusIdRange},
                                                             {E::ProfibusBytesOut, 0, Msg::ParGenProfibusBytesOutRange},
                                                             {E::MasterPort, 0, Msg::ParGenPortRange}}));
    // The reset brings back the DIP-switch hardware and the gateway off, so none of the earlier
    // failures remain. This round covers the three entries the first left out: subnet, cyclic
    // delay and input bytes.
    p = GeneralParameters{};
    p.TCP_SM[3] = "x";
    p.TCP_CyclicT = "x";
    p.Profi_NB_IN = "x";
    EXPECT_EQ(Controllo_Dati(p),
              (std::vector<ParGenFailure>{{E::MasterSubnet, 3, Msg::ParGenMasterSubnetRange1 + 3},
                                          {E::MasterCyclicDelay, 0, Msg::ParGenMasterCyclicDelayRange},
                                          {E::ProfibusBytesIn, 0, Msg::ParGenProfibusBytesInRange}}));
}
