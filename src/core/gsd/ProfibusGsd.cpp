#include "core/gsd/ProfibusGsd.h"

#include "foundation/Files.h"
#include "core/lang/MessageTable.h"

#include "foundation/XmlDocument.h"
#include "core/params/ParGenFile.h"

#include <initializer_list>
#include <string_view>

#ifndef MARVEX_VENDOR_ADDRESS_1
#define MARVEX_VENDOR_ADDRESS_1 "Street and number"
#endif
#ifndef MARVEX_VENDOR_ADDRESS_2
#define MARVEX_VENDOR_ADDRESS_2 "Postal code and town"
#endif
#ifndef MARVEX_VENDOR_ADDRESS_3
#define MARVEX_VENDOR_ADDRESS_3 "Country"
#endif
#ifndef MARVEX_VENDOR_PHONE
#define MARVEX_VENDOR_PHONE "+00 000 0000000"
#endif
#ifndef MARVEX_VENDOR_FAX
#define MARVEX_VENDOR_FAX "+00 000 0000001"
#endif
#ifndef MARVEX_VENDOR_EMAIL
#define MARVEX_VENDOR_EMAIL "info@korvane.example"
#endif

namespace marvex {

namespace {

// Box lines hold 82 characters between ";*" and "*"; the vendor texts stand behind an indent
// of 11 blanks, telephone, fax and e-mail behind a further 7-character label.
constexpr int kBoxWidth = 82;
constexpr std::size_t kAddressRoom = 82 - 11;
constexpr std::size_t kContactRoom = 82 - 11 - 7;
static_assert(std::string_view(MARVEX_VENDOR_ADDRESS_1).size() <= kAddressRoom);
static_assert(std::string_view(MARVEX_VENDOR_ADDRESS_2).size() <= kAddressRoom);
static_assert(std::string_view(MARVEX_VENDOR_ADDRESS_3).size() <= kAddressRoom);
static_assert(std::string_view(MARVEX_VENDOR_PHONE).size() <= kContactRoom);
static_assert(std::string_view(MARVEX_VENDOR_FAX).size() <= kContactRoom);
static_assert(std::string_view(MARVEX_VENDOR_EMAIL).size() <= kContactRoom);

class GsdWriter {
public:
    void line(const QByteArray& text)
    {
        text_ += text;
        text_ += "\r\n";
    }
    void lines(std::initializer_list<const char*> texts)
    {
        for (const char* t : texts)
            line(QByteArray(t));
    }
    void empty(int count)
    {
        for (int i = 0; i < count; ++i)
            line(QByteArray());
    }
    // ";*", the content padded with blanks to 82 characters, "*".
    void box(const QByteArray& content) { line(";*" + content.leftJustified(kBoxWidth, ' ', true) + "*"); }
    // A rule of width characters, the title line, the rule again.
    void banner(const char* title, int width)
    {
        const QByteArray rule = ";" + QByteArray(width - 1, '=');
        QByteArray titleLine = QByteArray(";==== ") + title + " ";
        titleLine += QByteArray(qMax(0, width - int(titleLine.size())), '=');
        line(rule);
        line(titleLine);
        line(rule);
    }
    QByteArray take() { return std::move(text_); }

private:
    QByteArray text_;
};

QByteArray number(int n)
{
    return QByteArray::number(n);
}

// How many modules an area of size bytes needs.
int moduleCount(int size)
{
    return size > 0 ? (size + kGsdModuleSize - 1) / kGsdModuleSize : 0;
}

void appendArea(std::vector<GsdModule>& modules, int size, bool input)
{
    const int count = moduleCount(size);
    for (int i = 0; i < count; ++i) {
        const int moduleSize = i + 1 < count ? kGsdModuleSize : size - kGsdModuleSize * (count - 1);
        modules.push_back({int(modules.size()) + 1, input, moduleSize});
    }
}

} // namespace

GsdVendor GsdVendor::fromBuild()
{
    return {MARVEX_VENDOR_ADDRESS_1, MARVEX_VENDOR_ADDRESS_2, MARVEX_VENDOR_ADDRESS_3,
            MARVEX_VENDOR_PHONE,     MARVEX_VENDOR_FAX,       MARVEX_VENDOR_EMAIL};
}

std::vector<GsdModule> gsdModules(int nbIn, int nbOut)
{
    std::vector<GsdModule> modules;
    appendArea(modules, nbIn, true);
    appendArea(modules, nbOut, false);
    return modules;
}

QByteArray gsdText(int nbIn, int nbOut, const GsdVendor& vendor)
{
    const std::vector<GsdModule> modules = gsdModules(nbIn, nbOut);
    const QByteArray indent(11, ' ');
    GsdWriter w;

    w.lines({
        ";",
        ";****************** Gateway Modbus TCP Master to ProfiBus Slave *********************",
        ";* ================================================================================ *",
        ";*                                                                                  *",
    });
    w.box(" Vendor:   Korvane");
    w.box(indent + vendor.address1);
    w.box(indent + vendor.address2);
    w.box(indent + vendor.address3);
    w.box(indent + "Tel. : " + vendor.telephone);
    w.box(indent + "FAX. : " + vendor.fax);
    w.box(indent + "eMail: " + vendor.email);
    w.lines({
        ";*                                                                                  *",
        ";* ================================================================================ *",
        ";*                                                                                  *",
        ";* Function:       Gateway Modbus TCP Master to ProfiBus Slave                      *",
        ";*                                                                                  *",
        ";*                                                                                  *",
        ";* Order Number : DE30418                                                           *",
        ";*                                                                                  *",
        ";*                                                                                  *",
        ";************************************************************************************",
    });
    w.empty(2);
    w.line("#Profibus_DP");
    w.empty(2);

    w.banner("Prm-Text-Def-List", 85);
    w.empty(1);
    w.lines({"PrmText=1", "Text(0)=\"disable\"", "Text(1)=\"enable\"", "EndPrmText"});
    w.empty(1);
    w.lines({"PrmText  = 2", "Text(0)  = \"clock up\"", "Text(1)  = \"clock down\"", "EndPrmText"});
    w.empty(1);
    w.lines({
        "PrmText  = 3",
        "Text(1)  = \"10\"",
        "Text(2)  = \"20\"",
        "Text(3)  = \"30\"",
        "Text(4)  = \"40\"",
        "Text(5)  = \"50\"",
        "EndPrmText",
    });
    w.empty(2);

    w.banner("Ext-User-Prm-Data-Def-List", 86);
    w.empty(1);
    w.lines({"ExtUserPrmData=1 \"[SlotNumber]\"", "Unsigned8 0 0-32", "EndExtUserPrmData"});
    w.empty(1);
    w.lines({"ExtUserPrmData=2 \"Diagnostic Alarm\"", "Bit(0) 0 0-1", "Prm_Text_Ref=1", "EndExtUserPrmData"});
    w.empty(1);
    w.lines({"ExtUserPrmData=3 \"Process Alarm\"", "Bit(1) 0 0-1", "Prm_Text_Ref=1", "EndExtUserPrmData"});
    w.empty(1);
    w.lines({"ExtUserPrmData=4 \"Counter mode\"", "Unsigned8 0 0-1", "Prm_Text_Ref=2", "EndExtUserPrmData"});
    w.empty(1);
    w.lines({"ExtUserPrmData=5 \"Counter timebase (ms)\"", "Unsigned8 1 1-5", "Prm_Text_Ref=3",
             "EndExtUserPrmData"});
    w.empty(1);
    w.lines({"ExtUserPrmData=6 \"Counter high-limit\"", "Unsigned16 65535 0-65535", "EndExtUserPrmData"});
    w.empty(1);
    w.lines({"ExtUserPrmData=7 \"Counter low-limit\"", "Unsigned16 0 0-65535", "EndExtUserPrmData"});
    w.empty(2);

    w.banner("General DP Keywords", 86);
    w.empty(1);
    w.lines({
        "GSD_Revision = 5",
        "Vendor_Name = \"Korvane\"",
        "Model_Name = \"DE30418\"",
        "Revision = \"1.00\"",
        "Ident_Number = 0xAFF7",
        "Protocol_Ident = 0",
        "Station_Type = 0",
        "FMS_supp = 0",
        "Hardware_Release = \"V1.00\"",
        "Software_Release = \"V1.00\"",
        "Redundancy = 0",
        "Repeater_Ctrl_Sig = 2",
        "24V_Pins = 0",
    });
    w.empty(2);

    w.banner("Supported baudrates", 79);
    w.empty(1);
    w.lines({
        "9.6_supp = 1",
        "19.2_supp = 1",
        "45.45_supp = 1",
        "93.75_supp = 1",
        "187.5_supp = 1",
        "500_supp = 1",
        "1.5M_supp = 1",
        "3M_supp = 1",
        "6M_supp = 1",
        "12M_supp = 1",
    });
    w.empty(1);
    w.lines({
        "MaxTsdr_9.6=15",
        "MaxTsdr_19.2=15",
        "MaxTsdr_45.45=15",
        "MaxTsdr_93.75=15",
        "MaxTsdr_187.5=15",
        "MaxTsdr_500=15",
        "MaxTsdr_1.5M=20",
        "MaxTsdr_3M=35",
        "MaxTsdr_6M=50",
        "MaxTsdr_12M=95",
    });
    w.empty(2);

    w.banner("Slave specific values", 79);
    w.empty(1);
    w.lines({
        "OrderNumber=\"DE30418\"",
        "Slave_Family = 9@Korvane@DE30418",
        "Implementation_Type = \"VPC3+\"",
        "Info_Text=\"Korvane: Gateway Modbus TCP Master to ProfiBus Slave\"",
        "Bitmap_Device = \"DPV0_1N\"",
        "Bitmap_SF=\"DPV0_1S\"",
    });
    w.empty(1);
    w.lines({"Freeze_Mode_supp=1", "Sync_Mode_supp=1", "Fail_Safe=1", "Auto_Baud_supp=1", "Set_Slave_Add_supp=0"});
    w.empty(1);
    w.line("Min_Slave_Intervall=6");
    w.empty(1);
    w.line("Modular_Station=1");
    w.line("Max_Module=" + number(int(modules.size())));
    w.line("Modul_Offset=1");
    w.line("Max_Input_Len=" + number(nbIn));
    w.line("Max_Output_Len=" + number(nbOut));
    w.line("Max_Data_Len=" + number(nbIn + nbOut));
    w.line("Max_Diag_Data_Len=18");
    w.empty(1);
    w.lines({"WD_Base_1ms_supp = 1", "Publisher_supp = 1"});
    w.empty(1);

    w.banner("User-Prm-Data", 79);
    w.empty(1);
    w.lines({"Max_User_Prm_Data_Len = 12", "Ext_User_Prm_Data_Const(0)= 0x00,0x00,0x00"});
    w.empty(1);

    w.banner("Modulstatus", 79);
    w.empty(1);
    w.lines({
        "Unit_Diag_Area = 24 - 25",
        "Value(1)= \"Slot 1: Module error\"",
        "Value(2)= \"Slot 1: Wrong module\"",
        "Value(3)= \"Slot 1: No module\"",
        "Unit_Diag_Area_End",
        "Unit_Diag_Area = 26 - 27",
        "Value(1)= \"Slot 2: Module error\"",
        "Value(2)= \"Slot 2: Wrong module\"",
        "Value(3)= \"Slot 2: No module\"",
        "Unit_Diag_Area_End",
    });
    w.empty(2);

    w.banner("Module-Definition-List", 79);
    w.empty(1);

    // Each module: its name and four-byte special identifier (0x42 input / 0x82 output, two
    // bytes of manufacturer data: the length byte and 0x00, then the module number).
    for (const GsdModule& m : modules) {
        const QByteArray k = number(m.number);
        w.line("Module=\"" + QByteArray(m.input ? "DI  (PORT" : "DO  (PORT") + k + ")    \""
               + QByteArray(m.input ? " 0x42,0x" : " 0x82,0x") + QByteArray::number(m.lengthByte(), 16).toUpper()
                     .rightJustified(2, '0')
               + ",0x00,0x0" + k);
        w.line(k);
        w.line("EndModule");
    }
    w.empty(3);
    w.line("SlotDefinition");
    for (const GsdModule& m : modules) {
        const QByteArray k = number(m.number);
        w.line("Slot(" + k + ") = \"Slot " + k + "\" " + k + " " + k);
    }
    w.line("EndSlotDefinition");
    w.empty(4);
    return w.take();
}

QString gsdFileName(const QString& chosen)
{
    static const QString extension = QStringLiteral(".gsd");
    return chosen.endsWith(extension, Qt::CaseInsensitive) ? chosen : chosen + extension;
}

Result<> checkGsdAreaSizes(int nbIn, int nbOut, const MessageTable& messages)
{
    const auto refused = [&messages](const char* element, int value) {
        return fail(messages.msg(Msg::GsdSizeOutOfRange)
                        .arg(QLatin1String(element), QString::number(value), QString::number(kMaxProfibusArea)));
    };
    if (nbIn < 0 || nbIn > kMaxProfibusArea)
        return refused("Profi_NB_IN", nbIn);
    if (nbOut < 0 || nbOut > kMaxProfibusArea)
        return refused("Profi_NB_OUT", nbOut);
    return {};
}

Expected<GsdAreaSizes, GsdSizesError> readGsdAreaSizes(const QString& parGenPath, const MessageTable& messages)
{
    using Kind = GsdSizesError::Kind;
    const Result<ParGenFile> file = ParGenFile::load(parGenPath);
    if (!file)
        return fail(GsdSizesError{Kind::Unreadable, withReason(messages.msg(Msg::GsdParGenUnreadable), file.error())});
    if (!file->exists())
        return fail(GsdSizesError{Kind::NoParGen, QString()});
    const GsdAreaSizes sizes{file->intOr("Profi_NB_IN", 0), file->intOr("Profi_NB_OUT", 0)};
    if (const Result<> inRange = checkGsdAreaSizes(sizes.nbIn, sizes.nbOut, messages); !inRange)
        return fail(GsdSizesError{Kind::OutOfRange, inRange.error()});
    return sizes;
}

Result<> Write_GSD_File(const QString& fileName, int nbIn, int nbOut, const MessageTable& messages)
{
    if (Result<> inRange = checkGsdAreaSizes(nbIn, nbOut, messages); !inRange)
        return inRange;
    if (Result<> written = writeFileAtomically(fileName, gsdText(nbIn, nbOut)); !written)
        return fail(withReason(messages.msg(Msg::GsdNotWritten), written.error()));
    return {};
}

} // namespace marvex
