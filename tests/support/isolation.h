// A network of the test's own: every test process (see testmain.cpp) moves into a
// network namespace with only its loopback up, so the fixed ports of the cockpit network
// (the manager's 9019, the programs' monitor ports) of one test never meet those of a
// second test run or of `./cockpit demo` on the same computer. The programs a test
// starts inherit the namespace. Broadcasts to 127.255.255.255 reach the manager inside
// as they do on the shared loopback. X servers and other services reached through a
// Unix socket file stay reachable; a display over TCP (ssh forwarding) does not, which
// no test needs: whole programs run headless.
#pragma once

namespace testenv {

enum class NetworkScope {
    Own,     // a network namespace of this process, loopback up
    Shared,  // the computer's loopback, shared with every other program
};

// Moves the process into a network namespace of its own, once, before any thread starts.
// Where the system does not allow it (no privilege to make a namespace, no loopback
// inside), the process stays on the shared loopback and says so on standard error.
NetworkScope IsolateNetwork();

// What IsolateNetwork gave; Shared before it ran.
NetworkScope CurrentNetworkScope();

}  // namespace testenv
