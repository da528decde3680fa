// The save record: one in-memory record per name, stored as a JSON file that
// is replaced atomically on flush.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/services.h"
#include "platform/value_json.h"

namespace plat {

namespace {
const Value kMissing;
constexpr off_t kMaxRecordBytes = 32 * 1024 * 1024;

std::string errnoText() { return std::strerror(errno); }

bool mkdirs(const std::string& dir) {
    if (dir.empty()) return false;
    std::string cur;
    std::size_t i = 0;
    while (i <= dir.size()) {
        const std::size_t slash = dir.find('/', i);
        const std::size_t end = slash == std::string::npos ? dir.size() : slash;
        cur = dir.substr(0, end);
        if (!cur.empty()) {
            if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
        if (slash == std::string::npos) break;
        i = slash + 1;
    }
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult readFile(const std::string& path, std::string& out, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        why = errnoText();
        return ReadResult::Failed;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        ::close(fd);
        return ReadResult::Failed;
    }
    if (st.st_size > kMaxRecordBytes) {
        why = "file too large";
        ::close(fd);
        return ReadResult::Failed;
    }
    out.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = errnoText();
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        if (static_cast<off_t>(out.size()) > kMaxRecordBytes) {
            why = "file too large";
            ::close(fd);
            return ReadResult::Failed;
        }
    }
    ::close(fd);
    return ReadResult::Ok;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string defaultFolder() {
    if (const char* d = std::getenv("KELVORAN_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return std::string(x) + "/kelvoran";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/kelvoran";
    return "./kelvoran-data";
}
} // namespace

// ---- SaveRecord ----

SaveRecord::SaveRecord(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}

const Value& SaveRecord::get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? kMissing : it->second;
}

bool SaveRecord::has(const std::string& key) const { return values_.count(key) != 0; }

void SaveRecord::set(const std::string& key, Value v) {
    // Setting the undefined value clears the key.
    if (v.isMissing())
        values_.erase(key);
    else
        values_[key] = std::move(v);
}

void SaveRecord::remove(const std::string& key) { values_.erase(key); }

void SaveRecord::clear() { values_.clear(); }

void SaveRecord::loadFromDisk() {
    values_.clear();
    setAside_.clear();
    // A temporary file left by a flush that never reached its rename is
    // incomplete by definition; the record file itself is intact.
    ::unlink((path_ + ".tmp").c_str());

    std::string text, why;
    switch (readFile(path_, text, why)) {
    case ReadResult::Missing:
        return;
    case ReadResult::Ok:
        if (auto rec = recordFromJson(text, &why)) {
            values_ = std::move(*rec);
            return;
        }
        break;
    case ReadResult::Failed:
        break;
    }

    // Unreadable: keep the file aside for inspection and start from defaults.
    std::string stem = path_;
    if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, ".json") == 0) stem.resize(stem.size() - 5);
    for (int n = 1; n < 10000; ++n) {
        const std::string aside = stem + ".corrupt-" + std::to_string(n) + ".json";
        if (exists(aside)) continue;
        if (::rename(path_.c_str(), aside.c_str()) == 0) {
            setAside_ = aside;
            logLine("save record \"" + name_ + "\" unreadable (" + why + "); kept as " + aside +
                    ", starting from defaults");
        } else {
            logLine("save record \"" + name_ + "\" unreadable (" + why + ") and could not be moved aside (" +
                    errnoText() + "); starting from defaults");
        }
        return;
    }
    logLine("save record \"" + name_ + "\" unreadable (" + why + "); starting from defaults");
}

bool SaveRecord::flush() {
    const std::string folder = folderOf(path_);
    if (!mkdirs(folder)) {
        logLine("save record \"" + name_ + "\": cannot create folder " + folder + " (" + errnoText() + ")");
        return false;
    }
    const std::string text = recordToJson(values_);
    const std::string tmp = path_ + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        logLine("save record \"" + name_ + "\": cannot write " + tmp + " (" + errnoText() + ")");
        return false;
    }
    if (!writeAll(fd, text) || ::fsync(fd) != 0) {
        logLine("save record \"" + name_ + "\": write failed (" + errnoText() + ")");
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        logLine("save record \"" + name_ + "\": write failed (" + errnoText() + ")");
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        logLine("save record \"" + name_ + "\": cannot replace " + path_ + " (" + errnoText() + ")");
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename is durable once the folder itself is synced.
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0 || ::fsync(dfd) != 0) {
        logLine("save record \"" + name_ + "\": cannot sync folder " + folder + " (" + errnoText() + ")");
        if (dfd >= 0) ::close(dfd);
        return false;
    }
    ::close(dfd);
    return true;
}

// ---- SaveStore ----

SaveStore::SaveStore(std::string folder) : folder_(folder.empty() ? defaultFolder() : std::move(folder)) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

std::string SaveStore::fileNameFor(const std::string& name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (out.empty()) out = "%";
    return out + ".json";
}

std::shared_ptr<SaveRecord> SaveStore::open(const std::string& name) {
    auto it = open_.find(name);
    if (it != open_.end()) return it->second;
    auto rec = std::make_shared<SaveRecord>(name, folder_ + "/" + fileNameFor(name));
    rec->loadFromDisk();
    open_[name] = rec;
    return rec;
}

void SaveStore::forget() { open_.clear(); }

} // namespace plat
