#pragma once
// What every harness shares. The readers take paths, so each input is written into a file of
// a folder that belongs to the run, and the real reader opens it.
#include "core/signals/Signal.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace marvex {
struct ActiveConfiguration;
class MessageTable;
} // namespace marvex

namespace marvex::fuzz {

// A temporary folder of this run, made at the first call and removed when the run ends.
const QString& runFolder();

// runFolder() + "/" + name.
QString runPath(const QString& name);

// Replaces the file at path with the input. The folder is the run's own, so a failure is a
// fault of the harness: it stops the run.
void writeInput(const QString& path, const std::uint8_t* data, std::size_t size);

// Stops the run with what went wrong, so that libFuzzer keeps the input as a finding. For
// properties the readers must keep whatever the input (a file written from what was read reads
// back the same, a built image decodes).
[[noreturn]] void fault(const char* what);
// The same with a text composed at run time (the values that disagree, the reason given).
[[noreturn]] void fault(const QString& what);

// The built-in English texts, loaded once.
const MessageTable& builtinMessages();

// A configuration folder of that name in the run's folder, made at the first call.
ActiveConfiguration runConfiguration(const QString& name);

// Replaces the file at path with the input, or removes it for an empty input: an empty part
// of an input that holds several files stands for a file that is not there.
void writeInputOrRemove(const QString& path, const std::uint8_t* data, std::size_t size);

// Builds the configuration's device image as Update Device does and, when it builds, decodes
// it as `marvex-cli dump` does: the image must be told as the layout it was built in and carry
// a right checksum.
void buildAndDecodeImage(const ActiveConfiguration& configuration);

// A signal list a reader took (what is where names the reader): every signal's texts read
// again by signalOf give the same signal, and the list saved as signals.xml at path loads as
// the same list, which saves to the same bytes.
void checkTakenSignals(const SignalList& signalList, const QString& path, const char* what);

} // namespace marvex::fuzz
