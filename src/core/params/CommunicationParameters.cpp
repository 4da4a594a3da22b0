#include "core/params/CommunicationParameters.h"

#include "core/lang/MessageTable.h"
#include "core/params/GeneralParameters.h"
#include "core/params/ParGenFile.h"
#include "foundation/Convert.h"

#include <QDir>

namespace marvex {

namespace {

using Octets = std::array<const char*, 4>;
constexpr Octets kGateway{"TCP_GA_1", "TCP_GA_2", "TCP_GA_3", "TCP_GA_4"};

// The elements of the older image's parameter block, in the order they are checked; every one
// is required there. The flags are "0" or "1"; every other element is a number whose range is
// the dialog's, checked by Controllo_Dati, unless the dialog does not show it for that
// hardware (the gateway octets, the baud code), when it is the range of its field.
struct OlderElement {
    const char* element;
    ParGenEntry entry;
    int octet;
    enum { Shown, Hidden, Flag } kind;
};

constexpr OlderElement kOlderElements[] = {
    {"TCP_IP_1", ParGenEntry::MasterIp, 0, OlderElement::Shown},
    {"TCP_IP_2", ParGenEntry::MasterIp, 1, OlderElement::Shown},
    {"TCP_IP_3", ParGenEntry::MasterIp, 2, OlderElement::Shown},
    {"TCP_IP_4", ParGenEntry::MasterIp, 3, OlderElement::Shown},
    {"TCP_SM_1", ParGenEntry::MasterSubnet, 0, OlderElement::Shown},
    {"TCP_SM_2", ParGenEntry::MasterSubnet, 1, OlderElement::Shown},
    {"TCP_SM_3", ParGenEntry::MasterSubnet, 2, OlderElement::Shown},
    {"TCP_SM_4", ParGenEntry::MasterSubnet, 3, OlderElement::Shown},
    {"TCP_GA_1", ParGenEntry::MasterGateway, 0, OlderElement::Hidden},
    {"TCP_GA_2", ParGenEntry::MasterGateway, 1, OlderElement::Hidden},
    {"TCP_GA_3", ParGenEntry::MasterGateway, 2, OlderElement::Hidden},
    {"TCP_GA_4", ParGenEntry::MasterGateway, 3, OlderElement::Hidden},
    {"TCP_Port", ParGenEntry::MasterPort, 0, OlderElement::Shown},
    {"TCP_Disconnect", ParGenEntry::MasterKeepSocket, 0, OlderElement::Flag},
    {"TCP_TimeOut", ParGenEntry::MasterTimeOut, 0, OlderElement::Shown},
    {"TCP_Write_on_Data", ParGenEntry::MasterWriteOnChange, 0, OlderElement::Flag},
    {"TCP_CyclicT", ParGenEntry::MasterCyclicDelay, 0, OlderElement::Shown},
    {"Profi_ID", ParGenEntry::ProfibusId, 0, OlderElement::Shown},
    {"Profi_Baud", ParGenEntry::ProfibusBaud, 0, OlderElement::Hidden},
    {"Profi_NB_IN", ParGenEntry::ProfibusBytesIn, 0, OlderElement::Shown},
    {"Profi_NB_OUT", ParGenEntry::ProfibusBytesOut, 0, OlderElement::Shown},
};

ParGenFailure elementFailure(const OlderElement& e, Msg message, std::optional<QString> text, int low, int high)
{
    ParGenFailure f;
    f.entry = e.entry;
    f.octet = e.octet;
    f.message = message;
    f.element = e.element;
    f.text = std::move(text);
    f.low = low;
    f.high = high;
    return f;
}

// An element the dialog does not show must hold an integer low..high.
void checkHiddenNumber(const ParGenFile& file, const OlderElement& e, int low, int high,
                       std::vector<ParGenFailure>& failures)
{
    const std::optional<QString> text = file.text(e.element);
    if (!text)
        return;
    const std::optional<std::int64_t> value = toInt64(*text);
    if (!value)
        failures.push_back(elementFailure(e, Msg::ImageNotAnInteger, text, low, high));
    else if (*value < low || *value > high)
        failures.push_back(elementFailure(e, Msg::ImageOutOfRange, text, low, high));
}

// The values of the entries once they passed their checks; a text that is no number keeps
// the default (there is then a failure).
int numberOr(const QString& text, int fallback)
{
    return toInt(text).value_or(fallback);
}

Ipv4Address addressOf(const std::array<QString, 4>& texts, const std::array<int, 4>& defaults)
{
    std::array<int, 4> octets{};
    for (std::size_t i = 0; i < 4; ++i) {
        const int v = numberOr(texts[i], defaults[i]);
        octets[i] = v >= 0 && v <= 255 ? v : defaults[i];
    }
    return Ipv4Address::of(octets);
}

Ipv4Address addressOf(const ParGenFile& file, const Octets& elements, const std::array<int, 4>& defaults)
{
    std::array<QString, 4> texts;
    for (std::size_t i = 0; i < 4; ++i)
        texts[i] = file.text(elements[i]).value_or(QString::number(defaults[i]));
    return addressOf(texts, defaults);
}

} // namespace

Ipv4Address Ipv4Address::of(const std::array<int, 4>& octets)
{
    Ipv4Address a;
    for (std::size_t i = 0; i < 4; ++i)
        a.octets[i] = std::uint8_t(octets[i]);
    return a;
}

std::uint32_t Ipv4Address::number() const
{
    return (std::uint32_t(octets[0]) << 24) | (std::uint32_t(octets[1]) << 16) | (std::uint32_t(octets[2]) << 8)
           | std::uint32_t(octets[3]);
}

QString Ipv4Address::text() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(octets[0]).arg(octets[1]).arg(octets[2]).arg(octets[3]);
}

