/*
 * Moves the process into a fresh network namespace on the first call to IsolateNetwork and keeps
 * the outcome in a file-scope value that CurrentNetworkScope reads. The outcome starts as Shared
 * and becomes Own only when both unshare and raising the loopback succeed. When the new
 * namespace's loopback will not come up, the process goes back to the original namespace through a
 * handle opened before the move.
 */
#include "isolation.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testenv {

namespace {

NetworkScope g_scope = NetworkScope::Shared;

// Brings the interface "lo" of the current namespace up; 0 or the errno of the failure.
int LoopbackUp() {
    // A datagram socket serves only as a handle for the interface ioctls. The flags are read first
    // so that adding IFF_UP and IFF_RUNNING keeps the others.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    ifreq req{};
    std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
    int error = 0;
    if (::ioctl(fd, SIOCGIFFLAGS, &req) != 0) {
        error = errno;
    } else {
        req.ifr_flags = static_cast<short>(req.ifr_flags | IFF_UP | IFF_RUNNING);
        if (::ioctl(fd, SIOCSIFFLAGS, &req) != 0) error = errno;
    }
    ::close(fd);
    return error;
}

void NoteShared(const char* step, int error) {
    std::fprintf(stderr,
                 "testenv: no network of its own for this test (%s: %s); it runs on the "
                 "shared loopback, where another test run or the demo on this computer can "
                 "reach its ports\n",
                 step, std::strerror(error));
}

}  // namespace

NetworkScope IsolateNetwork() {
    // Later calls return the first outcome without touching the namespace again.
    static bool done = false;
    if (done) return g_scope;
    done = true;
    // The shared network, to go back to when the new one gets no loopback.
    const int shared = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    if (::unshare(CLONE_NEWNET) != 0) {
        NoteShared("unshare", errno);
    } else if (const int error = LoopbackUp(); error != 0) {
        if (shared < 0 || ::setns(shared, CLONE_NEWNET) != 0) {
            std::fprintf(stderr,
                         "testenv: no loopback in the test's network (%s), and the "
                         "shared network is out of reach\n",
                         std::strerror(error));
            // Neither the new namespace (no loopback) nor the shared one can be used, so the
            // process ends with status 1 before any test runs, skipping exit handlers.
            std::_Exit(1);
        }
        NoteShared("loopback up", error);
    } else {
        g_scope = NetworkScope::Own;
    }
    if (shared >= 0) ::close(shared);
    return g_scope;
}

NetworkScope CurrentNetworkScope() {
    return g_scope;
}

}  // namespace testenv
