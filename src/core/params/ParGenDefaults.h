#pragma once
// The values of ParGen.xml that hold when the file or one of its elements is missing, and the
// size limit of the PROFIBUS areas: one definition for the Set Communication dialog, the access
// lists, the GSD file and the device image builder.
#include <array>

namespace marvex {

// The largest PROFIBUS input or output area, in bytes.
inline constexpr int kMaxProfibusArea = 244;

inline constexpr std::array<int, 4> kDefaultOwnIp{192, 168, 0, 5};        // TCP_IP_1..4
inline constexpr std::array<int, 4> kDefaultSubnetMask{255, 255, 255, 0}; // TCP_SM_1..4
inline constexpr std::array<int, 4> kDefaultGateway{192, 168, 0, 1};      // TCP_GA_1..4
inline constexpr int kDefaultTcpPort = 502;                               // TCP_Port
inline constexpr int kDefaultTimeOutMs = 1000;                            // TCP_TimeOut
inline constexpr int kDefaultCyclicDelayMs = 100;                         // TCP_CyclicT
inline constexpr int kDefaultStationAddress = 1;                          // Profi_ID
inline constexpr int kDefaultAreaBytes = kMaxProfibusArea;                // Profi_NB_IN, Profi_NB_OUT
// The answer timeout Set Communication takes (TCP_TimeOut), in ms.
inline constexpr int kMinTimeOutMs = 0;
inline constexpr int kMaxTimeOutMs = 10000;
inline constexpr int kProfibusBaudCode = 10; // Profi_Baud as Set Communication writes it (the gateway finds the rate)

} // namespace marvex
