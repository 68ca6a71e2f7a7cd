// libsodium must be started once before any other call; every file of the
// login pieces calls StartSodium() first.
#pragma once

namespace webauth {

// Throws std::runtime_error when the library cannot start (no source of
// randomness).
void StartSodium();

}  // namespace webauth