CommunicationParametersRead readCommunicationParameters(const ParGenFile& file)
{
    CommunicationParametersRead read;
    CommunicationParameters& v = read.values;
    if (!file.exists())
        return read;
    v.fileExists = true;
    v.hardware = hardwareOf(file);
    const GeneralParameters shown = GeneralParameters::fromFile(file);
    std::vector<ParGenFailure>& failures = read.failures;

    if (v.hardware == Hardware::WithJumper) {
        for (const OlderElement& e : kOlderElements)
            if (!file.text(e.element))
                failures.push_back(elementFailure(e, Msg::ImageElementMissing, std::nullopt, 0, 0));
    }
    const std::vector<ParGenFailure> dialog = Controllo_Dati(shown);
    failures.insert(failures.end(), dialog.begin(), dialog.end());
    if (v.hardware == Hardware::WithJumper) {
        for (const OlderElement& e : kOlderElements) {
            // Controllo_Dati checks the gateway octets while the gateway is on, shown or not.
            if (e.kind == OlderElement::Hidden && !(e.entry == ParGenEntry::MasterGateway && shown.TCP_EN_GAT)) {
                checkHiddenNumber(file, e, 0, 255, failures);
            } else if (e.kind == OlderElement::Flag) {
                const std::optional<QString> text = file.text(e.element);
                if (text && *text != QLatin1String("0") && *text != QLatin1String("1"))
                    failures.push_back(elementFailure(e, Msg::ImageOutOfRange, text, 0, 1));
            }
        }
    } else {
        checkHiddenNumber(file, {"TCP_Port", ParGenEntry::MasterPort, 0, OlderElement::Hidden}, 0, 65535, failures);
    }

    v.ownIp = addressOf(shown.TCP_IP, kDefaultOwnIp);
    v.subnetMask = addressOf(shown.TCP_SM, kDefaultSubnetMask);
    v.gatewayOn = v.hardware == Hardware::WithDipSwitch && shown.TCP_EN_GAT;
    // The older image always carries the gateway, which its dialog does not show.
    v.gateway = v.hardware == Hardware::WithDipSwitch ? addressOf(shown.TCP_GA, kDefaultGateway)
                                                      : addressOf(file, kGateway, kDefaultGateway);
    v.port = numberOr(shown.TCP_Port, kDefaultTcpPort);
    v.keepSocketOpen = v.hardware == Hardware::WithJumper && shown.TCP_Disconnect;
    v.timeOutMs = numberOr(shown.TCP_TimeOut, kDefaultTimeOutMs);
    v.writeOnChange = v.hardware == Hardware::WithJumper && shown.TCP_Write_on_Data;
    v.cyclicDelayMs = numberOr(shown.TCP_CyclicT, kDefaultCyclicDelayMs);
    v.stationAddress = numberOr(shown.Profi_ID, kDefaultStationAddress);
    v.baudCode = file.intOr("Profi_Baud", kProfibusBaudCode);
    v.inputBytes = numberOr(shown.Profi_NB_IN, kDefaultAreaBytes);
    v.outputBytes = numberOr(shown.Profi_NB_OUT, kDefaultAreaBytes);
    return read;
}

QString parGenFailureText(const ParGenFailure& failure, const QString& parGenPath, const MessageTable& messages)
{
    if (!failure.element)
        return messages.msg(failure.message);
    const QString path = QDir::toNativeSeparators(parGenPath);
    const QString element = QLatin1String(failure.element);
    if (!failure.text)
        return messages.msg(Msg::ImageElementMissing).arg(path, element);
    const QString where = messages.msg(Msg::ImageElement).arg(element);
    const QString reason =
        failure.message == Msg::ImageNotAnInteger
            ? messages.msg(Msg::ImageNotAnInteger).arg(where, *failure.text)
            : messages.msg(Msg::ImageOutOfRange)
                  .arg(where, *failure.text, QString::number(failure.low), QString::number(failure.high));
    return QStringLiteral("%1: %2").arg(path, reason);
}

} // namespace marvex
