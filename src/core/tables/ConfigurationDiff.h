#pragma once
// What differs between two configurations or two device images, one line per difference, for
// an audit before a device is updated.
#include "foundation/Result.h"

#include <QStringList>

namespace marvex {

struct ActiveConfiguration;
struct DecodedImage;
class MessageTable;
class RequestTable;

// The ParGen.xml values that differ (as the Set Communication dialog reads them, missing ones
// with its defaults, in file order), then the rows of the read list and of the write list
// that were added, removed or changed, matched by position, field by field with the sdo.xml
// attribute names. Fails, with the reason, when a file of either cannot be read completely.
Result<QStringList> diffConfigurations(const ActiveConfiguration& a, const ActiveConfiguration& b,
                                       const MessageTable& messages);

// The rows of both lists that were added, removed or changed from A to B, as
// diffConfigurations words them.
QStringList diffRequestLists(const RequestTable& readA, const RequestTable& writeA, const RequestTable& readB,
                             const RequestTable& writeB, const MessageTable& messages);

// The decoded fields that differ, by record and field name (the dump's decoder), records
// present in one image only, and a change of layout.
QStringList diffImages(const DecodedImage& a, const DecodedImage& b, const MessageTable& messages);

} // namespace marvex
