// Opening pages in the system browser: checked addresses, no shell.
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/service_backends.h"

// Launches xdg-open as a child process for each accepted address and checks on it later without
// waiting. An open call first collects children that have finished, then validates the address,
// spawns, and stores the process id with its address in children_. Failures after a successful
// start therefore reach the log only at a later open or at destruction. The recording variant
// applies the same check but just keeps the address.
extern char** environ;

namespace plat {

bool isBrowsableUrl(const std::string& url) {
    if (url.size() > 4096) return false;
    // Spaces, control bytes and DEL are refused; bytes above 0x7F pass.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    std::string lower;
    for (std::size_t i = 0; i < url.size() && i < 8; ++i)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    std::size_t rest;
    if (lower.rfind("http://", 0) == 0) rest = 7;
    else if (lower.rfind("https://", 0) == 0) rest = 8;
    else return false;
    // A host must follow: not empty, not a path, query or fragment.
    const std::size_t end = url.find_first_of("/?#", rest);
    std::string authority = url.substr(rest, end == std::string::npos ? std::string::npos : end - rest);
    const auto at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    if (authority.empty() || authority[0] == ':') return false;
    return true;
}

SystemBrowser::~SystemBrowser() { reap(); }

// True means that xdg-open started, not that the page appeared.
bool SystemBrowser::open(const std::string& url) {
    reap();
    if (!isBrowsableUrl(url)) {
        logLine("browser: refused an address that is not http or https");
        return false;
    }
    std::string prog = "xdg-open";
    std::string arg = url;
    // The address is one argv element, so characters such as & or ; are not interpreted by a shell
    // here.
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // posix_spawnp returns the error number itself, hence strerror(rc) rather than errno.
    const int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        logLine("browser: the page " + url + " did not open: xdg-open could not start (" + std::strerror(rc) +
                "; it comes with the package xdg-utils)");
        return false;
    }
    children_.push_back({pid, url});
    return true;
}

void SystemBrowser::reap() {
    std::erase_if(children_, [](const Opener& o) {
        int status = 0;
        // WNOHANG returns 0 for a child still running, which stays listed. A negative result means
        // it can't be waited for, so the entry is dropped without a log line.
        const pid_t r = ::waitpid(o.pid, &status, WNOHANG);
        if (r == o.pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            const std::string how = WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                                      : std::string("was stopped by a signal");
            logLine("browser: the page " + o.url + " did not open: xdg-open " + how);
        }
        return r == o.pid || r < 0;
    });
}

bool RecordingBrowser::open(const std::string& url) {
    if (!isBrowsableUrl(url)) {
        logLine("browser: refused an address that is not http or https");
        return false;
    }
    opened_.push_back(url);
    return true;
}

} // namespace plat
