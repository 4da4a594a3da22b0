#pragma once
// The fixed identity texts that the windows show; they do not change with the language.
#include <QString>

#ifndef MARVEX_VENDOR_DOMAIN
#define MARVEX_VENDOR_DOMAIN "www.korvane.example"
#endif

namespace marvex::ProductIdentity {

inline constexpr const char* kSoftwareCode = "RO30418";
inline constexpr const char* kDescription = "PROFIBUS Slave / Modbus TCP Master - Converter";
// The version text, defined once as the build setting MARVEX_VERSION_TEXT (CMakeLists.txt).
inline constexpr const char* kVersion = MARVEX_VERSION_TEXT;
inline constexpr const char* kDocumentCode = "ZI30418";
// The maker's web domain (a build setting): window title, L_Korvane and the web server.
inline constexpr const char* kVendorDomain = MARVEX_VENDOR_DOMAIN;

// The window title ends with a blank.
inline QString windowTitle()
{
    return QString::fromUtf8(kVendorDomain)
           + QStringLiteral(" - Configurator RO30418 - PROFIBUS Slave / Modbus TCP Master ");
}

// The comment written after the root of ParGen.xml and sdo.xml.
inline QString versionComment()
{
    return QStringLiteral("SW_VERSION = ") + QString::fromUtf8(kVersion);
}

// The maker's web server: the build setting, unless MARVEX_VENDOR_SERVER names another one
// (tests and site installations).
QString vendorServer();

} // namespace marvex::ProductIdentity
