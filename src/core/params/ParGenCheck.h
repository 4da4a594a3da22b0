#pragma once
// The checks of the Set Communication entries. The dialog shows the first failure in its
// error box; marvex-cli prints them all.
#include <vector>

namespace marvex {

struct GeneralParameters;

// Message of a port refused for the hardware with jumper.
inline constexpr int kPortMessage = 122;

// Runs every check on the entries (texts as typed) in the dialog's order and returns the
// message number of each failing check, in that order; empty when every entry is valid.
// A text that is not an integer counts as -1, so its range check fails.
//  1-4   IP address octets        0..255    messages 353-356
//  5-8   subnet mask octets       0..255    messages 357-360
//  9-12  gateway octets, only while the gateway is enabled (shown or not)
//                                 0..255    messages 361-364
//  13    timeout                  0..10000  message 365
//  14    cyclic delay             0..10000  message 366
//  15    PROFIBUS station address 1..125    message 123
//  16    PROFIBUS input size      0..244    message 124
//  17    PROFIBUS output size     0..244    message 125
//  last  port, only for the hardware with jumper, whose image carries it:
//        0..65535 and not 10000                                  message 122
std::vector<int> Controllo_Dati(const GeneralParameters& entries);

} // namespace marvex
