#include "core/params/GeneralParameters.h"

#include "foundation/ProductIdentity.h"
#include "foundation/XmlDocument.h"
#include "core/params/ParGenFile.h"

namespace marvex {

namespace {

const char* const kIp[4] = {"TCP_IP_1", "TCP_IP_2", "TCP_IP_3", "TCP_IP_4"};
const char* const kSm[4] = {"TCP_SM_1", "TCP_SM_2", "TCP_SM_3", "TCP_SM_4"};
const char* const kGa[4] = {"TCP_GA_1", "TCP_GA_2", "TCP_GA_3", "TCP_GA_4"};

void readText(const ParGenFile& file, const char* element, QString& value)
{
    if (const auto t = file.text(element))
        value = *t;
}

bool readFlag(const ParGenFile& file, const char* element)
{
    return file.text(element) == QStringLiteral("1");
}

const char* flagText(bool on) { return on ? "1" : "0"; }

} // namespace

GeneralParameters GeneralParameters::forUnreadableFile()
{
    GeneralParameters p;
    p.Device_Type = 0;
    return p;
}

GeneralParameters GeneralParameters::fromFile(const ParGenFile& file)
{
    if (!file.exists())
        return GeneralParameters{};
    // Any Device_Type but 1 shows the hardware with jumper, the generation every builder
    // uses for such a file.
    GeneralParameters p = forUnreadableFile();
    if (file.intValue("Device_Type") == 1)
        p.Device_Type = 1;
    for (int i = 0; i < 4; ++i) {
        readText(file, kIp[i], p.TCP_IP[i]);
        readText(file, kSm[i], p.TCP_SM[i]);
        readText(file, kGa[i], p.TCP_GA[i]);
    }
    p.TCP_EN_GAT = readFlag(file, "TCP_EN_GAT");
    readText(file, "TCP_Port", p.TCP_Port);
    p.TCP_Disconnect = readFlag(file, "TCP_Disconnect");
    readText(file, "TCP_TimeOut", p.TCP_TimeOut);
    p.TCP_Write_on_Data = readFlag(file, "TCP_Write_on_Data");
    readText(file, "TCP_CyclicT", p.TCP_CyclicT);
    readText(file, "Profi_ID", p.Profi_ID);
    readText(file, "Profi_NB_IN", p.Profi_NB_IN);
    readText(file, "Profi_NB_OUT", p.Profi_NB_OUT);
    return p;
}

Result<> GeneralParameters::save(const QString& path) const
{
    XmlDocument xml;
    pugi::xml_node root = xml.addRoot("GeneralParameter");
    xml.addComment(ProductIdentity::versionComment());
    root.append_child("Device_Type").text().set(Device_Type == 1 ? "1" : "0");
    for (int i = 0; i < 4; ++i)
        XmlDocument::addTextChild(root, kIp[i], TCP_IP[i]);
    for (int i = 0; i < 4; ++i)
        XmlDocument::addTextChild(root, kSm[i], TCP_SM[i]);
    for (int i = 0; i < 4; ++i)
        XmlDocument::addTextChild(root, kGa[i], TCP_GA[i]);
    root.append_child("TCP_EN_GAT").text().set(flagText(TCP_EN_GAT));
    XmlDocument::addTextChild(root, "TCP_Port", TCP_Port);
    root.append_child("TCP_Disconnect").text().set(flagText(TCP_Disconnect));
    XmlDocument::addTextChild(root, "TCP_TimeOut", TCP_TimeOut);
    root.append_child("TCP_Write_on_Data").text().set(flagText(TCP_Write_on_Data));
    XmlDocument::addTextChild(root, "TCP_CyclicT", TCP_CyclicT);
    XmlDocument::addTextChild(root, "Profi_ID", Profi_ID);
    root.append_child("Profi_Baud").text().set("10");
    XmlDocument::addTextChild(root, "Profi_NB_IN", Profi_NB_IN);
    XmlDocument::addTextChild(root, "Profi_NB_OUT", Profi_NB_OUT);
    return xml.saveToFile(path);
}

} // namespace marvex
