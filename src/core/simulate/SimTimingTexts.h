#pragma once
// The texts of a run's timing (SimTiming.h), for the window and marvex-cli alike: milliseconds
// with two decimals, the block of timing lines of the report and the proposed answer timeout.
#include <QString>
#include <QStringList>
#include <optional>

namespace marvex {

class MessageTable;
class Simulator;

// "2.50"; "-" where nothing was measured.
QString timingMsText(std::optional<double> ms);

// "Proposed answer timeout: 130 ms (now 1000 ms)", or that there is none before 20 answers.
QString proposalText(const Simulator& simulator, const MessageTable& messages);

// The timing block of the run's report: a heading, a line for each request that goes to a
// slave, a line for each slave, and the proposal.
QStringList timingLines(const Simulator& simulator, const MessageTable& messages);

} // namespace marvex
