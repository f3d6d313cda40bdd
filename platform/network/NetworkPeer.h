#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/network/ByteStream.h"

// Our networking peer: the stand-in for the networking library the master-server client runs on.
// UDP over IPv4, one socket per peer, a network thread of its own that receives, acknowledges and
// resends, and reliable ordered messages per connection. Connection results and messages reach
// the owner as packets taken with Receive on the owner's thread; the first byte of a packet is its
// message identifier (NetworkMessageID for the peer's own, the application's above them).
//
// Wire format, every datagram (little-endian): the two bytes 'Q' 'N', the protocol version 1, a
// kind byte, then the kind's fields:
//   1 connect request (u8 password length, the password), 2 connect accepted,
//   3 connect refused (u8 reason: 0 full, 1 already connected, 2 banned, 3 wrong password),
//   4 message (u32 sequence, at least one byte of message), 5 acknowledgement (u32 sequence),
//   6 disconnect, 7 ping, 8 pong.
// Datagrams from addresses that are neither connected nor connecting are answered only when they
// are connect requests; anything malformed is dropped.

// An IPv4 address and port, both in host byte order; ip 0 is "unassigned".
struct SystemAddress
{
    uint32_t ip = 0;
    uint16_t port = 0;

    bool operator==(const SystemAddress& other) const { return ip == other.ip && port == other.port; }
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }
    bool operator<(const SystemAddress& other) const
    {
        return ip != other.ip ? ip < other.ip : port < other.port;
    }
    bool IsAssigned() const { return ip != 0; }
    // "a.b.c.d", with ":port" when asked.
    std::string ToString(bool withPort = true) const;
};

// An address in messages: ip (u32), then port (u16).
inline void WriteSystemAddress(ByteWriter& out, const SystemAddress& address)
{
    out.U32(address.ip);
    out.U16(address.port);
}
inline bool ReadSystemAddress(ByteReader& in, SystemAddress& address)
{
    SystemAddress read;
    if (!in.U32(read.ip) || !in.U16(read.port))
        return false;
    address = read;
    return true;
}

// A dotted quad ("192.168.0.1"); false for anything else.
bool ParseIPv4Address(const char* text, uint32_t& ip);
// The first IPv4 address of a host name or dotted quad, 0 when it does not resolve.
uint32_t ResolveHostName(const char* name);

enum NetworkMessageID : uint8_t
{
    kNetConnectionRequestAccepted = 14,
    kNetConnectionAttemptFailed = 15,
    kNetAlreadyConnected = 16,
    kNetNewIncomingConnection = 17,
    kNetNoFreeIncomingConnections = 18,
    kNetDisconnectionNotification = 19,
    kNetConnectionLost = 20,
    kNetInvalidPassword = 21,
    kNetConnectionBanned = 22,
};

struct NetPacket
{
    SystemAddress systemAddress;
    std::vector<uint8_t> data;
};

class NetworkPeer;

// Something attached to a peer that sends through it (the database client).
class NetworkPlugin
{
public:
    virtual ~NetworkPlugin() = default;
    virtual void OnAttach(NetworkPeer& peer) = 0;
    virtual void OnDetach(NetworkPeer& peer) = 0;
};

class NetworkPeer
{
public:
    // Resends of an unacknowledged message, pings of a quiet connection.
    static constexpr int kResendIntervalMs = 100;
    static constexpr int kPingIntervalMs = 1000;
    static constexpr int kDefaultTimeoutMs = 10000;
    // The longest message one datagram carries.
    static constexpr size_t kMaxMessageSize = 60000;

    NetworkPeer() = default;
    ~NetworkPeer();
    NetworkPeer(const NetworkPeer&) = delete;
    NetworkPeer& operator=(const NetworkPeer&) = delete;

    // Opens the socket (any address, `port` 0 for any port) and starts the network thread, which
    // waits up to `threadSleepMs` for datagrams between its rounds. At most `maxConnections`
    // connections, in and out. False when already active or the socket cannot be bound.
    bool Startup(int maxConnections, int threadSleepMs, uint16_t port);
    // Connections others may open to this peer; 0 (the default) refuses every request as full.
    void SetMaximumIncomingConnections(int count);
    // Tells every connected remote (when `blockMs` > 0), stops the thread and closes the socket;
    // waiting packets are dropped. Harmless when not active.
    void Shutdown(int blockMs, int orderingChannel = 0, int priority = 3);
    bool IsActive() const;

