// The keys of an encrypted ODS package.
#include "kelvane/ods/detail/odsencryption.h"

#include <memory>

#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/toolkit/errors.h"

namespace kelvane::ods {

// Meant to run before any key work starts. StartMemberKeys converts the password in the same way,
// so one that can't be converted already throws here; the converted text itself is dropped.
void CheckEncryption(std::string_view password, int32_t iterations) {
  if (iterations < 1 || iterations > crypto::kMaxSpinCount)
    throw EKelvaneError("the spin count " + detail::DecimalText(iterations) +
                        " is outside 1 to 10,000,000, what readers accept");
  crypto::PasswordUtf8(password);
}

std::vector<TKMemberKey> StartMemberKeys(std::string_view password, int32_t iterations,
                                         std::size_t count) {
  const crypto::TKSecret utf8 = crypto::PasswordUtf8(password);
  // The digest is computed once and shared by the tasks, each of which keeps it alive after this
  // function has returned.
  const auto start = std::make_shared<const crypto::TKSecret>(
      crypto::Digest(crypto::kSha256, utf8.Data(), utf8.Size()));
  std::vector<TKMemberKey> keys(count);
  for (TKMemberKey& key : keys) {
    // Each member has its own salt, so the same password leads to a different key for each.
    crypto::RandomBytes(key.salt.data(), key.salt.size());
    crypto::RandomBytes(key.iv.data(), key.iv.size());
  }
  // The salt is captured by value, so no task refers to the vector. The slow derivations overlap,
  // and a future left unread still waits for its task when destroyed.
  for (TKMemberKey& key : keys)
    key.key = std::async(std::launch::async, [start, salt = key.salt, iterations] {
      return crypto::Pbkdf2HmacSha1(*start, salt.data(), salt.size(), iterations,
                                    crypto::TKAesCbcEncryptor::kKeySize);
    });
  return keys;
}

}  // namespace kelvane::ods
