#pragma once
// A signal: one value of a slave device as its register map lists it, typed. A configuration's
// signals are kept in signals.xml beside sdo.xml; a configuration without the file has none.
#include "core/access/SdoFile.h"
#include "core/params/CommunicationParameters.h"
#include "core/signals/SignalTypes.h"

#include <QString>
#include <optional>
#include <vector>

namespace marvex {

struct Signal {
    QString name;
    QString description;
    SdoList list = SdoList::Read; // read: the input area; write: the output area
    Ipv4Address slave;
    int port = kDefaultTcpPort;
    int unit = 1;
    ModbusTable table = ModbusTable::HoldingRegister;
    int address = 0; // the protocol address (0-based) of its first register or bit
    SignalType type;
    std::optional<int> bit; // BOOL of a register: its bit, 0..15; nullopt otherwise
    WordOrder order = WordOrder::ABCD;
    double scale = 1;
    double offset = 0;
    QString units;

    bool operator==(const Signal&) const = default;
};

using SignalList = std::vector<Signal>;

} // namespace marvex
