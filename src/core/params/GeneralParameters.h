#pragma once
// The communication settings of one configuration (ParGen.xml) as the Set Communication
// dialog edits them: values as typed, flags as booleans.
#include "foundation/Result.h"
#include "core/params/Hardware.h"
#include "core/params/ParGenDefaults.h"

#include <QString>
#include <array>
#include <utility>
#include <vector>

namespace marvex {

class ParGenFile;

// The four octets of an address as the dialog's texts.
inline std::array<QString, 4> octetTexts(const std::array<int, 4>& octets)
{
    return {QString::number(octets[0]), QString::number(octets[1]), QString::number(octets[2]),
            QString::number(octets[3])};
}

struct GeneralParameters {
    // Written as 0 (hardware with jumper) or 1 (hardware with DIP switch).
    Hardware Device_Type = Hardware::WithDipSwitch;
    std::array<QString, 4> TCP_IP = octetTexts(kDefaultOwnIp);
    std::array<QString, 4> TCP_SM = octetTexts(kDefaultSubnetMask);
    std::array<QString, 4> TCP_GA = octetTexts(kDefaultGateway);
    bool TCP_EN_GAT = false;
    QString TCP_Port = QString::number(kDefaultTcpPort);
    bool TCP_Disconnect = false;
    QString TCP_TimeOut = QString::number(kDefaultTimeOutMs);
    bool TCP_Write_on_Data = false;
    QString TCP_CyclicT = QString::number(kDefaultCyclicDelayMs);
    QString Profi_ID = QString::number(kDefaultStationAddress);
    QString Profi_NB_IN = QString::number(kDefaultAreaBytes);
    QString Profi_NB_OUT = QString::number(kDefaultAreaBytes);

    // The values the dialog shows for a file: each element read on its own with the dialog's
    // default. A missing file proposes the defaults with the DIP-switch hardware; a file that
    // exists without a usable Device_Type shows the hardware with jumper.
    static GeneralParameters fromFile(const ParGenFile& file);
    // The values shown for a file that cannot be read: the defaults with the hardware with
    // jumper, as for a file that holds no usable element.
    static GeneralParameters forUnreadableFile();

    // The 23 elements of ParGen.xml with their texts, in the order the file holds them: the
    // values, flags as "1" or "0", and Profi_Baud, always "10".
    std::vector<std::pair<const char*, QString>> elements() const;

    // Writes ParGen.xml: root GeneralParameter, the comment "SW_VERSION = 2.008" after it,
    // the 23 elements in their fixed order, Profi_Baud always "10".
    Result<> save(const QString& path) const;

    bool operator==(const GeneralParameters&) const = default;
};

} // namespace marvex
