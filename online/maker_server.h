#pragma once
// Requests to the maker's web server: paths per build and checks of what each
// reply must hold. A reply that is not of its expected form is a failure.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/services.h"
#include "registry/registry.h"

namespace kvr {

// ---- Paths ----
std::string countPath(BuildVariant build);                // "/kvr/count/apk/" ...
std::string versionPath(const std::string& buildversion); // "/kvr/ver/u0129.txt"
std::string updateAddressPath(BuildVariant build);        // "/kvr/ver/new.txt" or "/kvr/ver/web.txt"
std::string adKeysPath(BuildVariant build);               // "" in the web build
std::string chatServerPath();                             // "/kvr/ver/sever.txt"
std::string giftPath(const std::string& code);            // "" unless eight digits
std::string storePagePath();                              // "/kvr/updata/google.html"
std::string downloadPagePath(const std::string& buildversion);
// "r129" in the iOS build, "u0129" in the others.
std::string buildVersionFor(BuildVariant build);

// ---- Reply checks ----
std::string trimmed(const std::string& s);
// Field 0 of a comma-separated text: the notice type "0", "1" or "2".
std::optional<std::string> parseVersionType(const std::string& body);
struct AdKeys {
    std::string appId;           // first network's application id
    std::string interstitialKey; // its interstitial key
    std::string secondId;        // the second network's id (iOS: the only one)
};
// Android: exactly three non-empty comma-separated fields.
std::optional<AdKeys> parseAndroidAdKeys(const std::string& body);
// iOS: the whole (trimmed, non-empty) body.
std::optional<AdKeys> parseIosAdKey(const std::string& body);
// The trimmed body when it is an address that the web requests take
// (plat::isWebAddress: absolute http or https, checked by curl's parser).
std::optional<std::string> parseWebAddress(const std::string& body);
bool isWebAddress(const std::string& s);
// The trimmed body when the socket takes it as a host (plat::isHostAddress:
// a host name, or an IPv4 or IPv6 literal as inet_pton reads it, IPv6
// optionally bracketed).
std::optional<std::string> parseHostAddress(const std::string& body);
bool isHostAddress(const std::string& s);

// ---- The requests ----
// Owns its requests: cancelled when it goes, so no reply reaches a dead owner.
class MakerServer {
public:
    MakerServer(plat::Http& http, std::string baseUrl, BuildVariant build);
    ~MakerServer();
    MakerServer(const MakerServer&) = delete;
    MakerServer& operator=(const MakerServer&) = delete;

    const std::string& baseUrl() const { return base_; }
    std::string url(const std::string& path) const;

    // Start counter: the reply and any failure are ignored.
    void sendStartCount();
    // Version-notice type as received (text of a number); nothing on failure.
    void queryVersion(const std::string& buildversion, std::function<void(const std::string&)> done);
    // The update page's address; nothing on failure.
    void fetchUpdateAddress(std::function<void(const std::string&)> done);
    // Ad keys of the build; nullopt on failure (and always in the web build).
    void fetchAdKeys(std::function<void(std::optional<AdKeys>)> done);
    // The chat server's host; nothing on failure.
    void fetchChatServer(std::function<void(const std::string&)> done);
    // Gift code: accepted only for the exact reply "G"; a bad code is refused at once.
    void sendGiftCode(const std::string& code, std::function<void(bool accepted)> done);

    void cancelAll();
    std::size_t outstanding() const { return pending_.size(); }

private:
    std::uint64_t get(const std::string& path, std::function<void(const plat::HttpResult&)> done);
    plat::Http& http_;
    std::string base_;
    BuildVariant build_;
    std::set<std::uint64_t> pending_;
    std::shared_ptr<bool> alive_;
};

} // namespace kvr
