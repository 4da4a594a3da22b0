/*
 * Produces the GSD text that describes the gateway to a PROFIBUS master, sized by the input and
 * output areas of ParGen.xml. readGsdAreaSizes takes the two sizes from the parameter file, and
 * Write_GSD_File checks them, has gsdText build the text and writes it. gsdText splits the areas
 * into numbered modules, renders each one through two small templates, and passes the results as
 * blocks to the main template. The template functions work on bytes and keep no state, so the same
 * sizes and vendor texts give the same file.
 */
#include "core/gsd/ProfibusGsd.h"

#include "foundation/Files.h"
#include "core/lang/MessageTable.h"

#include "foundation/XmlDocument.h"
#include "core/params/CommunicationParameters.h"
#include "core/params/ParGenFile.h"
#include "foundation/Convert.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

#ifndef MARVEX_VENDOR_ADDRESS_1
// Each vendor text can be set by the build with a definition of the same name; this value applies
// when there is none. A text longer than its column stops the compilation at the assertions below.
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

// The file as it is written, line by line; the lines end with CR LF in the file. "{name}"
// stands for a value; "{name   }", with blanks after the name, is a column as wide as the
// braces and all between them, the value padded with blanks or cut to it (the vendor lines
// inside the box). A line that is nothing but "{modules}" or "{slots}" takes the lines of
// every module or slot, none when there is no module.
constexpr std::string_view kGsdTemplate = R"gsd(;
;****************** Gateway Modbus TCP Master to ProfiBus Slave *********************
;* ================================================================================ *
;*                                                                                  *
;* Vendor:   Korvane                                                                *
;*           {address1                                                             }*
;*           {address2                                                             }*
;*           {address3                                                             }*
;*           Tel. : {telephone                                                     }*
;*           FAX. : {fax                                                           }*
;*           eMail: {email                                                         }*
;*                                                                                  *
;* ================================================================================ *
;*                                                                                  *
;* Function:       Gateway Modbus TCP Master to ProfiBus Slave                      *
;*                                                                                  *
;*                                                                                  *
;* Order Number : DE30418                                                           *
;*                                                                                  *
;*                                                                                  *
;************************************************************************************


#Profibus_DP


;====================================================================================
;==== Prm-Text-Def-List =============================================================
;====================================================================================

PrmText=1
Text(0)="disable"
Text(1)="enable"
EndPrmText

PrmText  = 2
Text(0)  = "clock up"
Text(1)  = "clock down"
EndPrmText

PrmText  = 3
Text(1)  = "10"
Text(2)  = "20"
Text(3)  = "30"
Text(4)  = "40"
Text(5)  = "50"
EndPrmText


;=====================================================================================
;==== Ext-User-Prm-Data-Def-List =====================================================
;=====================================================================================

ExtUserPrmData=1 "[SlotNumber]"
Unsigned8 0 0-32
EndExtUserPrmData

ExtUserPrmData=2 "Diagnostic Alarm"
Bit(0) 0 0-1
Prm_Text_Ref=1
EndExtUserPrmData

ExtUserPrmData=3 "Process Alarm"
Bit(1) 0 0-1
Prm_Text_Ref=1
EndExtUserPrmData

ExtUserPrmData=4 "Counter mode"
Unsigned8 0 0-1
Prm_Text_Ref=2
EndExtUserPrmData

ExtUserPrmData=5 "Counter timebase (ms)"
Unsigned8 1 1-5
Prm_Text_Ref=3
EndExtUserPrmData

ExtUserPrmData=6 "Counter high-limit"
Unsigned16 65535 0-65535
EndExtUserPrmData

ExtUserPrmData=7 "Counter low-limit"
Unsigned16 0 0-65535
EndExtUserPrmData


;=====================================================================================
;==== General DP Keywords ============================================================
;=====================================================================================

