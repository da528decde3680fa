/*
 * Answers whether a piece of text can serve as an IP literal, a host name or a web address. The IP
 * and host name checks first filter bytes, then hand the text to the C address parsers. The web
 * address check cuts out the host by hand, puts it through those same checks, and only then lets
 * curl parse the whole URL. No state is kept between calls, and a refusal carries no reason.
 */
#include "platform/net_address.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <cctype>
#include <memory>

namespace plat {

namespace {

// What a host name or an IP literal may hold, looked at before any parser
// sees the text: the C parsers stop at a NUL, so "10.0.0.0\0junk" would
// pass for its first part.
bool hostBytes(const std::string& s) {
    for (unsigned char c : s) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum && c != '.' && c != '-' && c != ':' && c != '[' && c != ']') return false;
    }
    // Empty text passes here, so callers must refuse it themselves: inet_pton does, and isHostName
    // tests for it.
    return true;
}

bool isIpv4(const std::string& s) {
    in_addr a;
    return hostBytes(s) && ::inet_pton(AF_INET, s.c_str(), &a) == 1;
}

bool isIpv6(const std::string& s) {
    in6_addr a;
    return hostBytes(s) && ::inet_pton(AF_INET6, s.c_str(), &a) == 1;
}

std::string unbracketed(const std::string& s) {
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']') return s.substr(1, s.size() - 2);
    return s;
}

struct UrlFree {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// Gives "" both for a part the URL lacks and for a failed read. The text curl hands out is copied,
// then released with curl_free.
std::string urlPart(CURLU* u, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(u, part, &text, 0) != CURLUE_OK || !text) return "";
    std::string out = text;
    curl_free(text);
    return out;
}

} // namespace

bool isIpLiteral(const std::string& s) {
    if (!hostBytes(s)) return false;
    if (s.size() >= 2 && s.front() == '[') return s.back() == ']' && isIpv6(unbracketed(s));
    return isIpv4(s) || isIpv6(s);
}

bool isHostName(const std::string& name) {
    if (!hostBytes(name)) return false;
    // One trailing dot marks a fully qualified name.
    const std::string s = name.size() > 1 && name.back() == '.' ? name.substr(0, name.size() - 1) : name;
    if (s.empty() || s.size() > 253) return false;
    std::size_t i = 0;
    while (true) {
        std::size_t j = s.find('.', i);
        if (j == std::string::npos) j = s.size();
        // The empty label test must come first: with j == 0, s[j - 1] would read before the
        // string. In "a..b" the second label has i == j == 2 and is refused.
        if (j == i || j - i > 63 || s[i] == '-' || s[j - 1] == '-') return false;
        for (std::size_t k = i; k < j; ++k) {
            const auto c = static_cast<unsigned char>(s[k]);
            if (!std::isalnum(c) && c != '-') return false;
        }
        if (j == s.size()) break;
        i = j + 1;
        if (i == s.size()) return false; // a second trailing dot
    }
    // The resolver and curl read any inet_aton form as an address.
    in_addr a;
    if (::inet_aton(s.c_str(), &a) != 0) return false;
    // An all-digit last label is no name either.
    const std::size_t last = s.rfind('.') + 1;
    // Without a dot, npos + 1 wraps to 0 and the whole name is scanned. "1.2.3.4.5" has too many
    // parts for inet_aton but ends in "5", so it is refused here.
    for (std::size_t k = last; k < s.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(s[k]))) return true;
    return false;
}

bool isHostAddress(const std::string& s) { return isIpLiteral(s) || isHostName(s); }

bool isWebAddress(const std::string& url) {
    if (url.size() > 2048) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\\' || c == '<' || c == '>' || c == '`') return false;
    std::size_t rest;
    if (url.rfind("http://", 0) == 0) rest = 7;
    else if (url.rfind("https://", 0) == 0) rest = 8;
    else return false;

    // The host as written: up to the first '/', '?' or '#', less any port.
    const std::size_t end = url.find_first_of("/?#", rest);
    const std::string authority = url.substr(rest, end == std::string::npos ? std::string::npos : end - rest);
    if (authority.empty() || authority.find('@') != std::string::npos) return false;
    std::string host = authority;
    if (host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string::npos) return false;
        host = host.substr(0, close + 1);
        if (!isIpv6(unbracketed(host))) return false;
    } else {
        host = host.substr(0, host.find(':'));
        if (!isIpv4(host) && !isHostName(host)) return false;
    }

    std::unique_ptr<CURLU, UrlFree> u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    const std::string scheme = urlPart(u.get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https") return false;
    if (!urlPart(u.get(), CURLUPART_USER).empty() || !urlPart(u.get(), CURLUPART_PASSWORD).empty()) return false;
    const std::string port = urlPart(u.get(), CURLUPART_PORT);
    if (!port.empty()) {
        // Five digits at most, all checked before std::stol, so it can neither overflow nor throw.
        if (port.size() > 5) return false;
        for (unsigned char c : port)
            if (!std::isdigit(c)) return false;
        const long p = std::stol(port);
        if (p < 1 || p > 65535) return false;
    }
    return true;
}

} // namespace plat
