/*
 * Helpers for tests that run the real programs: temporary folders, whole-file reading and writing,
 * children started with fork and execv, and scoped changes to the machine such as a private tmpfs
 * or an immutable flag. Run and Child both go through Spawn, which sets the child's folder,
 * environment and standard streams before exec. Both also use WaitPid, which polls every 10 ms
 * until a deadline. Child keeps status_ at -2 until its end is collected, and Signal, Wait and the
 * destructor act only in that state. SmallDisk and Immutable record a reason string instead of
 * failing, so a test can skip with it.
 */
#include "testenv.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

namespace testenv {

// mkdtemp replaces the XXXXXX in place, so the template must be a writable array. On failure the
// folder falls back to /tmp, which the destructor then leaves alone.
TempDir::TempDir() {
    char tmpl[] = "/tmp/cockpit-test-XXXXXX";
    char* made = ::mkdtemp(tmpl);
    path_ = made != nullptr ? made : "/tmp";
}

TempDir::~TempDir() {
    std::error_code ec;
    // Errors go into ec, so the destructor never throws.
    if (path_ != "/tmp") std::filesystem::remove_all(path_, ec);
}

// The stream's whole buffer is copied into a string, so a file that cannot be opened yields an
// empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool CopyFiles(const std::string& fromDir, const std::string& toDir) {
    std::error_code ec;
    std::filesystem::create_directories(toDir, ec);
    // overwrite_existing lets the copy land on files already present in the target folder.
    std::filesystem::copy(fromDir, toDir,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing,
                          ec);
    return !ec;
}

std::string DemoWorldDir() {
    return COCKPIT_DEMO_WORLD;
}

// Only the two database files are copied, each read and written whole.
void InstallDemoWorld(const std::string& dir) {
    for (const char* name : {"HlxData.dat", "Runways.dat"})
        WriteFile(dir + "/" + name, ReadFile(DemoWorldDir() + "/" + name));
}

void InstallCduFiles(const std::string& dir) {
    InstallDemoWorld(dir);
    CopyFiles(std::string(COCKPIT_RUN_DIR) + "/cdu", dir);
}