GSD_Revision = 5
Vendor_Name = "Korvane"
Model_Name = "DE30418"
Revision = "1.00"
Ident_Number = 0xAFF7
Protocol_Ident = 0
Station_Type = 0
FMS_supp = 0
Hardware_Release = "V1.00"
Software_Release = "V1.00"
Redundancy = 0
Repeater_Ctrl_Sig = 2
24V_Pins = 0


;==============================================================================
;==== Supported baudrates =====================================================
;==============================================================================

9.6_supp = 1
19.2_supp = 1
45.45_supp = 1
93.75_supp = 1
187.5_supp = 1
500_supp = 1
1.5M_supp = 1
3M_supp = 1
6M_supp = 1
12M_supp = 1

MaxTsdr_9.6=15
MaxTsdr_19.2=15
MaxTsdr_45.45=15
MaxTsdr_93.75=15
MaxTsdr_187.5=15
MaxTsdr_500=15
MaxTsdr_1.5M=20
MaxTsdr_3M=35
MaxTsdr_6M=50
MaxTsdr_12M=95


;==============================================================================
;==== Slave specific values ===================================================
;==============================================================================

OrderNumber="DE30418"
Slave_Family = 9@Korvane@DE30418
Implementation_Type = "VPC3+"
Info_Text="Korvane: Gateway Modbus TCP Master to ProfiBus Slave"
Bitmap_Device = "DPV0_1N"
Bitmap_SF="DPV0_1S"

Freeze_Mode_supp=1
Sync_Mode_supp=1
Fail_Safe=1
Auto_Baud_supp=1
Set_Slave_Add_supp=0

Min_Slave_Intervall=6

Modular_Station=1
Max_Module={module_count}
Modul_Offset=1
Max_Input_Len={input_length}
Max_Output_Len={output_length}
Max_Data_Len={data_length}
Max_Diag_Data_Len=18

WD_Base_1ms_supp = 1
Publisher_supp = 1

;==============================================================================
;==== User-Prm-Data ===========================================================
;==============================================================================

Max_User_Prm_Data_Len = 12
Ext_User_Prm_Data_Const(0)= 0x00,0x00,0x00

;==============================================================================
;==== Modulstatus =============================================================
;==============================================================================

Unit_Diag_Area = 24 - 25
Value(1)= "Slot 1: Module error"
Value(2)= "Slot 1: Wrong module"
Value(3)= "Slot 1: No module"
Unit_Diag_Area_End
Unit_Diag_Area = 26 - 27
Value(1)= "Slot 2: Module error"
Value(2)= "Slot 2: Wrong module"
Value(3)= "Slot 2: No module"
Unit_Diag_Area_End


;==============================================================================
;==== Module-Definition-List ==================================================
;==============================================================================

{modules}



SlotDefinition
{slots}
EndSlotDefinition




)gsd";

// One module: its name and four-byte special identifier (0x42 input / 0x82 output, two bytes
// of manufacturer data: the length byte and 0x00, then the module number).
constexpr std::string_view kModuleTemplate =
    R"gsd(Module="{direction}  (PORT{number})    " 0x{identifier},0x{length},0x00,0x0{number}
{number}
EndModule
)gsd";

// One slot of the slot definition, holding the module of the same number.
constexpr std::string_view kSlotTemplate =
    R"gsd(Slot({number}) = "Slot {number}" {number} {number}
)gsd";

// The width of a column of a template: its braces and all between them; 0 when the template
// holds no placeholder of that name.
constexpr std::size_t columnWidth(std::string_view text, std::string_view name)
{
    // The search goes on from the character after each opening brace, so the first placeholder
    // with a matching name decides the width.
    for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
        const std::size_t close = text.find('}', at);
        const std::string_view inside = text.substr(at + 1, close - at - 1);
        // The name ends at the first blank, or at the closing brace when there is none. Both
        // braces count towards the width: "{fax}" would give 5, and every blank after the name
        // adds one.
        if (inside.substr(0, inside.find(' ')) == name)
            return close - at + 1;
    }
    // With a width of 0 the assertions below fail for any text that is not empty, so renaming a
    // placeholder in the template without renaming it there is noticed at build time.
    return 0;
}

