#pragma once

#include "zelvar/connections/Connection.h"
#include "zelvar/connections/Secret.h"

namespace zelvar {

/// What a text that a user has found elsewhere says of a connection.
struct PastedConnection {
    Connection connection{}; ///< without a name
    Secret secret{};         ///< a password that stood in the text; empty for none
};

/// Understood are addresses of ours, "postgresql://user:password@host:port/database?sslmode=require", libpq's
/// "host=db.lab dbname=field", an address of a map service with what asks for its capabilities, buckets in the forms
/// "s3://bucket/prefix", "https://s3.region.amazonaws.com/bucket" and "https://bucket.s3.region.amazonaws.com/", and
/// any other web address. Nothing for what is none of it.
[[nodiscard]] ZELVAR_API std::optional<PastedConnection> ConnectionFromPasted(std::string_view text);

/// "key=value key='it''s'" as libpq reads it, with backslashes before quotes; nothing for what is no such text.
[[nodiscard]] ZELVAR_API std::optional<std::map<DString, DString>> ParseKeyValues(std::string_view text);

} // namespace zelvar
