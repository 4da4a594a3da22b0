#include "core/params/ParGenCheck.h"

#include "foundation/Convert.h"
#include "core/params/GeneralParameters.h"

namespace marvex {

namespace {

int valueOf(const QString& text)
{
    return toInt(text).value_or(-1);
}

bool inRange(const QString& text, int low, int high)
{
    const int v = valueOf(text);
    return v >= low && v <= high;
}

} // namespace

std::vector<int> Controllo_Dati(const GeneralParameters& entries)
{
    std::vector<int> failed;
    auto check = [&failed](bool ok, int message) {
        if (!ok)
            failed.push_back(message);
    };
    for (int i = 0; i < 4; ++i)
        check(inRange(entries.TCP_IP[i], 0, 255), 353 + i);
    for (int i = 0; i < 4; ++i)
        check(inRange(entries.TCP_SM[i], 0, 255), 357 + i);
    if (entries.TCP_EN_GAT) {
        for (int i = 0; i < 4; ++i)
            check(inRange(entries.TCP_GA[i], 0, 255), 361 + i);
    }
    check(inRange(entries.TCP_TimeOut, 0, 10000), 365);
    check(inRange(entries.TCP_CyclicT, 0, 10000), 366);
    check(inRange(entries.Profi_ID, 1, 125), 123);
    check(inRange(entries.Profi_NB_IN, 0, 244), 124);
    check(inRange(entries.Profi_NB_OUT, 0, 244), 125);
    if (entries.Device_Type != 1) {
        const int port = valueOf(entries.TCP_Port);
        check(port >= 0 && port <= 65535 && port != 10000, kPortMessage);
    }
    return failed;
}

} // namespace marvex
