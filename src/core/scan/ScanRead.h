#pragma once
// What a scan may send: reads, and nothing else. The scanner builds each frame from a ScanRead,
// whose function can only be one of the four reads or the device identification read, so no
// frame of a scan can ever write to the slave.
#include "core/signals/SignalTypes.h"
#include "core/simulate/ModbusTcp.h"

#include <cstdint>

namespace marvex {

enum class ScanFunction : std::uint8_t {
    ReadCoils = 1,
    ReadDiscreteInputs = 2,
    ReadHoldingRegisters = 3,
    ReadInputRegisters = 4,
    ReadDeviceId = 43,
};

// One read of a scan: points from address on, or for ReadDeviceId the read device id code in
// address and the object it starts at in points.
struct ScanRead {
    ScanFunction function = ScanFunction::ReadHoldingRegisters;
    int unit = 1;
    int address = 0;
    int points = 1;
};

// The read function of a table.
ScanFunction scanFunctionOf(ModbusTable table);
// The most points one read of the table carries: 2000 bits, 125 registers.
int scanMaxPoints(ModbusTable table);
// The request the session sends for the read: the one way from a scan to a frame.
ModbusAsk modbusAskOf(const ScanRead& read);

} // namespace marvex
