/*
 * Gives file operations on paths written with backslashes or forward slashes: NativePath roots a
 * leading separator at COCKPIT_ROOT, and a name that is missing in its exact case is looked up
 * without regard to case through ResolvePath. Existence checks, reads and deletes try the path as
 * written first and fall back to the resolved name only when the first attempt fails with ENOENT.
 * Every write goes through WriteAndClose, which flushes the data to the disk before closing.
 * SafeReplaceFile writes a fresh temporary beside the target, renames it over the target and then
 * flushes the folder, so the target holds either the whole old content or the whole new content.
 * WildcardMatch and ListDirectory select names with "*" and "?" patterns.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace plat {

// Falls back to "/" when COCKPIT_ROOT is unset or empty.
std::string DriveRoot() {
    const char* root = std::getenv("COCKPIT_ROOT");
    if (root == nullptr || root[0] == '\0') return "/";
    return root;
}

// For example, with COCKPIT_ROOT set to "/srv/c", "\\data\\a.txt" becomes "/srv/c/data/a.txt".
// Repeated leading separators merge into one. A relative "a\\b" becomes "a/b" and is not rooted.
std::string NativePath(std::string_view path) {
    std::string out;
    out.reserve(path.size() + 16);
    size_t start = 0;
    if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
        out = DriveRoot();
        if (!out.empty() && out.back() != '/') out.push_back('/');
        while (start < path.size() && (path[start] == '\\' || path[start] == '/')) ++start;
    }
    for (size_t i = start; i < path.size(); ++i) out.push_back(path[i] == '\\' ? '/' : path[i]);
    return out;
}

// Leading separators of `name` are dropped so it never restarts at the root. For example, ("dir",
// "\\x\\y") gives "dir/x/y". With an empty `dir`, the result is the name without its leading
// separators.
std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (!out.empty() && out.back() != '/') out.push_back('/');
    size_t start = 0;
    while (start < name.size() && (name[start] == '/' || name[start] == '\\')) ++start;
    for (size_t i = start; i < name.size(); ++i) out.push_back(name[i] == '\\' ? '/' : name[i]);
    return out;
}

namespace {

// stat of the path as written, else of its resolution; false when neither exists.
bool StatResolved(const std::string& path, struct stat& st) {
    // Only a missing entry (ENOENT) is retried under the resolved name. Any other error, such as
    // denied access, counts as not existing.
    if (::stat(path.c_str(), &st) == 0) return true;
    if (errno != ENOENT) return false;
    const std::string other = ResolvePath(path);
    return other != path && ::stat(other.c_str(), &st) == 0;
}

}  // namespace

bool FileExists(const std::string& path) {
    struct stat st {};
    // A directory or a device gives false, even when stat succeeds.
    return StatResolved(path, st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return StatResolved(path, st) && S_ISDIR(st.st_mode);
}

// Deletes with the same retry as StatResolved: the resolved name is tried only when the name as
// written does not exist.
bool DeleteFile(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return true;
    if (errno != ENOENT) return false;
    const std::string other = ResolvePath(path);
    return other != path && ::unlink(other.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
    std::string reason;
    // The overload without a reason argument throws the failure cause away.
    return RenameFile(from, to, reason);
}

// Creates each prefix that ends in '/', and then the whole path. For example, "a/b/c" runs mkdir
// on "a/", "a/b/" and "a/b/c". The check i > 0 skips the bare root of an absolute path.
bool MakeDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::string part;
    for (size_t i = 0; i < path.size(); ++i) {
        part.push_back(path[i]);
        if ((path[i] == '/' && i > 0) || i + 1 == path.size()) {
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
    }
    // EEXIST is also reported when a file holds the name, so the final check confirms that the
    // path is really a directory.
    return DirectoryExists(path);
}

bool CurrentDirectory(std::string& out) {
    out.clear();
    // A longer path than the buffer holds gets a larger buffer, up to 64 KiB.
    for (size_t size = 4096; size <= 65536; size *= 2) {
        std::string buf(size, '\0');
        if (::getcwd(buf.data(), buf.size()) != nullptr) {
            // getcwd writes a terminated string into the larger buffer, so the buffer is cut at
            // the terminator.
            buf.resize(std::char_traits<char>::length(buf.c_str()));
            out = buf;
            return true;
        }
        if (errno != ERANGE) return false;
    }
    return false;
}

std::string CurrentDirectory() {
    std::string dir;
    CurrentDirectory(dir);
    return dir;
}

bool SetCurrentDirectory(const std::string& path) {
    return ::chdir(path.c_str()) == 0;
}

// Reads the file in 8 KiB chunks. When the next chunk would pass maxBytes, it returns false, and
// `out` keeps only the chunks read before that one.
bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes) {
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr && errno == ENOENT) {
        const std::string other = ResolvePath(path);
        if (other != path) f = std::fopen(other.c_str(), "rb");
    }
    if (f == nullptr) return false;
    char buf[8192];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (out.size() + n > maxBytes) {
            ok = false;
            break;
        }
        out.append(buf, n);
    }
    std::fclose(f);
    return ok;
}

// Matches without regard to case. '?' matches one character and '*' matches any run, including an
// empty one. For example, "*.TXT" against "a.txt": the star first takes nothing, then "a" is
// absorbed on back-track, and ".txt" matches ".TXT" letter for letter.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    // Iterative match with one back-track point for the last "*".
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<std::string> ListDirectory(const std::string& dir, std::string_view pattern) {
    std::vector<std::string> names;
    // An empty `dir` lists the current directory. A directory that cannot be opened gives an empty
    // list.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return names;
    while (dirent* e = ::readdir(d)) {
        std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        if (WildcardMatch(pattern, name)) names.emplace_back(name);
    }
    ::closedir(d);
    // readdir returns entries in no set order, so the names are sorted to give callers a stable
    // order.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::string Cause(const char* what, const std::string& path, int err) {
    return std::string(what) + " " + path + ": " + std::generic_category().message(err);
}

// Writes the content to an open file, flushes it to the disk and closes it; false,
// with the cause, at the first step that fails. The descriptor is closed either way.
bool WriteAndClose(int fd, const std::string& path, std::string_view content, std::string& reason) {
    // Loops because write may store only part of the data. An interrupted write is retried. A
    // write that stores 0 bytes is reported as ENOSPC, since no errno describes it.
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            reason = Cause("write", path, n < 0 ? errno : ENOSPC);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        reason = Cause("flush", path, errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        reason = Cause("close", path, errno);
        return false;
    }
    return true;
}

// Flushes the folder's entry list, so that a rename is on the disk; best effort.
void SyncFolderOf(const std::string& path) {
    // The folder keeps its trailing slash. A bare file name has its folder taken as ".".
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// The file is truncated in place, so a failed write deletes it rather than leave part of the
// content. The old content is gone in either case.
bool WriteWholeFile(const std::string& path, std::string_view content, std::string& reason) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = Cause("create", path, errno);
        return false;
    }
    if (WriteAndClose(fd, path, content, reason)) return true;
    ::unlink(path.c_str());
    return false;
}

bool SafeReplaceFile(const std::string& path, std::string_view content, std::string& reason) {
    // A name of its own beside the file: no other writer's temporary is ever reused.
    static std::atomic<unsigned> serial{0};
    std::string temp;
    int fd = -1;
    // Up to 100 names are tried while the error is EEXIST. Any other error stops the search at
    // once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        reason = Cause("create", temp, errno);
        return false;
    }
    struct stat old {};
    // The replacement keeps the permission bits of the file it replaces. A new file keeps 0666 as
    // reduced by the umask.
    if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    // On any failure the temporary is removed, and the target stays as it was.
    if (!WriteAndClose(fd, temp, content, reason) || !RenameFile(temp, path, reason)) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

// Both names are resolved, so a source written in the wrong case is still found.
bool RenameFile(const std::string& from, const std::string& to, std::string& reason) {
    // A target that exists in another case is replaced under its own name, as on the
    // original system, rather than joined by a second file that differs only in case.
    if (::rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0) return true;
    reason = Cause("rename", from + " to " + to, errno);
    return false;
}

// Corrects the case of the last component only. When the exact name exists it is returned as is;
// lstat also counts a dangling link as existing. Otherwise the folder is scanned for a name with
// the same letters in any case. When several match, the lowest in byte order wins. For example,
// "/d/Readme.TXT" becomes "/d/readme.txt" when only the latter exists.
std::string ResolvePath(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string::npos
                                      ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
    // A path ending in a separator, ".", or ".." is returned unchanged.
    if (name.empty() || name == "." || name == "..") return path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return path;  // the exact name wins
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return path;
    auto sameLetters = [&](std::string_view other) {
        return other.size() == name.size() &&
               std::equal(other.begin(), other.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    };
    std::string best;
    bool found = false;
    while (dirent* e = ::readdir(d)) {
        const std::string_view entry(e->d_name);
        if (sameLetters(entry) && (!found || entry < best)) {
            best = entry;
            found = true;
        }
    }
    ::closedir(d);
    if (!found) return path;
    return path.substr(0, slash == std::string::npos ? 0 : slash + 1) + best;
}

}  // namespace plat
