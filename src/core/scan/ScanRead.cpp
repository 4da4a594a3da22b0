/*
 * Turns a table into the function and point limit of its reads, and a ScanRead into the ModbusAsk
 * handed to the connections.
 */
#include "core/scan/ScanRead.h"

namespace marvex {

ScanFunction scanFunctionOf(ModbusTable table)
{
    switch (table) {
    case ModbusTable::Coil: return ScanFunction::ReadCoils;
    case ModbusTable::DiscreteInput: return ScanFunction::ReadDiscreteInputs;
    case ModbusTable::HoldingRegister: return ScanFunction::ReadHoldingRegisters;
    case ModbusTable::InputRegister: break;
    }
    return ScanFunction::ReadInputRegisters;
}

int scanMaxPoints(ModbusTable table)
{
    return isBitTable(table) ? 2000 : 125;
}

ModbusAsk modbusAskOf(const ScanRead& read)
{
    ModbusAsk ask;
    // The enumerators have the Modbus function codes as their values, so the cast gives the code.
    ask.function = int(read.function);
    ask.unit = read.unit;
    ask.address = read.address;
    ask.points = read.points;
    return ask;
}

} // namespace marvex
