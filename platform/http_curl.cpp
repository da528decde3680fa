// Web requests through libcurl's multi interface, driven by poll() once a
// frame on the game thread.
#include <curl/curl.h>

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/service_backends.h"

namespace plat {

namespace {

// Runs libcurl's process-wide setup once, however many CurlHttp objects are made; call_once holds
// a second caller back until the first has finished.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Only absolute http and https addresses go out.
bool webScheme(const std::string& url, std::string& why) {
    // Bytes are taken as unsigned, so that UTF-8 bytes of 0x80 and above do not count as negative
    // values below 0x20 and get refused here.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) {
            why = "address holds blanks or control characters";
            return false;
        }
    }
    CURLU* u = curl_url();
    if (!u) {
        why = "out of memory";
        return false;
    }
    bool ok = false;
    // With no flags curl does not guess a missing scheme, so "example.org/a" is refused at this
    // point.
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        why = "not an absolute address";
    } else {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            const std::string s = scheme;
            ok = (s == "http" || s == "https") && host && *host;
            if (!ok) why = "only http and https addresses are fetched";
        } else {
            why = "address without scheme or host";
        }
        // Either pointer may still be null when its lookup failed, which curl_free accepts.
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return ok;
}

// A request sits in running_ while curl works on it, moves to ready_ through finish(), or goes
// straight there through fail(), and leaves when poll() calls its handler. An id is thus in at
// most one of the two maps, and get() and head() never call a handler themselves. No lock guards
// the maps, so calls must stay on one thread.
class CurlHttp final : public Http {
public:
    explicit CurlHttp(HttpLimits limits) : limits_(limits) {
        globalInit();
        multi_ = curl_multi_init();
    }

    // Easy handles are detached and freed before the multi handle, the order libcurl asks for.
    // Handlers of requests not yet delivered are dropped without being called.
    ~CurlHttp() override {
        for (auto& [id, r] : running_) {
            curl_multi_remove_handle(multi_, r->easy);
            curl_easy_cleanup(r->easy);
        }
        running_.clear();
        curl_multi_cleanup(multi_);
    }

    std::uint64_t get(const std::string& url, Done done) override { return start(url, false, std::move(done)); }
    std::uint64_t head(const std::string& url, Done done) override { return start(url, true, std::move(done)); }

    // Finds the request at whichever stage it has reached: running, waiting in ready_, or in the
    // batch that poll() is handing out, where it can only be marked so that poll() skips it.
    void cancel(std::uint64_t request) override {
        auto it = running_.find(request);
        if (it != running_.end()) {
            curl_multi_remove_handle(multi_, it->second->easy);
            curl_easy_cleanup(it->second->easy);
            running_.erase(it);
        }
        ready_.erase(request);
        if (delivering_) batchCancelled_.insert(request);
    }

    void cancelAll() override {
        // The ids are collected first because cancel() erases from both maps, which would
        // invalidate the iterator of a loop over them.
        std::vector<std::uint64_t> ids;
        for (auto& [id, r] : running_) ids.push_back(id);
        for (auto& [id, r] : ready_) ids.push_back(id);
        for (auto id : ids) cancel(id);
        // Entries of the current batch are in neither map, so a flag stops the rest of them. A
        // request started by a handler after this call still runs, since the flag covers only the
        // batch.
        if (delivering_) batchAllCancelled_ = true;
    }

    // Requests already started keep their old limits, which start() copied into the request and
    // its curl handle.
    void setLimits(const HttpLimits& limits) override { limits_ = limits; }

    void poll() override {
        if (!running_.empty()) {
            int still = 0;
            curl_multi_perform(multi_, &still);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                // The handle and result are passed by value because msg is no longer valid once
                // finish() has removed the handle.
                finish(msg->easy_handle, msg->data.result);
            }
        }
        // Results are handed out only now, so a handler that starts or
        // cancels requests never disturbs this loop.
        if (ready_.empty()) return;
        // The swap leaves ready_ empty for what handlers add: a request that fails at once inside
        // a handler waits for the next poll(). Within a batch, delivery goes by rising id, not by
        // which request finished first.
        std::map<std::uint64_t, Ready> batch;
        batch.swap(ready_);
        delivering_ = true;
        for (auto& [id, r] : batch) {
            if (batchAllCancelled_ || cancelledInBatch(id)) continue;
            if (r.done) r.done(r.result);
        }
        delivering_ = false;
        batchAllCancelled_ = false;
        batchCancelled_.clear();
    }

