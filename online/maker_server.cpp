/*
 * Builds the request path for the running build, sends it through plat::Http and checks the reply
 * text before a value is handed on. The public requests all go through get(), which joins base_
 * and the path, tracks the id in pending_ and drops replies once the object is gone. Failure is
 * told in two ways: queryVersion, fetchUpdateAddress and fetchChatServer stay silent, while
 * fetchAdKeys and sendGiftCode answer with nullopt or false.
 */
#include "online/maker_server.h"

#include "platform/net_address.h"
#include "registry/save_keys.h"

#include <cctype>
#include <vector>

namespace kvr {

std::string countPath(BuildVariant build) { return std::string("/kvr/count/") + buildWord(build) + "/"; }

std::string versionPath(const std::string& buildversion) { return "/kvr/ver/" + buildversion + ".txt"; }

std::string updateAddressPath(BuildVariant build) {
    return build == BuildVariant::Web ? "/kvr/ver/web.txt" : "/kvr/ver/new.txt";
}

std::string adKeysPath(BuildVariant build) {
    switch (build) {
    case BuildVariant::Android: return "/kvr/updata/andmob.txt";
    case BuildVariant::IOS: return "/kvr/updata/mobios.txt";
    default: return "";
    }
}

std::string chatServerPath() { return "/kvr/ver/sever.txt"; }

std::string giftPath(const std::string& code) {
    if (code.size() != 8) return "";
    // As unsigned char, bytes from 0x80 up do not reach std::isdigit as negative values, which
    // would be undefined. Digits also need no escaping in the query string.
    for (unsigned char c : code)
        if (!std::isdigit(c)) return "";
    return "/kvr/gift/gift.asp?id=" + code;
}

std::string storePagePath() { return "/kvr/updata/google.html"; }

std::string downloadPagePath(const std::string& buildversion) { return "/kvr/kvrdn/index.html?ver=" + buildversion; }

std::string buildVersionFor(BuildVariant build) { return build == BuildVariant::IOS ? "r129" : "u0129"; }

// ---- Reply checks ----

std::string trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

namespace {

// Keeps empty fields, so there is one field more than there are commas: "a,,b" gives "a", "" and
// "b", and an empty text gives one empty field. Callers may therefore read element 0 unchecked.
std::vector<std::string> splitCommas(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ',') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

bool printableToken(const std::string& s) {
    if (s.empty() || s.size() > 512) return false;
    for (unsigned char c : s)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

} // namespace

bool isHostAddress(const std::string& s) { return plat::isHostAddress(s); }

std::optional<std::string> parseHostAddress(const std::string& body) {
    const std::string s = trimmed(body);
    if (!isHostAddress(s)) return std::nullopt;
    return s;
}

bool isWebAddress(const std::string& s) { return plat::isWebAddress(s); }

std::optional<std::string> parseWebAddress(const std::string& body) {
    const std::string s = trimmed(body);
    if (!isWebAddress(s)) return std::nullopt;
    return s;
}

std::optional<std::string> parseVersionType(const std::string& body) {
    // The field is trimmed after the split, so " 1 ,text" gives "1". The comparison is on text:
    // "01" is refused.
    const std::string f = trimmed(splitCommas(body)[0]);
    if (f != "0" && f != "1" && f != "2") return std::nullopt;
    return f;
}

std::optional<AdKeys> parseAndroidAdKeys(const std::string& body) {
    const auto fields = splitCommas(trimmed(body));
    if (fields.size() != 3) return std::nullopt;
    // Fields are trimmed one by one, so "a, b ,c" gives "a", "b" and "c". A blank field becomes
    // empty, and printableToken then refuses the whole reply.
    AdKeys k{trimmed(fields[0]), trimmed(fields[1]), trimmed(fields[2])};
    if (!printableToken(k.appId) || !printableToken(k.interstitialKey) || !printableToken(k.secondId))
        return std::nullopt;
    return k;
}

std::optional<AdKeys> parseIosAdKey(const std::string& body) {
    const std::string s = trimmed(body);
    if (!printableToken(s)) return std::nullopt;
    AdKeys k;
    k.secondId = s;
    return k;
}

// ---- Requests ----

MakerServer::MakerServer(plat::Http& http, std::string baseUrl, BuildVariant build)
    : http_(http), base_(std::move(baseUrl)), build_(build), alive_(std::make_shared<bool>(true)) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

MakerServer::~MakerServer() {
    *alive_ = false;
    // The flag is cleared before this, so a callback that runs during the cancelling returns
    // before it touches pending_.
    cancelAll();
}

// The constructor took the trailing slashes off base_ and the paths above begin with one, so a
// single slash stands at the join.
std::string MakerServer::url(const std::string& path) const { return base_ + path; }

// Returns the request's id, or 0 without ever calling done when base_ is empty. A caller that
// promises an answer must test base_ first.
std::uint64_t MakerServer::get(const std::string& path, std::function<void(const plat::HttpResult&)> done) {
    if (base_.empty()) return 0; // no server configured: nothing is sent
    auto finished = std::make_shared<bool>(false);
    // The callback needs the id that http_.get has yet to return, so both sides share this box; it
    // holds 0 until the call is back.
    auto idBox = std::make_shared<std::uint64_t>(0);
    std::weak_ptr<bool> alive = alive_;
    const std::uint64_t id =
        http_.get(url(path), [this, alive, finished, idBox, done = std::move(done)](const plat::HttpResult& r) {
            auto a = alive.lock();
            if (!a || !*a) return;
            *finished = true;
            if (*idBox) pending_.erase(*idBox);
            if (done) done(r);
        });
    *idBox = id;
    // A reply delivered inside http_.get has already set finished. Inserting its id now would
    // leave an entry that no later reply removes, and outstanding() would go on counting it.
    if (!*finished && id) pending_.insert(id);
    return id;
}

void MakerServer::cancelAll() {
    // Works on a copy, because a callback run by cancel() would erase from pending_ while the loop
    // walks it.
    auto ids = pending_;
    pending_.clear();
    for (auto id : ids) http_.cancel(id);
}

void MakerServer::sendStartCount() {
    get(countPath(build_), [](const plat::HttpResult&) {});
}

void MakerServer::queryVersion(const std::string& buildversion, std::function<void(const std::string&)> done) {
    get(versionPath(buildversion), [done = std::move(done)](const plat::HttpResult& r) {
        if (!r.ok) return;
        if (auto type = parseVersionType(r.body)) {
            if (done) done(*type);
        } else {
            plat::logLine("version notice: reply not of the expected form");
        }
    });
}

void MakerServer::fetchUpdateAddress(std::function<void(const std::string&)> done) {
    get(updateAddressPath(build_), [done = std::move(done)](const plat::HttpResult& r) {
        if (!r.ok) return;
        if (auto a = parseWebAddress(r.body)) {
            if (done) done(*a);
        } else {
            plat::logLine("update address: not an http(s) address, ignored");
        }
    });
}

void MakerServer::fetchAdKeys(std::function<void(std::optional<AdKeys>)> done) {
    const std::string path = adKeysPath(build_);
    // get() would drop done silently when base_ is empty, so the answer is given here, before this
    // method returns.
    if (path.empty() || base_.empty()) {
        if (done) done(std::nullopt);
        return;
    }
    const BuildVariant build = build_;
    get(path, [done = std::move(done), build](const plat::HttpResult& r) {
        std::optional<AdKeys> keys;
        if (r.ok) keys = build == BuildVariant::Android ? parseAndroidAdKeys(r.body) : parseIosAdKey(r.body);
        if (done) done(keys);
    });
}

void MakerServer::fetchChatServer(std::function<void(const std::string&)> done) {
    get(chatServerPath(), [done = std::move(done)](const plat::HttpResult& r) {
        if (!r.ok) return;
        if (auto h = parseHostAddress(r.body)) {
            if (done) done(*h);
        } else {
            plat::logLine("chat server: not a host name or address, ignored");
        }
    });
}

void MakerServer::sendGiftCode(const std::string& code, std::function<void(bool)> done) {
    const std::string path = giftPath(code);
    if (path.empty() || base_.empty()) {
        if (done) done(false);
        return;
    }
    get(path, [done = std::move(done)](const plat::HttpResult& r) {
        // The body is compared untrimmed: "G" followed by a line break counts as refused.
        if (done) done(r.ok && r.body == "G");
    });
}

} // namespace kvr
