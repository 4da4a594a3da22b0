/*
 * Chooses the server name anew on each call; an empty environment variable counts as unset.
 */
#include "foundation/ProductIdentity.h"

#include <QtGlobal>

namespace marvex::ProductIdentity {

QString vendorServer()
{
    const QString fromEnvironment = qEnvironmentVariable("MARVEX_VENDOR_SERVER");
    return fromEnvironment.isEmpty() ? QString::fromUtf8(kVendorDomain) : fromEnvironment;
}

} // namespace marvex::ProductIdentity