    // Starts connecting to host:port: `attempts` requests `attemptIntervalMs` apart, then
    // kNetConnectionAttemptFailed. `timeoutMs` 0 keeps the default. False when not active, the
    // host does not resolve, a connection to it exists or is being made, or no slot is free.
    bool Connect(const char* host, uint16_t port, const char* password, int passwordLength, int socketIndex,
                 int attempts, int attemptIntervalMs, int timeoutMs = 0);
    // True while the connection to `address` is accepted (not while it is being made).
    bool IsConnected(const SystemAddress& address) const;
    // Drops the connection (made or being made); with `notify` the remote is told.
    void CloseConnection(const SystemAddress& address, bool notify, int orderingChannel = 0, int priority = 3);
    // Connections made and being made.
    int NumberOfConnections() const;
    int MaximumNumberOfPeers() const;

    // A reliable, ordered message to a connected remote; false when not connected, empty or too long.
    bool Send(const uint8_t* data, size_t size, const SystemAddress& to);
    // The oldest waiting packet, or null.
    std::unique_ptr<NetPacket> Receive();

    void AttachPlugin(NetworkPlugin& plugin);
    void DetachPlugin(NetworkPlugin& plugin);

    void SetIncomingPassword(const std::string& password);
    std::string GetIncomingPassword() const;
    // The socket's local address: its ip (0 when bound to any) and port; unassigned when not active.
    SystemAddress GetBoundAddress() const;
    // Remotes that connect are refused as banned.
    void AddToBanList(uint32_t ip);
    // Silence before a connection counts as lost; new connections only.
    void SetTimeoutTime(int ms);

    // Handles one datagram as the network thread does, as if `from` sent it; without a socket
    // nothing is sent back. Tests and the fuzz target.
    void HandleDatagram(const SystemAddress& from, const uint8_t* data, size_t size);
    // One round of the timers as the network thread runs it after its wait (connection attempts,
    // resends, pings, time-outs), at NetworkNowMs. Tests and the fuzz target, for a peer started
    // without a thread (SetNetworkPeerThreadForTesting).
    void TickForTesting();

private:
    struct Remote
    {
        SystemAddress address;
        bool connected = false;
        bool incoming = false;
        bool heardMessage = false;
        int attemptsLeft = 0;
        int attemptIntervalMs = 0;
        int timeoutMs = kDefaultTimeoutMs;
        int64_t nextAttemptMs = 0;
        int64_t lastHeardMs = 0;
        int64_t lastPingMs = 0;
        std::string password;
        uint32_t nextSendSequence = 0;
        uint32_t nextDeliverSequence = 0;
        struct Unacked
        {
            std::vector<uint8_t> datagram;
            int64_t lastSentMs;
        };
        std::map<uint32_t, Unacked> unacked;
        std::map<uint32_t, std::vector<uint8_t>> early;  // received ahead of order
    };

    void ThreadMain();
    void TickLocked(int64_t nowMs);
    void HandleDatagramLocked(const SystemAddress& from, const uint8_t* data, size_t size, int64_t nowMs);
    void SendDatagramLocked(const SystemAddress& to, uint8_t kind, const uint8_t* fields, size_t size);
    void SendRawLocked(const SystemAddress& to, const std::vector<uint8_t>& datagram);
    void QueueEventLocked(const SystemAddress& from, uint8_t id);
    void QueueMessageLocked(const SystemAddress& from, std::vector<uint8_t> message);

    mutable std::mutex m_Mutex;
    int m_Socket = -1;
    bool m_Active = false;
    bool m_StopThread = false;
    std::thread m_Thread;
    int m_ThreadSleepMs = 30;
    int m_MaxConnections = 0;
    int m_MaxIncoming = 0;
    int m_TimeoutMs = kDefaultTimeoutMs;
    std::string m_IncomingPassword;
    std::vector<uint32_t> m_Banned;
    std::map<SystemAddress, Remote> m_Remotes;
    std::deque<std::unique_ptr<NetPacket>> m_Received;
    std::vector<NetworkPlugin*> m_Plugins;
};

// Milliseconds of the steady clock (the peer's timers), or of the clock SetNetworkClockForTesting set.
int64_t NetworkNowMs();

// The clock every peer's timers read (milliseconds; the steady clock unless set). A fuzz target
// sets one it moves itself, so that an input takes the same path however long a loaded machine
// makes it wait. Null restores the steady clock. Set it while no peer is active.
void SetNetworkClockForTesting(int64_t (*clock)());
// Whether peers started from now on run their network thread (the default, and what a game
// always has). Without it a peer still opens its socket and sends, but nothing reads the socket
// and its timers run only when the caller calls TickForTesting: a fuzz target feeds its datagrams
// with HandleDatagram, and no thread of the peer's own runs, allocates or takes the lock at
// moments of its own among the target's inputs.
void SetNetworkPeerThreadForTesting(bool run);
