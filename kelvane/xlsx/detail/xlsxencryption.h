// A package encrypted with a password: the ZIP package inside a compound file, with its
// EncryptionInfo (agile encryption: AES-256-CBC, SHA-512) and EncryptedPackage streams.
#pragma once

#include <cstdint>
#include <string_view>

#include "kelvane/toolkit/streams.h"

namespace kelvane {

class TKZipPackage;

namespace xlsx {

// Raises EKelvaneError for a spin count outside what readers accept (1 to 10,000,000) or a
// password that is not UTF-8, before anything is written.
void CheckEncryption(std::string_view password, int32_t spinCount);

// Encrypts the complete package under password and writes the compound file to out. The
// plain package never reaches out or the disk; keys and password hashes are wiped.
void WriteEncryptedPackage(TKZipPackage& package, std::string_view password, int32_t spinCount,
                           TStream& out);

}  // namespace xlsx
}  // namespace kelvane
