// Which hosts the program may name to a public service on the internet. A
// URL tile may point into the user's own network; its host tells the world
// nothing it should hear, and a name with stray characters could change the
// request it is put into.
#pragma once

#include <string_view>

namespace web {

// A well-formed DNS name of at least two labels outside the private and
// special-use names, or a public IPv4 address, or a public IPv6 address in
// brackets. Not: localhost, loopback, private, shared, link-local and other
// reserved addresses, single-label and intranet names, numbers that a
// resolver might read as an address in another form, and any character but
// ASCII letters, numerals, "." and "-" (brackets and colons only around and
// inside an IPv6 literal).
bool is_public_host(std::string_view host);

}  // namespace web
