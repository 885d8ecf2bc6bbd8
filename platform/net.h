// UDP sockets over IPv4, broadcast, and host name and address look-up.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// An IPv4 address and port, both in host byte order.
struct NetAddress {
    uint32_t ip = 0;
    uint16_t port = 0;
    bool operator==(const NetAddress&) const = default;
};

// Dotted text to address; false for anything but four numbers 0..255.
bool ParseIpv4(std::string_view text, uint32_t& ip);
std::string Ipv4Text(uint32_t ip);

// ReceiveFrom: nothing arrived within the wait.
constexpr int kReceiveTimedOut = -2;

class UdpSocket {
  public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    bool Open();
    bool IsOpen() const { return fd_ >= 0; }
    void Close();
    // Binds to (ip, port); ip 0 is every address, port 0 a free one.
    bool Bind(uint32_t ip, uint16_t port);
    bool EnableBroadcast();
    // Bytes sent, or -1.
    int SendTo(const NetAddress& to, std::span<const uint8_t> data);
    // Waits at most timeoutMs (negative: without limit) for one datagram and copies
    // what fits into the buffer. Returns the datagram's whole length, which exceeds
    // the buffer when the rest was cut off; kReceiveTimedOut; or -1 on an error.
    int ReceiveFrom(std::span<uint8_t> buffer, NetAddress* from, int timeoutMs);
    uint16_t LocalPort() const;
    int Descriptor() const { return fd_; }

  private:
    int fd_ = -1;
};

// Waits at most timeoutMs until one of the sockets has a datagram: its position in
// the list, or -1.
int WaitReadable(std::span<UdpSocket* const> sockets, int timeoutMs);

bool HostName(std::string& name);
// The official name and the IPv4 addresses of a host, in the resolver's order.
bool ResolveHost(const std::string& name, std::string& officialName,
                 std::vector<std::string>& addresses);
// The local address from which datagrams to the peer leave this machine.
bool LocalAddressFor(uint32_t peer, uint32_t& local);

}  // namespace plat
