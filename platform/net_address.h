#pragma once
// Checks of addresses that come from outside (server replies), made with the
// same parsers that later use them: inet_pton for IP literals and curl's URL
// parser for web addresses, so what passes is exactly what can be used.
#include <string>

namespace plat {

// An IPv4 dotted quad or an IPv6 literal as inet_pton reads it; IPv6 may be
// in brackets. Zone suffixes ("%eth0") and the short IPv4 forms ("127.1",
// "0x7f.1") are refused.
bool isIpLiteral(const std::string& s);
// Dot-separated labels of letters, digits and inner hyphens (at most 63
// bytes each, 253 in all, one trailing dot allowed), and not anything that
// the resolver would read as a number ("1.2.3", "0x7f.1").
bool isHostName(const std::string& s);
// What TcpSocket::connect takes: an IP literal or a host name.
bool isHostAddress(const std::string& s);
// An absolute "http://" or "https://" address of at most 2048 printable ASCII
// bytes (no quotes, backslashes, angle brackets or backticks) whose host is a
// host name or an IP literal, without user info, with a port of 1 to 65535
// when one is given, and that curl's URL parser takes as it stands.
bool isWebAddress(const std::string& url);

} // namespace plat
