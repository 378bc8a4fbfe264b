#pragma once

#include "zelvar/base/DString.h"

namespace zelvar {

// Passwords of addresses that somebody typed, "http://user:password@host/a.tif", live here while the process does, so
// that items, monikers and all that is shown, written or stored hold "http://user@host/a.tif". Known by scheme, user,
// host and port; the last one typed holds. Any thread.

/// The text with the password of each address taken out and remembered. One that was redacted is taken out only.
[[nodiscard]] ZELVAR_API DString TakeSecrets(DString text);
/// The text with each address's password back in its place, escaped where it must be: for who connects.
[[nodiscard]] ZELVAR_API DString WithSecrets(DString text);

} // namespace zelvar
