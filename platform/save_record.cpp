// The save record: one in-memory record per name, stored as a JSON file that
// is replaced atomically on flush.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/services.h"
#include "platform/value_json.h"

namespace plat {

namespace {
// Shared result for absent keys; it lives as long as the program, so get() can return a reference
// to it.
const Value kMissing;
// Limit of 33,554,432 bytes; a record of exactly this size is still read.
constexpr off_t kMaxRecordBytes = 32 * 1024 * 1024;

// Reads the global errno, so it has to run before another system call can overwrite the cause of
// the failure.
std::string errnoText() { return std::strerror(errno); }

// Creates each missing parent in turn: for "/a/b" the prefixes are "", "/a" and "/a/b", and the
// empty one is skipped. False for an empty path.
bool mkdirs(const std::string& dir) {
    if (dir.empty()) return false;
    std::string cur;
    std::size_t i = 0;
    while (i <= dir.size()) {
        const std::size_t slash = dir.find('/', i);
        const std::size_t end = slash == std::string::npos ? dir.size() : slash;
        cur = dir.substr(0, end);
        if (!cur.empty()) {
            // An existing entry is accepted here whatever its type; the stat at the end rejects a
            // path that leads to a plain file. New folders are open to their owner only.
            if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
        if (slash == std::string::npos) break;
        i = slash + 1;
    }
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Follows the last slash: "saves/a.json" gives "saves", "a.json" gives "." and "/a.json" gives
// "/". The result is never empty for these cases, so mkdirs() can take it directly.
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A write may accept only part of the data, so the loop continues from the count done so far. An
// interrupted call is repeated and does not count as a failure.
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

// Missing is kept apart from Failed because an absent file is a normal first start, while a failed
// read leaves a file that must not be overwritten.
enum class ReadResult { Ok, Missing, Failed };

// Fills why only when the result is Failed. out may hold partial data then, so use it only after
// Ok.
ReadResult readFile(const std::string& path, std::string& out, std::string& why) {
    // Non-blocking, so a FIFO or a device at the path cannot stall the start;
    // the type check below refuses them.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    // Refuses an oversized file before any of it is loaded into memory.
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
        // Checked again while reading, since the file can grow after fstat reported its size.
        if (static_cast<off_t>(out.size()) > kMaxRecordBytes) {
            why = "file too large";
            ::close(fd);
            return ReadResult::Failed;
        }
    }
    ::close(fd);
    return ReadResult::Ok;
}

// Uses lstat so that a dangling symlink also counts as a taken name.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A flush's temporary file is the record's path plus this and six random
// characters (mkstemp), so writers never share one.
constexpr const char* kTempMark = ".tmp-";
// Must stay equal to the number of X characters mkostemp replaces; flush() builds its template
// from it and isFlushTemp() measures names with it.
constexpr std::size_t kTempRandom = 6;

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A temporary file of some record's flush: "<name>.json.tmp-XXXXXX", or the
// single "<name>.json.tmp" that earlier versions wrote.
bool isFlushTemp(const std::string& file) {
    if (endsWith(file, ".json.tmp")) return true;
    const std::size_t mark = file.rfind(kTempMark);
    // The mark must be followed by exactly six characters. For "a.json.tmp-Ab12Cd" the mark is at
    // 6, and 6 + 5 + 6 equals the length 17; the part before it, "a.json", must then end in
    // ".json".
    return mark != std::string::npos && mark + std::strlen(kTempMark) + kTempRandom == file.size() &&
           endsWith(file.substr(0, mark), ".json");
}

// The first usable variable wins, and one set to an empty text counts as unset. The XDG path is
// taken only when absolute; the last fallback depends on the working directory.
std::string defaultFolder() {
    if (const char* d = std::getenv("KELVORAN_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return std::string(x) + "/kelvoran";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/kelvoran";
    return "./kelvoran-data";
}
} // namespace

// ---- SaveRecord ----

SaveRecord::SaveRecord(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}

// Returns a reference into the record, not a copy, so do not hold it across a change to that key,
// clear() or a reload.
const Value& SaveRecord::get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? kMissing : it->second;
}

bool SaveRecord::has(const std::string& key) const { return values_.count(key) != 0; }

void SaveRecord::set(const std::string& key, Value v) {
    // Setting the undefined value clears the key.
    if (v.isMissing()) values_.erase(key);
    else values_[key] = std::move(v);
}

void SaveRecord::remove(const std::string& key) { values_.erase(key); }

// Empties memory only; the file keeps its old contents until the next flush().
void SaveRecord::clear() { values_.clear(); }

// Drops unflushed changes and the state of earlier failures, then reads the file afresh. Whatever
// goes wrong, the record ends up usable but empty.
void SaveRecord::loadFromDisk() {
    values_.clear();
    setAside_.clear();
    unreadable_.clear();
    asideFailureLogged_ = false;
    // Temporary files are left alone here: they may be another writer's
    // flush in progress. The folder's lock holder removes stale ones.

    std::string text, why;
    switch (readFile(path_, text, why)) {
    case ReadResult::Missing: return;
    case ReadResult::Ok: {
        // Repairs the text in place before parsing, so a few damaged bytes in a string need not
        // cost the whole record.
        const std::size_t bad = replaceInvalidUtf8(text);
        if (auto rec = recordFromJson(text, &why)) {
            if (bad)
                logLine("save record \"" + name_ + "\": " + std::to_string(bad) +
                        " invalid UTF-8 sequences in its texts replaced");
            values_ = std::move(*rec);
            return;
        }
        break;
    }
    case ReadResult::Failed: break;
    }
    // Unreadable: keep the file aside for inspection and start from defaults.
    unreadable_ = why;
    // When the move fails, unreadable_ stays set; flush() sees that and tries the move again
    // before it writes anything.
    if (!keepAside()) logLine("save record \"" + name_ + "\": starting from defaults; nothing is saved until it is");
}

// Moves the unreadable file at path_ to the first free name.corrupt-<n>.json.
// True once nothing unread is left at path_ (kept aside, or gone).
bool SaveRecord::keepAside() {
    std::string stem = path_;
    // Drops the five characters of ".json", so "saves/a.json" is set aside as
    // "saves/a.corrupt-1.json".
    if (endsWith(stem, ".json")) stem.resize(stem.size() - 5);
    std::string kept;
    for (int n = 1; n < 10000 && kept.empty(); ++n) {
        std::string aside = stem + ".corrupt-" + std::to_string(n) + ".json";
        // rename would silently replace an existing file, so names already taken by earlier copies
        // are skipped.
        if (exists(aside)) continue;
        if (::rename(path_.c_str(), aside.c_str()) == 0) {
            setAside_ = aside;
            logLine("save record \"" + name_ + "\" unreadable (" + unreadable_ + "); kept as " + aside +
                    ", starting from defaults");
            unreadable_.clear();
            return true;
        }
        if (errno == ENOENT && !exists(path_)) { // removed meanwhile: nothing left to keep
            unreadable_.clear();
            return true;
        }
        // Each flush() may retry the move, so the failure is logged once per load and not at every
        // attempt.
        if (!asideFailureLogged_)
            logLine("save record \"" + name_ + "\" unreadable (" + unreadable_ + ") and could not be moved aside (" +
                    errnoText() + ")");
        asideFailureLogged_ = true;
        return false;
    }
    if (!asideFailureLogged_)
        logLine("save record \"" + name_ + "\" unreadable (" + unreadable_ + ") and no free name to keep it aside");
    asideFailureLogged_ = true;
    return false;
}

// Writes the values now in memory to a new file and leaves the one at path_ untouched, unlike
// keepAside(). Returns the new path, or an empty string on failure.
std::string SaveRecord::keepCopyAside(const std::string& why) {
    const std::string folder = folderOf(path_);
    if (!mkdirs(folder)) {
        logLine("save record \"" + name_ + "\": cannot keep a copy aside (" + errnoText() + ")");
        return {};
    }
    std::string stem = path_;
    if (endsWith(stem, ".json")) stem.resize(stem.size() - 5);
    const std::string text = recordToJson(values_);
    std::string kept;
    for (int n = 1; n < 10000 && kept.empty(); ++n) {
        std::string aside = stem + ".corrupt-" + std::to_string(n) + ".json";
        // O_EXCL makes the check and the creation one step, so two writers cannot claim the same
        // number.
        const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        const bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
        // close comes first in the condition so that the descriptor is released even when the
        // write failed. An incomplete copy is then deleted.
        if (::close(fd) != 0 || !ok) {
            ::unlink(aside.c_str());
            break;
        }
        kept = std::move(aside);
    }
    if (kept.empty()) {
        logLine("save record \"" + name_ + "\": " + why + "; no copy could be kept aside (" + errnoText() + ")");
        return {};
    }
    logLine("save record \"" + name_ + "\": " + why + "; a copy is kept as " + kept);
    return kept;
}

// Writes a temporary file, syncs it, renames it over the record and syncs the folder. Until the
// rename, any failure leaves the previous record in place.
bool SaveRecord::flush() {
    // Never write over a file that was not read and is not kept aside yet.
    if (!unreadable_.empty() && !keepAside()) return false;
    const std::string folder = folderOf(path_);
    if (!mkdirs(folder)) {
        logLine("save record \"" + name_ + "\": cannot create folder " + folder + " (" + errnoText() + ")");
        return false;
    }
    const std::string text = recordToJson(values_);
    // onFlush gets the same text twice: with false before the file is touched, with true once it
    // is durable. After a failure in between, the second call does not come.
    if (onFlush) onFlush(text, false);
    // The temporary file sits beside the record because rename is atomic only within one
    // filesystem. mkostemp overwrites the X characters in tmp, so later lines use the real name.
    std::string tmp = path_ + kTempMark + std::string(kTempRandom, 'X');
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        logLine("save record \"" + name_ + "\": cannot write " + tmp + " (" + errnoText() + ")");
        return false;
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the record's
    // name on an incomplete file.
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
    // The new record is already in place here; false means only that it may not survive a crash.
    if (dfd < 0 || ::fsync(dfd) != 0) {
        logLine("save record \"" + name_ + "\": cannot sync folder " + folder + " (" + errnoText() + ")");
        if (dfd >= 0) ::close(dfd);
        return false;
    }
    ::close(dfd);
    if (onFlush) onFlush(text, true);
    return true;
}

// ---- SaveStore ----

SaveStore::SaveStore(std::string folder) : folder_(folderFor(std::move(folder))) {}

// SaveStore and FolderLock both pass their folder through here, so the same argument leads both to
// the same path. "/data//" becomes "/data", while "/" stays.
std::string SaveStore::folderFor(std::string folder) {
    if (folder.empty()) folder = defaultFolder();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string SaveStore::fileNameFor(const std::string& name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        // Other bytes become % and two hex digits, so "a b" gives "a%20b.json". Slashes and dots
        // are escaped too, which keeps every name inside the folder. The unsigned type keeps the
        // hex index within 0 to 15.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // A lone % cannot come from any other name, since an escape always adds two digits.
    if (out.empty()) out = "%";
    return out + ".json";
}

// Callers asking for the same name share one record, and the disk is read only the first time, so
// they see each other's unflushed changes.
std::shared_ptr<SaveRecord> SaveStore::open(const std::string& name) {
    auto it = open_.find(name);
    if (it != open_.end()) return it->second;
    auto rec = std::make_shared<SaveRecord>(name, folder_ + "/" + fileNameFor(name));
    rec->loadFromDisk();
    open_[name] = rec;
    return rec;
}

// Records still held elsewhere stay alive, but the next open() reads the disk into a separate
// object.
void SaveStore::forget() { open_.clear(); }

// ---- FolderLock ----

FolderLock::FolderLock(const std::string& folder) : folder_(SaveStore::folderFor(folder)) {
    if (!mkdirs(folder_)) {
        logLine("data folder " + folder_ + " cannot be created (" + errnoText() + "); not locked");
        return;
    }
    fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        logLine("data folder " + folder_ + " cannot be opened (" + errnoText() + "); not locked");
        return;
    }
    int rc;
    // LOCK_NB makes a held lock return at once with EWOULDBLOCK, reported as Busy, so the start
    // does not wait.
    do rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (errno == EWOULDBLOCK) {
            state_ = State::Busy;
        } else {
            logLine("data folder " + folder_ + " cannot be locked (" + errnoText() + ")");
        }
        ::close(fd_);
        fd_ = -1;
        return;
    }
    state_ = State::Held;
    // Nobody else writes here now: every flush temporary is left from a run
    // that died before its rename, and the record beside it is intact.
    const int scan = ::dup(fd_);
    // The scan uses a duplicate because closedir closes the descriptor it was given. The flock
    // stays held as long as fd_ is open.
    DIR* dir = scan >= 0 ? ::fdopendir(scan) : nullptr;
    if (!dir) {
        if (scan >= 0) ::close(scan);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string file = e->d_name;
        struct stat st;
        // Symlinks and folders with a matching name are left alone; only regular files are
        // removed.
        if (isFlushTemp(file) && ::fstatat(fd_, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(fd_, file.c_str(), 0);
    }
    ::closedir(dir);
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_); // releases the lock
}

} // namespace plat