namespace {

// In the parent, fork's result is returned as the pid. Everything below runs only in the child,
// where exit status 127 marks a folder that could not be entered or a program that could not be
// executed. An empty value in env unsets the variable instead of setting it empty.
int Spawn(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
          const Env& env, int outFd, int errFd, int inFd = -1) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    for (const auto& [name, value] : env.vars) {
        if (value.empty())
            ::unsetenv(name.c_str());
        else
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    // Each given descriptor is copied onto standard input, output or error. A value of -1 leaves
    // the inherited stream.
    if (inFd >= 0) ::dup2(inFd, 0);
    if (outFd >= 0) ::dup2(outFd, 1);
    if (errFd >= 0) ::dup2(errFd, 2);
    // argv[0] is the executable path itself, followed by args and the closing null that execv
    // requires.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
}

// Returns 1 with status set once the child is reaped, or 0 when timeoutMs passes. status holds the
// exit code for a normal exit and -1 when a signal ended the child. Polling with WNOHANG every 10
// ms is what lets the deadline apply.
int WaitPid(int pid, int timeoutMs, int& status) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        int st = 0;
        pid_t r = ::waitpid(pid, &st, WNOHANG);
        if (r == pid) {
            status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            return 1;
        }
        if (std::chrono::steady_clock::now() >= deadline) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

RunResult Run(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
              const Env& env, int timeoutMs) {
    // Output goes through files in a private folder rather than pipes, so a child that writes a
    // lot cannot stall on a full pipe while the parent waits. The folder is removed when Run
    // returns.
    TempDir io;
    int outFd = ::open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int errFd = ::open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The parent closes its copies of both files once the child holds them.
    int pid = Spawn(exe, args, cwd, env, outFd, errFd);
    ::close(outFd);
    ::close(errFd);
    RunResult result;
    int status = -1;
    // On timeout the child is killed and reaped, and status is forced to -1 whatever the reap
    // returned.
    if (WaitPid(pid, timeoutMs, status) == 0) {
        ::kill(pid, SIGKILL);
        WaitPid(pid, 5000, status);
        status = -1;
    }
    result.exitStatus = status;
    result.out = ReadFile(io / "out");
    result.err = ReadFile(io / "err");
    return result;
}

Child::Child(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
             const Env& env, const std::string& outputFile, const std::string& inputFile) {
    // Without outputFile the child's output goes to /dev/null. With one, both standard output and
    // error append to the same file.
    int out = outputFile.empty() ? ::open("/dev/null", O_WRONLY)
                                 : ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // A value of -1 keeps the test's own standard input in the child.
    int in = inputFile.empty() ? -1 : ::open(inputFile.c_str(), O_RDONLY);
    pid_ = Spawn(exe, args, cwd, env, out, out, in);
    ::close(out);
    if (in >= 0) ::close(in);
}

void Child::Signal(int sig) {
    // Only a child not yet collected is signalled, so a pid that was already reaped gets nothing.
    if (status_ == -2 && pid_ > 0) ::kill(pid_, sig);
}

int Child::Wait(int timeoutMs) {
    // Once collected, the stored status comes back on every call. A timeout returns -1 without
    // storing it, so a later Wait can still collect.
    if (status_ != -2) return status_;
    int status = -1;
    if (WaitPid(pid_, timeoutMs, status) == 0) return -1;
    status_ = status;
    return status_;
}

Child::~Child() {
    // A child already collected, or one that never started, is left alone. Otherwise it gets
    // SIGTERM and 3 s to end, then SIGKILL and another 3 s wait to reap it.
    if (status_ != -2 || pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    if (WaitPid(pid_, 3000, status) == 0) {
        ::kill(pid_, SIGKILL);
        WaitPid(pid_, 3000, status);
    }
}

std::unique_ptr<Child> StartServer(const std::string& exe, const std::vector<std::string>& args,
                                   const std::string& cwd, const Env& env,
                                   const std::string& outputFile) {
    // 60 attempts, each of up to 800 ms of waiting plus a 200 ms pause, make about the minute the
    // header names.
    for (int attempt = 0; attempt < 60; ++attempt) {
        auto server = std::make_unique<Child>(exe, args, cwd, env, outputFile);
        // Only exit status 1 within 800 ms means the port was taken. Anything else hands the child
        // to the caller, including still running (-1) or any other exit status. A rejected child
        // has already been collected, so its destructor does nothing.
        if (server->Wait(800) != 1) return server;  // still running: it has its port
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return nullptr;
}

std::string SharedDataDir() {
    const char* dir = std::getenv("COCKPIT_SHARED_DATA");
    // An empty variable counts as unset.
    return dir != nullptr && dir[0] != '\0' ? dir : COCKPIT_SHARED_DATA;
}

// Stops at the first missing file, in the order given, and names only that one.
std::string MissingSharedData(std::initializer_list<const char*> files) {
    const std::string dir = SharedDataDir();
    for (const char* file : files) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(dir + "/" + file, ec)) continue;
        return "real data expected in " + dir + " (" + file +
               " is missing there); set COCKPIT_SHARED_DATA to the folder that holds it";
    }
    return {};
}

std::string MakeWorldDatabase(const std::string& navdbExe, const std::string& outDir) {
    std::string why =
        MissingSharedData({"ourairports/navaids.csv", "ourairports/runways.csv",
                           "ourairports/airport-frequencies.csv", "xplane-navdata/earth_fix.dat",
                           "xplane-navdata/earth_nav.dat"});
    if (!why.empty()) return why;
    const std::string data = SharedDataDir();
    // navdb runs with outDir also as its working folder and up to 300 s to finish.
    const RunResult r = Run(navdbExe,
                            {"--quiet", "--ourairports", data + "/ourairports", "--xplane",
                             data + "/xplane-navdata", "--out", outDir},
                            outDir, {}, 300000);
    // Only navdb's standard error goes into the reason.
    return r.exitStatus == 0 ? std::string() : "navdb failed: " + r.err;
}

double CpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The split comes after the last ')' because the command name in parentheses may itself hold
    // spaces or ')'. A process that no longer exists reads as empty text, which has no ')' and
    // gives -1.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // The text after ") " starts at field 3, the state, so counting from 3 reaches utime at field
    // 14 and stime at field 15. Both are in clock ticks, so 250 + 50 ticks at 100 ticks per second
    // give 3.0 seconds.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The whole file is reread every 20 ms. A file that does not exist yet reads as empty until it
// appears.
bool WaitForText(const std::string& path, const std::string& text, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ReadFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

namespace {

// Moves this thread into a mount namespace of its own, once; "" or what failed.
std::string PrivateMounts() {
    // The static lambda runs once per process, so every SmallDisk shares the first result, success
    // or failure. Making / recursively private keeps later mounts from propagating back to the
    // shared namespace.
    static const std::string failure = [] {
        auto cause = [](const char* what) {
            return std::string(what) + ": " + std::generic_category().message(errno);
        };
        if (::unshare(CLONE_NEWNS) != 0) return cause("unshare(CLONE_NEWNS)");
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return cause("making the mounts private");
        return std::string();
    }();
    return failure;
}

}  // namespace

SmallDisk::SmallDisk(size_t bytes) {
    why_ = PrivateMounts();
    if (!why_.empty()) return;
    const std::string options = "size=" + std::to_string(bytes);
    // tmpfs takes its limit in bytes from the size= option and is mounted over the empty temporary
    // folder.
    if (::mount("none", dir_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why_ = "mounting a tmpfs: " + std::generic_category().message(errno);
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH detaches the mount even while files in it are open. After this body, dir_'s
    // destructor removes the folder that was underneath.
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
}

bool SmallDisk::Fill(size_t spareBytes) {
    const std::string filler = dir_ / ".filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    static const char block[4096] = {};
    off_t size = 0;
    bool full = false;
    // The loop writes zeroed 4096-byte blocks until write fails with ENOSPC. Any other error, or a
    // write of zero bytes, stops the loop without counting as full.
    while (!full) {
        const ssize_t n = ::write(fd, block, sizeof block);
        if (n > 0) size += n;
        full = n < 0 && errno == ENOSPC;
        if (n <= 0 && !full) break;
    }
    if (full && spareBytes > 0) {
        const off_t page = 4096;
        // The spare room is rounded up to whole pages and cut from the filler's end. For example,
        // spareBytes 5000 becomes 8192, so a filler of 258048 bytes shrinks to 249856. A spare
        // larger than the filler leaves it as it is and returns false.
        const off_t spare = (static_cast<off_t>(spareBytes) + page - 1) / page * page;
        full = spare <= size && ::ftruncate(fd, size - spare) == 0;
    }
    ::close(fd);
    return full;
}

// Removing the filler frees all the space Fill took.
void SmallDisk::Unfill() {
    ::unlink((dir_ / ".filler").c_str());
}

namespace {

// Sets or clears the immutable flag; "" or what failed.
std::string SetImmutableFlag(const std::string& path, bool on) {
    // A read-only open is enough for the flag ioctls and also works on folders.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return "open " + path + ": " + std::generic_category().message(errno);
    std::string failure;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        failure = "reading the flags: " + std::generic_category().message(errno);
    } else {
        // Only the immutable bit changes; the other attribute flags are written back as they were
        // read.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
            failure = "setting the immutable flag: " + std::generic_category().message(errno);
    }
    ::close(fd);
    return failure;
}

}  // namespace

Immutable::Immutable(const std::string& path) : path_(path) {
    why_ = SetImmutableFlag(path_, true);
    // The destructor clears the flag only when this object set it.
    set_ = why_.empty();
}

Immutable::~Immutable() {
    if (set_) SetImmutableFlag(path_, false);
}

}  // namespace testenv
