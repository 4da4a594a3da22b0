#pragma once
// The communication settings of one configuration (ParGen.xml) as the Set Communication
// dialog edits them: values as typed, flags as booleans.
#include "foundation/Result.h"
#include <QString>
#include <array>

namespace marvex {

class ParGenFile;

struct GeneralParameters {
    // 0 = hardware with jumper (older), 1 = hardware with DIP switch (current).
    int Device_Type = 1;
    std::array<QString, 4> TCP_IP{QStringLiteral("192"), QStringLiteral("168"), QStringLiteral("0"), QStringLiteral("5")};
    std::array<QString, 4> TCP_SM{QStringLiteral("255"), QStringLiteral("255"), QStringLiteral("255"), QStringLiteral("0")};
    std::array<QString, 4> TCP_GA{QStringLiteral("192"), QStringLiteral("168"), QStringLiteral("0"), QStringLiteral("1")};
    bool TCP_EN_GAT = false;
    QString TCP_Port = QStringLiteral("502");
    bool TCP_Disconnect = false;
    QString TCP_TimeOut = QStringLiteral("1000");
    bool TCP_Write_on_Data = false;
    QString TCP_CyclicT = QStringLiteral("100");
    QString Profi_ID = QStringLiteral("1");
    QString Profi_NB_IN = QStringLiteral("244");
    QString Profi_NB_OUT = QStringLiteral("244");

    // The values the dialog shows for a file: each element read on its own with the dialog's
    // default. A missing file proposes the defaults with the DIP-switch hardware; a file that
    // exists without a usable Device_Type shows the hardware with jumper.
    static GeneralParameters fromFile(const ParGenFile& file);
    // The values shown for a file that cannot be read: the defaults with the hardware with
    // jumper, as for a file that holds no usable element.
    static GeneralParameters forUnreadableFile();

    // Writes ParGen.xml: root GeneralParameter, the comment "SW_VERSION = 2.008" after it,
    // the 23 elements in their fixed order, Profi_Baud always "10".
    Result<> save(const QString& path) const;

    bool operator==(const GeneralParameters&) const = default;
};

} // namespace marvex
