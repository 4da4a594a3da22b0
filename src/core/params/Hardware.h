#pragma once
// The hardware generation of a gateway. ParGen.xml names it by a number in Device_Type
// (hardwareOf in ParGenFile.h reads it, GeneralParameters writes it); everything else carries
// this enum.
namespace marvex {

enum class Hardware {
    WithJumper,    // the older generation: serial update, the older image layout
    WithDipSwitch, // the current generation: Ethernet update, the current image layout
};

} // namespace marvex
