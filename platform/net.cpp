/*
 * Provides IPv4 UDP networking over BSD sockets: address text parsing and formatting, a UdpSocket
 * around one descriptor, a poll over several sockets, and host lookups. Addresses and ports are
 * held in host byte order. They are converted only where a sockaddr_in is built or read. Each wait
 * restarts poll or recvfrom after EINTR.
 */
#include "platform/net.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace plat {

namespace {

// Takes ip and port in host order and stores them in network order.
sockaddr_in ToSockaddr(uint32_t ip, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(ip);
    sa.sin_port = htons(port);
    return sa;
}

// True only when poll reports an event, including an error, before the timeout. A restart after
// EINTR begins the full timeout again.
bool WaitIn(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

}  // namespace

bool ParseIpv4(std::string_view text, uint32_t& ip) {
    uint32_t out = 0;
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.') return false;
            ++pos;
        }
        unsigned value = 0;
        const char* begin = text.data() + pos;
        const char* end = text.data() + text.size();
        auto [next, ec] = std::from_chars(begin, end, value);
        // The three-digit limit rejects "0001" even though its value fits.
        if (ec != std::errc() || next == begin || next - begin > 3 || value > 255) return false;
        pos += static_cast<size_t>(next - begin);
        // The first part ends up as the highest byte.
        out = (out << 8) | value;
    }
    if (pos != text.size()) return false;
    // ip is changed only on success.
    ip = out;
    return true;
}

std::string Ipv4Text(uint32_t ip) {
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 255) + "." +
           std::to_string((ip >> 8) & 255) + "." + std::to_string(ip & 255);
}

UdpSocket::~UdpSocket() {
    Close();
}

bool UdpSocket::Open() {
    // Any earlier descriptor is closed first, so reopening replaces it. SOCK_CLOEXEC keeps the
    // socket out of programs started with exec.
    Close();
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return fd_ >= 0;
}

void UdpSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool UdpSocket::Bind(uint32_t ip, uint16_t port) {
    sockaddr_in sa = ToSockaddr(ip, port);
    return fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

bool UdpSocket::EnableBroadcast() {
    int on = 1;
    return fd_ >= 0 && ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

int UdpSocket::SendTo(const NetAddress& to, std::span<const uint8_t> data) {
    if (fd_ < 0) return -1;
    sockaddr_in sa = ToSockaddr(to.ip, to.port);
    // MSG_NOSIGNAL keeps the call from raising SIGPIPE. The result is the byte count sent, or -1.
    ssize_t n = ::sendto(fd_, data.data(), data.size(), MSG_NOSIGNAL,
                         reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    return n < 0 ? -1 : static_cast<int>(n);
}

int UdpSocket::ReceiveFrom(std::span<uint8_t> buffer, NetAddress* from, int timeoutMs) {
    if (fd_ < 0) return -1;
    // With a negative timeoutMs there is no poll, and recvfrom waits until a datagram comes.
    if (timeoutMs >= 0 && !WaitIn(fd_, timeoutMs)) return kReceiveTimedOut;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ssize_t n;
    do {
        // MSG_TRUNC: the result is the whole datagram's length even when it was cut.
        n = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_TRUNC,
                       reinterpret_cast<sockaddr*>(&sa), &len);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    if (from != nullptr) {
        from->ip = ntohl(sa.sin_addr.s_addr);
        from->port = ntohs(sa.sin_port);
    }
    // Because of MSG_TRUNC this can exceed buffer.size(). A 1500-byte datagram read into 1024
    // bytes returns 1500 with only 1024 stored, so the caller can detect a cut datagram.
    return static_cast<int>(n);
}

// Gives 0 when closed or when getsockname fails. After binding to port 0, it gives the port the
// system picked.
uint16_t UdpSocket::LocalPort() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

int WaitReadable(std::span<UdpSocket* const> sockets, int timeoutMs) {
    std::vector<pollfd> fds;
    // A null entry becomes descriptor -1, which poll skips.
    for (UdpSocket* s : sockets) fds.push_back({s != nullptr ? s->Descriptor() : -1, POLLIN, 0});
    int r;
    do {
        r = ::poll(fds.data(), fds.size(), timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r <= 0) return -1;
    // Reports only the lowest index with any event, including errors; -1 on timeout or failure.
    for (size_t i = 0; i < fds.size(); ++i)
        if (fds[i].revents != 0) return static_cast<int>(i);
    return -1;
}

bool HostName(std::string& name) {
    char buf[256] = {};
    // The buffer is zero-filled and one byte longer than the length passed, so the name stays
    // terminated even when gethostname cuts it.
    if (::gethostname(buf, sizeof buf - 1) != 0) return false;
    name = buf;
    return true;
}

bool ResolveHost(const std::string& name, std::string& officialName,
                 std::vector<std::string>& addresses) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* res = nullptr;
    // Asks for IPv4 only. The SOCK_DGRAM hint keeps one entry per address rather than one per
    // socket type.
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &res) != 0 || res == nullptr) return false;
    officialName = res->ai_canonname != nullptr ? res->ai_canonname : name;
    addresses.clear();
    for (addrinfo* a = res; a != nullptr; a = a->ai_next) {
        const auto* sa = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        std::string text = Ipv4Text(ntohl(sa->sin_addr.s_addr));
        bool seen = false;
        // Duplicates are dropped while the first-seen order is kept.
        for (const auto& t : addresses) seen = seen || t == text;
        if (!seen) addresses.push_back(text);
    }
    ::freeaddrinfo(res);
    return true;
}

// Connecting a UDP socket sends nothing. It only fixes the route, so getsockname then gives the
// local address the system would use to reach peer.
bool LocalAddressFor(uint32_t peer, uint32_t& local) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in sa = ToSockaddr(peer, 9);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    sockaddr_in me{};
    socklen_t len = sizeof me;
    ok = ok && ::getsockname(fd, reinterpret_cast<sockaddr*>(&me), &len) == 0;
    ::close(fd);
    if (ok) local = ntohl(me.sin_addr.s_addr);
    return ok;
}

}  // namespace plat
