#pragma once
// The PROFIBUS GSD file of a configuration: the device description that the PROFIBUS
// master's engineering tool imports. The gateway is described as a modular DP slave with one
// module per 64 bytes of its input and output areas; everything else is fixed text.
#include "foundation/Result.h"
#include "core/params/ParGenDefaults.h"
#include <QByteArray>
#include <QString>
#include <vector>

namespace marvex {

class MessageTable;

// Bytes per module; the last module of an area takes the rest.
inline constexpr int kGsdModuleSize = 64;

// The vendor lines at the head of the file (the company name is fixed). ASCII only; each
// text fits the 82-character box behind its indent and label.
struct GsdVendor {
    QByteArray address1;
    QByteArray address2;
    QByteArray address3;
    QByteArray telephone;
    QByteArray fax;
    QByteArray email;

    // The vendor lines chosen when the program was built.
    static GsdVendor fromBuild();
};

struct GsdModule {
    int number = 0;     // 1-based: port number in the name, module reference and slot
    bool input = false; // input modules come first
    int size = 0;       // 1..64 bytes
    // The length byte of the identifier: size - 1 (byte structure, consistency per byte).
    int lengthByte() const { return size - 1; }
};

// The modules of the two areas: inputs first, each area cut into 64-byte modules with the
// last one taking the rest. Sizes of 0 or less give no module.
std::vector<GsdModule> gsdModules(int nbIn, int nbOut);

// The whole file: ASCII lines, each ending with CR LF. The sizes must lie within 0..244.
QByteArray gsdText(int nbIn, int nbOut, const GsdVendor& vendor = GsdVendor::fromBuild());

// The name the file is saved under: unchanged when it ends with ".gsd" in any letter case,
// otherwise with ".gsd" appended.
QString gsdFileName(const QString& chosen);

// Passes when both sizes lie within 0..244; otherwise fails with the refusal naming the
// element and value.
Result<> checkGsdAreaSizes(int nbIn, int nbOut, const MessageTable& messages);

// The two area sizes of a configuration as the GSD file takes them from ParGen.xml: each 0
// when its element is missing or is no integer.
struct GsdAreaSizes {
    int nbIn = 0;
    int nbOut = 0;
};

// Refused when the sizes cannot be taken: no ParGen.xml yet (InputRefused,
// Msg::GsdNeedsCommunication: the communication is set first), ParGen.xml not well-formed or
// unreadable (FileUnreadable), a size outside 0..244 in a hand-edited file (InputRefused).
Expected<GsdAreaSizes, Error> readGsdAreaSizes(const QString& parGenPath, const MessageTable& messages);

// Writes the file atomically, replacing any earlier content. Fails (nothing written) for
// sizes outside 0..244 or when the file cannot be written, saying why.
Result<> Write_GSD_File(const QString& fileName, int nbIn, int nbOut, const MessageTable& messages);

} // namespace marvex
