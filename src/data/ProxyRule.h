#pragma once

#include "zelvar/data/Connection.h"

#include <functional>

namespace zelvar {

/// A server that leads to others.
struct Proxy {
    HostAndPort place{};
    DString login{};   ///< "user:password", decoded; empty for none
    DString refusal{}; ///< why it cannot be used, where it is of a kind that is not spoken; else empty
    friend bool operator==(Proxy const &, Proxy const &) = default;
};

/// The value of a variable; empty for none.
using Environment = std::function<DString(char const *name)>;

/// What `ProxyFor` asks for.
inline constexpr char const *kProxyVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                                  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

/// Which proxy the environment names for a host of the connection: `http_proxy`, `https_proxy` (by the scheme of its
/// id), then `all_proxy`, unless `no_proxy` names the host. Services of the web alone have any.
[[nodiscard]] std::optional<Proxy> ProxyFor(ConnectionTerms const &terms, std::string_view host,
                                            Environment const &environment);
/// The address by which others look up which proxy leads there: "https://maps.lab/". Empty for what has none.
[[nodiscard]] DString AddressForProxy(ConnectionTerms const &terms, std::string_view host);
/// The one that a text names, as "http://user:password@proxy.lab:3128".
[[nodiscard]] Proxy ProxyNamed(DString const &text);

/// What is said to a proxy so that it leads to that place.
[[nodiscard]] DString TunnelRequest(HostAndPort const &to, Proxy const &proxy);
/// The status code in the first line of what a proxy answers; 0 for none.
[[nodiscard]] int StatusOfTunnel(std::string_view answer);

} // namespace zelvar