// The vendor texts chosen at build time fit their columns of the box.
static_assert(std::string_view(MARVEX_VENDOR_ADDRESS_1).size() <= columnWidth(kGsdTemplate, "address1"));
static_assert(std::string_view(MARVEX_VENDOR_ADDRESS_2).size() <= columnWidth(kGsdTemplate, "address2"));
static_assert(std::string_view(MARVEX_VENDOR_ADDRESS_3).size() <= columnWidth(kGsdTemplate, "address3"));
static_assert(std::string_view(MARVEX_VENDOR_PHONE).size() <= columnWidth(kGsdTemplate, "telephone"));
static_assert(std::string_view(MARVEX_VENDOR_FAX).size() <= columnWidth(kGsdTemplate, "fax"));
static_assert(std::string_view(MARVEX_VENDOR_EMAIL).size() <= columnWidth(kGsdTemplate, "email"));

// A value of a template: the text a placeholder stands for, or, for a block, lines already
// ending with CR LF.
struct Field {
    // Without braces and padding, exactly as the template spells it; the comparison is
    // case-sensitive.
    std::string_view name;
    QByteArray value;
};

// The value for a name, or nullptr when no field has it. The pointer leads into the caller's list,
// so it must not be kept beyond the call that the list was written for.
const QByteArray* valueOf(std::string_view name, std::initializer_list<Field> fields)
{
    for (const Field& f : fields)
        if (f.name == name)
            return &f.value;
    return nullptr;
}

// One line of a template with its placeholders replaced; braces that name no field stay as
// they are.
QByteArray fillLine(std::string_view line, std::initializer_list<Field> fields)
{
    // Each pass copies the text before one placeholder and then its value. With two modules,
    // "Max_Module={module_count}" has its braces at 11 and 24, so the first 11 characters are
    // copied, "2" is appended and the scan goes on at 25, the end of the line.
    QByteArray out;
    std::size_t from = 0;
    while (from < line.size()) {
        const std::size_t open = line.find('{', from);
        // Without an opening brace there is nothing to close, and an opening brace without a
        // partner counts as no braces at all: the rest of the line is then copied in one piece.
        const std::size_t close = open == std::string_view::npos ? open : line.find('}', open);
        const bool braces = close != std::string_view::npos;
        const std::size_t to = braces ? close + 1 : line.size();
        const std::string_view inside = braces ? line.substr(open + 1, close - open - 1) : std::string_view();
        const std::size_t blank = inside.find(' ');
        const QByteArray* value = braces ? valueOf(inside.substr(0, blank), fields) : nullptr;
        if (!value) {
            // The unknown name is copied together with its braces and whatever came before it.
            out.append(line.data() + from, qsizetype(to - from));
        } else {
            out.append(line.data() + from, qsizetype(open - from));
            // A blank inside the braces marks a column: the value is padded to the full width,
            // braces included, or cut to it, which keeps the right border of the box in line.
            // Without a blank the value goes in at its own length.
            out += blank == std::string_view::npos ? *value : value->leftJustified(qsizetype(to - open), ' ', true);
        }
        // The scan continues behind the placeholder in the template, not in the output, so braces
        // inside a value are never taken for placeholders.
        from = to;
    }
    return out;
}

// The template filled in: each line with its placeholders replaced and ending with CR LF; a
// line that is nothing but "{name}" of a block takes that block's lines.
QByteArray fill(std::string_view text, std::initializer_list<Field> fields, std::initializer_list<Field> blocks = {})
{
    QByteArray out;
    // The view shrinks by one line per pass. A template ending with a line feed leaves nothing
    // behind it, so no extra empty line is added at the end; a last line without one would still
    // get its CR LF.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') // a checkout with CR LF line ends
            line.remove_suffix(1);
        // More than two characters, so that "{}" is not looked up. A single placeholder also
        // passes this test, such as the line "{number}" of a module; it is not among the blocks
        // and is filled as an ordinary line.
        const bool wholeLine = line.size() > 2 && line.front() == '{' && line.back() == '}';
        if (const QByteArray* block = wholeLine ? valueOf(line.substr(1, line.size() - 2), blocks) : nullptr) {
            // Appended without a line end, since the block's lines bring their own. An empty block
            // therefore removes the line altogether instead of leaving a blank one.
            out += *block;
            continue;
        }
        out += fillLine(line, fields);
        out += "\r\n";
    }
    return out;
}

