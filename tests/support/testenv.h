// Test support: temporary folders and child processes of the real programs.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testenv {

// A fresh folder under /tmp, removed with everything in it at the end of its scope.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
// Copies the files of one folder into another (made when missing): a program's
// artwork from its run folder into a test's working folder.
bool CopyFiles(const std::string& fromDir, const std::string& toDir);

struct Env {
    std::vector<std::pair<std::string, std::string>> vars;  // set (empty value: unset)
};

struct RunResult {
    int exitStatus = -1;  // exit status, or -1 when killed by a signal or timed out
    std::string out, err;
};

// Runs a program to its end (or kills it after timeoutMs).
RunResult Run(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
              const Env& env, int timeoutMs = 20000);

// A program running in the background, stopped (SIGTERM, then SIGKILL) at scope end.
// Its standard output and error go to outputFile when one is named; its standard
// input comes from inputFile when one is named.
class Child {
  public:
    Child(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
          const Env& env, const std::string& outputFile = {}, const std::string& inputFile = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    int pid() const { return pid_; }
    // Waits for its end; the exit status, or -1 on a signal or after timeoutMs.
    int Wait(int timeoutMs);
    // Sends the signal (the end is collected by Wait or at scope end).
    void Signal(int sig);

  private:
    int pid_ = -1;
    int status_ = -2;
};

// The navigation database of the demonstration world ("HlxData.dat", "Runways.dat"),
// built by tools/navdb; copied into a program's working folder.
std::string DemoWorldDir();
void InstallDemoWorld(const std::string& dir);
// What the cdu reads from its working folder: the demonstration world's navigation
// data and the cdu's artwork.
void InstallCduFiles(const std::string& dir);

// Starts the manager (or another server that ends at once with status 1 when its port is
// taken); while another test of this computer holds the port it tries again, for up to
// a minute. nullptr when it never got the port.
std::unique_ptr<Child> StartServer(const std::string& exe, const std::vector<std::string>& args,
                                   const std::string& cwd, const Env& env,
                                   const std::string& outputFile);

// The folder of real data that no one here wrote (see its SOURCES.md): the environment
// variable COCKPIT_SHARED_DATA when set, else the build's COCKPIT_SHARED_DATA, the
// workplace's shared/data beside the checkout.
std::string SharedDataDir();
// Empty when every one of the files (paths relative to SharedDataDir()) is there; else
// why a test of that data is skipped: which file is missing where, and which variable
// names the folder.
std::string MissingSharedData(std::initializer_list<const char*> files);

// The world database ("HlxData.dat", "Runways.dat") that navdb, the program at navdbExe,
// makes from the real data into outDir. Empty when it was made; else why not: which file
// of the real data is missing (as MissingSharedData says), or navdb's complaint.
std::string MakeWorldDatabase(const std::string& navdbExe, const std::string& outDir);

// Polls until the file holds the text or timeoutMs passes.
bool WaitForText(const std::string& path, const std::string& text, int timeoutMs);

// The CPU time (user + system, in seconds) a running process has used so far; -1 when it
// cannot be read.
double CpuSeconds(int pid);

// A small file system that fills up: a tmpfs of the given size mounted on a fresh
// folder, in a mount namespace of this process's own (made on first use, so the mount
// is seen by this thread and by the programs that the test starts afterwards, and by
// nothing else on the machine). Unmounted and removed at scope end. Needs root;
// where the machine does not allow it, ok() is false and why() says what failed (the
// test then skips with that message).
class SmallDisk {
  public:
    explicit SmallDisk(size_t bytes = 256 * 1024);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::string& path() const { return dir_.path(); }
    std::string operator/(const std::string& name) const { return dir_ / name; }
    // Takes the free space with a file named ".filler", then frees room for spareBytes
    // again (rounded up to whole pages); false when the disk did not fill.
    bool Fill(size_t spareBytes = 0);
    // Frees what Fill took.
    void Unfill();

  private:
    TempDir dir_;
    bool mounted_ = false;
    std::string why_;
};

// Marks a file or a folder immutable (as "chattr +i" does) for its scope: it can then
// be neither changed, renamed over nor (a folder) given new entries, not even by root.
// ok() is false, with why(), where the file system or the machine does not allow it.
class Immutable {
  public:
    explicit Immutable(const std::string& path);
    ~Immutable();
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool ok() const { return set_; }
    const std::string& why() const { return why_; }

  private:
    std::string path_;
    bool set_ = false;
    std::string why_;
};

}  // namespace testenv