private:
    // curl keeps raw pointers to this object and its errbuf, so it must stay at one heap address
    // and outlive the easy handle. That is why each path frees the handle before the Request.
    struct Request {
        std::uint64_t id;
        CURL* easy;
        bool head;
        std::string body;
        bool overCap = false;
        std::size_t cap;
        Done done;
        char errbuf[CURL_ERROR_SIZE];
    };
    struct Ready {
        HttpResult result;
        Done done;
    };

    static size_t onBody(char* data, size_t size, size_t n, void* user) {
        auto* r = static_cast<Request*>(user);
        const size_t bytes = size * n;
        // A body of exactly cap bytes passes: with a cap of 1000 and 900 bytes held, 100 more are
        // taken, while 101 stop the transfer.
        if (r->body.size() + bytes > r->cap) {
            r->overCap = true;
            return 0; // stops the transfer
        }
        r->body.append(data, bytes);
        return bytes;
    }

    bool cancelledInBatch(std::uint64_t id) const { return batchCancelled_.count(id) != 0; }

    std::uint64_t start(const std::string& url, bool head, Done done) {
        const std::uint64_t id = nextId_++;
        std::string why;
        // The first problem fills why and skips the later steps. The caller gets an id either way
        // and hears of the failure from poll().
        if (!multi_) why = "web requests unavailable";
        if (why.empty()) webScheme(url, why);
        CURL* easy = why.empty() ? curl_easy_init() : nullptr;
        if (why.empty() && !easy) why = "out of memory";
        if (!why.empty()) {
            fail(id, std::move(done), why);
            return id;
        }
        auto r = std::make_unique<Request>();
        r->id = id;
        r->easy = easy;
        r->head = head;
        r->cap = limits_.maxBodyBytes;
        r->done = std::move(done);
        r->errbuf[0] = 0;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // A request cancelled or timed out while its name is still being
        // looked up must not wait for the lookup thread on the game thread.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "kelvoran");
        // The own machine is never reached through a proxy.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r->errbuf);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, r.get());
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        if (head) {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlHttp::onBody);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, r.get());
            // Ends the transfer early when the server declares too large a size; onBody() catches
            // replies that declare none.
            curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes));
        }
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
            curl_easy_cleanup(easy);
            fail(id, std::move(r->done), "request could not start");
            return id;
        }
        running_[id] = std::move(r);
        return id;
    }

    void fail(std::uint64_t id, Done done, const std::string& why) {
        Ready ready;
        ready.result.error = why;
        ready.done = std::move(done);
        ready_[id] = std::move(ready);
    }

    void finish(CURL* easy, CURLcode code) {
        Request* raw = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
        if (!raw) return;
        auto it = running_.find(raw->id);
        if (it == running_.end()) return;
        // Taking ownership here keeps the request, and with it the error buffer, alive after its
        // map entry is erased.
        std::unique_ptr<Request> r = std::move(it->second);
        running_.erase(it);

        HttpResult res;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        res.status = status;
        // Tested before the curl code, because a stop made by onBody() reaches us as a general
        // write error that would hide the real cause.
        if (r->overCap || code == CURLE_FILESIZE_EXCEEDED) {
            res.error = "reply body over " + std::to_string(r->cap) + " bytes";
        } else if (code != CURLE_OK) {
            // start() cleared the first byte, so a zero there means curl left no details and its
            // general text for the code is used.
            res.error = r->errbuf[0] ? r->errbuf : curl_easy_strerror(code);
        } else if (status < 200 || status > 299) {
            // A completed transfer can still be a failure: a 404 gives the error "status 404",
            // keeps 404 in status and hands over no body.
            res.error = "status " + std::to_string(status);
        } else {
            res.ok = true;
            res.body = std::move(r->body);
        }
        if (!res.ok) res.body.clear();
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        Ready ready;
        ready.result = std::move(res);
        ready.done = std::move(r->done);
        ready_[r->id] = std::move(ready);
    }

    HttpLimits limits_;
    CURLM* multi_ = nullptr;
    std::map<std::uint64_t, std::unique_ptr<Request>> running_;
    std::map<std::uint64_t, Ready> ready_;
    std::set<std::uint64_t> batchCancelled_;
    bool delivering_ = false;
    bool batchAllCancelled_ = false;
    std::uint64_t nextId_ = 1;
};

} // namespace

std::unique_ptr<Http> makeCurlHttp(HttpLimits limits) { return std::make_unique<CurlHttp>(limits); }

} // namespace plat