// Plain decimal digits, with no grouping and independent of the user's locale.
QByteArray number(int n)
{
    return QByteArray::number(n);
}

// How many modules an area of size bytes needs.
int moduleCount(int size)
{
    // Rounds up: a full module's size gives 1 and one byte more gives 2. Zero and negative sizes
    // give no module.
    return size > 0 ? (size + kGsdModuleSize - 1) / kGsdModuleSize : 0;
}

// Appends the modules of one area behind those already in the list. All are full except the last,
// which takes what remains.
void appendArea(std::vector<GsdModule>& modules, int size, bool input)
{
    const int count = moduleCount(size);
    for (int i = 0; i < count; ++i) {
        // The remainder is between 1 and kGsdModuleSize, because the count was rounded up: an area
        // of one full module plus 3 bytes gives a full module and one of 3 bytes.
        const int moduleSize = i + 1 < count ? kGsdModuleSize : size - kGsdModuleSize * (count - 1);
        // The number comes from the length of the whole list, so it starts at 1 and runs on from
        // the inputs into the outputs without a gap.
        modules.push_back({int(modules.size()) + 1, input, moduleSize});
    }
}

} // namespace

// The texts are matched to the members by position, so the order here has to follow that of
// GsdVendor.
GsdVendor GsdVendor::fromBuild()
{
    return {MARVEX_VENDOR_ADDRESS_1, MARVEX_VENDOR_ADDRESS_2, MARVEX_VENDOR_ADDRESS_3,
            MARVEX_VENDOR_PHONE,     MARVEX_VENDOR_FAX,       MARVEX_VENDOR_EMAIL};
}

// Input modules come first, then output modules. The order fixes the module numbers and with them
// the slots, so swapping the two calls would renumber every module of a configuration that has
// both areas.
std::vector<GsdModule> gsdModules(int nbIn, int nbOut)
{
    std::vector<GsdModule> modules;
    appendArea(modules, nbIn, true);
    appendArea(modules, nbOut, false);
    return modules;
}

// Expects sizes that checkGsdAreaSizes accepts and does not test them itself: a negative size
// would give no modules but still be printed as a length.
QByteArray gsdText(int nbIn, int nbOut, const GsdVendor& vendor)
{
    const std::vector<GsdModule> modules = gsdModules(nbIn, nbOut);
    // Both blocks are built in one loop over the same list that gives the module count, so
    // Max_Module, the module definitions and the slots agree.
    QByteArray moduleLines;
    QByteArray slotLines;
    for (const GsdModule& m : modules) {
        const QByteArray k = number(m.number);
        // The length byte is written as two upper-case hexadecimal digits behind the template's
        // "0x": 15 becomes "f", then "F", then "0F".
        moduleLines += fill(kModuleTemplate,
                            {{"direction", m.input ? "DI" : "DO"},
                             {"number", k},
                             {"identifier", m.input ? "42" : "82"},
                             {"length", QByteArray::number(m.lengthByte(), 16).toUpper().rightJustified(2, '0')}});
        slotLines += fill(kSlotTemplate, {{"number", k}});
    }
    return fill(kGsdTemplate,
                {{"address1", vendor.address1},
                 {"address2", vendor.address2},
                 {"address3", vendor.address3},
                 {"telephone", vendor.telephone},
                 {"fax", vendor.fax},
                 {"email", vendor.email},
                 {"module_count", number(int(modules.size()))},
                 {"input_length", number(nbIn)},
                 {"output_length", number(nbOut)},
                 {"data_length", number(nbIn + nbOut)}},
                {{"modules", moduleLines}, {"slots", slotLines}});
}

