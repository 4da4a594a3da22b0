#include "core/params/GeneralParameters.h"

#include "foundation/ProductIdentity.h"
#include "foundation/XmlDocument.h"
#include "core/params/ParGenFile.h"

namespace marvex {

namespace {

// Indexed by octet and used for both reading and writing, so a field keeps the same element name
// in both directions.
const char* const kIp[4] = {"TCP_IP_1", "TCP_IP_2", "TCP_IP_3", "TCP_IP_4"};
const char* const kSm[4] = {"TCP_SM_1", "TCP_SM_2", "TCP_SM_3", "TCP_SM_4"};
const char* const kGa[4] = {"TCP_GA_1", "TCP_GA_2", "TCP_GA_3", "TCP_GA_4"};

// Keeps the value already in place, the default, when the file gives no text for the element.
void readText(const ParGenFile& file, const char* element, QString& value)
{
    if (const auto t = file.text(element))
        value = *t;
}

const char* flagText(bool on)
{
    return on ? "1" : "0";
}

} // namespace

GeneralParameters GeneralParameters::forUnreadableFile()
{
    GeneralParameters p;
    p.Device_Type = Hardware::WithJumper;
    return p;
}

GeneralParameters GeneralParameters::fromFile(const ParGenFile& file)
{
    if (!file.exists())
        return GeneralParameters{};
    // Any Device_Type but 1 shows the hardware with jumper, the generation every builder
    // uses for such a file.
    GeneralParameters p;
    p.Device_Type = hardwareOf(file);
    for (int i = 0; i < 4; ++i) {
        readText(file, kIp[i], p.TCP_IP[i]);
        readText(file, kSm[i], p.TCP_SM[i]);
        readText(file, kGa[i], p.TCP_GA[i]);
    }
    p.TCP_EN_GAT = file.flagOn("TCP_EN_GAT");
    readText(file, "TCP_Port", p.TCP_Port);
    p.TCP_Disconnect = file.flagOn("TCP_Disconnect");
    readText(file, "TCP_TimeOut", p.TCP_TimeOut);
    p.TCP_Write_on_Data = file.flagOn("TCP_Write_on_Data");
    readText(file, "TCP_CyclicT", p.TCP_CyclicT);
    readText(file, "Profi_ID", p.Profi_ID);
    readText(file, "Profi_NB_IN", p.Profi_NB_IN);
    readText(file, "Profi_NB_OUT", p.Profi_NB_OUT);
    return p;
}

std::vector<std::pair<const char*, QString>> GeneralParameters::elements() const
{
    std::vector<std::pair<const char*, QString>> e;
    e.emplace_back("Device_Type", QLatin1String(Device_Type == Hardware::WithDipSwitch ? "1" : "0"));
    for (int i = 0; i < 4; ++i)
        e.emplace_back(kIp[i], TCP_IP[i]);
    for (int i = 0; i < 4; ++i)
        e.emplace_back(kSm[i], TCP_SM[i]);
    for (int i = 0; i < 4; ++i)
        e.emplace_back(kGa[i], TCP_GA[i]);
    e.emplace_back("TCP_EN_GAT", QLatin1String(flagText(TCP_EN_GAT)));
    e.emplace_back("TCP_Port", TCP_Port);
    e.emplace_back("TCP_Disconnect", QLatin1String(flagText(TCP_Disconnect)));
    e.emplace_back("TCP_TimeOut", TCP_TimeOut);
    e.emplace_back("TCP_Write_on_Data", QLatin1String(flagText(TCP_Write_on_Data)));
    e.emplace_back("TCP_CyclicT", TCP_CyclicT);
    e.emplace_back("Profi_ID", Profi_ID);
    e.emplace_back("Profi_Baud", QString::number(kProfibusBaudCode));
    e.emplace_back("Profi_NB_IN", Profi_NB_IN);
    e.emplace_back("Profi_NB_OUT", Profi_NB_OUT);
    return e;
}

Result<> GeneralParameters::save(const QString& path) const
{
    XmlDocument xml;
    pugi::xml_node root = xml.addRoot("GeneralParameter");
    xml.addComment(ProductIdentity::versionComment());
    for (const auto& [element, text] : elements())
        XmlDocument::addTextChild(root, element, text);
    return xml.saveToFile(path);
}

} // namespace marvex
