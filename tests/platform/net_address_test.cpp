// Address checks against the parsers that use the addresses: inet_pton for IP
// literals, curl's URL parser for web addresses.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <curl/curl.h>

#include "platform/net_address.h"
#include "platform/service_backends.h"

namespace {

// The yardstick for the IPv6 checks. inet_pton returns 1 only for a well-formed address, and
// through c_str() it sees the text only up to the first NUL.
bool ptonV6(const std::string& s) {
    in6_addr a;
    return ::inet_pton(AF_INET6, s.c_str(), &a) == 1;
}

// Asks curl's parser for its verdict without starting a transfer. With flags 0 curl does not guess
// a missing scheme. The result is kept before the handle is freed, so the cleanup runs for refused
// addresses as well.
bool curlTakes(const std::string& url) {
    CURLU* u = curl_url();
    const bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    curl_url_cleanup(u);
    return ok;
}

TEST(NetAddress, Ipv6LiteralsAreWhatInetPtonReads) {
    // clang-format off
    const char* cases[] = {
        "::", "::1", "1::", "fe80::1:2", "1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7::", "::2:3:4:5:6:7:8",
        "::ffff:192.0.2.1", "64:ff9b::10.0.0.1", "FE80::ABCD", "0:0:0:0:0:0:0:0",
        // malformed
        "::f:", ":8::", ":::", "1:2:3:4:5:6:7:8:9", "1::2::3", "12345::", "::g", "1:2:3:4:5:6:7",
        "::1.2.3", "::256.1.1.1", "fe80::1%eth0", ":", "", " ::1", "::1 ",
    };
    // clang-format on
    for (const std::string s : cases) {
        SCOPED_TRACE(s);
        EXPECT_EQ(plat::isIpLiteral(s), ptonV6(s));
        // The bracketed form used in web addresses must get the same answer as the bare one. The
        // empty case becomes "[]" here and has to fail too.
        EXPECT_EQ(plat::isIpLiteral("[" + s + "]"), ptonV6(s));
        // Each malformed case holds a colon or is empty, so the host name rule must not let
        // through what the literal rule refused.
        EXPECT_EQ(plat::isHostAddress(s), ptonV6(s));
    }
    // Brackets must come as a pair, and they belong to IPv6 only: a dotted IPv4 address inside
    // them is no literal.
    EXPECT_FALSE(plat::isIpLiteral("[::1"));
    EXPECT_FALSE(plat::isIpLiteral("[1.2.3.4]"));
}

TEST(NetAddress, HostNamesAreNeverReadAsNumbers) {
    const std::pair<const char*, bool> cases[] = {
        {"chat.example.com", true}, {"localhost", true}, {"a-b.c0", true},  {"x", true},         {"192.168.1.20", true},
        {"1.2.3", false},           {"127.1", false},    {"0x7f.1", false}, {"0x7f", false},     {"017.0.0.1", false},
        {"host.123", false},        {"a..b", false},     {"-a.com", false}, {"a-.com", false},   {"a_b.com", false},
        {"a.com.", true},           {"a.com..", false},  {".", false},      {"1.2.3.4.", false}, {"host name", false},
        {"host:20807", false},      {"", false},
    };
    for (const auto& [s, ok] : cases) EXPECT_EQ(plat::isHostAddress(s), ok) << s;
    // DNS limits a label to 63 characters, so these two lines sit on either side of the limit.
    EXPECT_TRUE(plat::isHostName(std::string(63, 'a') + ".com"));
    EXPECT_FALSE(plat::isHostName(std::string(64, 'a') + ".com"));
}

// The C parsers stop at a NUL: the text after it must not be ignored.
TEST(NetAddress, ANulOrAByteNoHostHoldsIsRefusedBeforeParsing) {
    using namespace std::string_literals;
    const std::string cases[] = {
        "10.0.0.0\0junk"s,
        "10.0.0.0\0"s,
        "::1\0"s,
        "[::1]\0x"s,
        "[::1\0]"s,
        "chat.example.com\0evil"s,
        "\0"s,
        "10.0.0.1\n",
        "10.0.0.1 ",
        "\t10.0.0.1",
        "10.0.0.1/8",
        "chat.example.com/",
        "ch\xC3\xA4t.com",
        "a\x80.com",
        "10.0.0.1%",
        "host\r",
    };
    for (const std::string& s : cases) {
        SCOPED_TRACE(testing::PrintToString(s));
        EXPECT_FALSE(plat::isIpLiteral(s));
        EXPECT_FALSE(plat::isHostName(s));
        EXPECT_FALSE(plat::isHostAddress(s));
        if (s.find('/') == std::string::npos) { // a slash ends a web address's host
            EXPECT_FALSE(plat::isWebAddress("http://" + s + "/"));
        }
    }
    // The chat socket makes the same check: no connection is tried.
    auto net = plat::makePosixNetwork();
    auto sock = net->createSocket();
    std::vector<std::string> seen;
    // The handlers are set before connect(), so a report is recorded whether it comes from inside
    // that call or from poll().
    sock->onConnect = [&] { seen.emplace_back("connect"); };
    sock->onIoError = [&](const std::string&) { seen.emplace_back("ioerror"); };
    sock->onSecurityError = [&](const std::string&) { seen.emplace_back("security"); };
    sock->connect("127.0.0.1\0junk"s, 9);
    net->poll();
    // Comparing the whole list also proves that there was exactly one report, with no connect or
    // I/O error beside it.
    EXPECT_EQ(seen, std::vector<std::string>{"security"});
}

TEST(NetAddress, WebAddressesAreWhatCurlTakes) {
    // Ports run from 1 to 65535. The rules are narrower than those of RecordingBrowser::open,
    // which accepts an upper-case scheme and a user name before the host.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/update?x=1", true},
        {"http://10.0.0.2:8080/", true},
        {"http://[::1]:80/a", true},
        {"http://[1:2:3:4:5:6:7::]/", true},
        {"https://[::ffff:192.0.2.1]/", true},
        {"https://example.com", true},
        {"https://example.com:65535/#top", true},
        {"http://[::d:]", false},
        {"http://[:8::]/", false},
        {"http://[::1/", false},
        {"http://[fe80::1%25eth0]/", false},
        {"http://[::1]x/", false},
        {"http://1.2.3/", false},
        {"http://0x7f.1/", false},
        {"https://host:0/", false},
        {"https://host:99999/", false},
        {"https://host:/", true}, // an empty port is no port
        {"https://user@host/", false},
        {"https://user:pw@host/", false},
        {"https://", false},
        {"ftp://x.org/", false},
        {"HTTPS://example.com/", false},
        {"javascript:alert(1)", false},
        {"https://a b.com/", false},
        {"https://x.com/\"; rm -rf /", false},
        {"https://x.com/a\nb", false},
        {"https://ex\xC3\xA4mple.com/", false},
    };
    for (const auto& [url, ok] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(plat::isWebAddress(url), ok);
        // Whatever passes, curl takes.
        if (plat::isWebAddress(url)) {
            // The check goes one way only: curl may take addresses that isWebAddress refuses, such
            // as one with a user name.
            EXPECT_TRUE(curlTakes(url));
        }
    }
}

} // namespace