// Adds the ending only when it is absent in any letter case: "plant.GSD" stays, "plant" becomes
// "plant.gsd" and "plant.txt" becomes "plant.txt.gsd".
QString gsdFileName(const QString& chosen)
{
    static const QString extension = QStringLiteral(".gsd");
    return chosen.endsWith(extension, Qt::CaseInsensitive) ? chosen : chosen + extension;
}

// Accepts 0 up to and including kMaxProfibusArea for each area. The input size is tested first,
// and only the first size out of range is reported.
Result<> checkGsdAreaSizes(int nbIn, int nbOut, const MessageTable& messages)
{
    // The message names the element as ParGen.xml spells it, then the refused value and the upper
    // limit.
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

// Gives the two sizes or the first reason against them. A file that cannot be loaded is
// FileUnreadable; a missing file or unusable content is InputRefused, so callers can tell the two
// apart.
Expected<GsdAreaSizes, Error> readGsdAreaSizes(const QString& parGenPath, const MessageTable& messages)
{
    const Result<ParGenFile> file = ParGenFile::load(parGenPath);
    if (!file)
        return fail(Error{ErrorKind::FileUnreadable, withReason(messages.msg(Msg::GsdParGenUnreadable), file.error())});
    // Loading a missing file is no failure, so its absence has to be asked for separately;
    // otherwise the sizes would be taken from a file that is not there.
    if (!file->exists())
        return fail(Error{ErrorKind::InputRefused, messages.msg(Msg::GsdNeedsCommunication)});
    // The sizes the image gets: the dialog's 244 for a missing element where the image takes a
    // default, refused where the image requires the element; a text that is no number is
    // refused, as the build refuses it.
    const CommunicationParametersRead read = readCommunicationParameters(*file);
    for (const char* element : {"Profi_NB_IN", "Profi_NB_OUT"}) {
        // Only failures of the two size elements matter here; those of other parameters do not
        // prevent a GSD file. A failure may carry no element name, hence the test before strcmp.
        for (const ParGenFailure& failure : read.failures)
            if (failure.element && std::strcmp(failure.element, element) == 0)
                return fail(Error{ErrorKind::InputRefused, parGenFailureText(failure, parGenPath, messages)});
        // Tests the raw text, since the values already read no longer show whether a number stood
        // there. An absent element is passed over: either the loop above refused it or its default
        // applies.
        if (const std::optional<QString> text = file->text(element); text && !toInt(*text)) {
            ParGenFailure notANumber(ParGenEntry::ProfibusBytesIn, 0, Msg::ImageNotAnInteger);
            notANumber.element = element;
            notANumber.text = *text;
            return fail(Error{ErrorKind::InputRefused, parGenFailureText(notANumber, parGenPath, messages)});
        }
    }
    const GsdAreaSizes sizes{read.values.inputBytes, read.values.outputBytes};
    // The check gives only a text, so the error kind is added here.
    if (const Result<> inRange = checkGsdAreaSizes(sizes.nbIn, sizes.nbOut, messages); !inRange)
        return fail(Error{ErrorKind::InputRefused, inRange.error()});
    return sizes;
}

// Takes the file name as it is; adding the ending is left to gsdFileName.
Result<> Write_GSD_File(const QString& fileName, int nbIn, int nbOut, const MessageTable& messages)
{
    // Tested before any text is built, so a refused size leaves an existing file untouched.
    if (Result<> inRange = checkGsdAreaSizes(nbIn, nbOut, messages); !inRange)
        return inRange;
    if (Result<> written = writeFileAtomically(fileName, gsdText(nbIn, nbOut)); !written)
        return fail(withReason(messages.msg(Msg::GsdNotWritten), written.error()));
    return {};
}

} // namespace marvex
