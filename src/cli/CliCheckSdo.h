#pragma once
// The sdo.xml part of "check CONFIG": called by the check command after the ParGen.xml lines,
// on the configuration already opened in the context.
#include "cli/Cli.h"

namespace marvex::cli {

// Prints on stdout the text of every failing check of the request lists, one a line (read
// list first, row by row, check by check), and notes on stderr. Returns Ok when the lists are
// valid or there is no sdo.xml, Refused when a check failed, Unreadable (with the reason on
// stderr) when sdo.xml could not be read completely.
int checkSdo(Cli& cli);

} // namespace marvex::cli
