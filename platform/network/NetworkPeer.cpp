/*
 * Carries reliable, ordered messages over one non-blocking UDP socket, with a table of remotes
 * keyed by address. The network thread and the owner's calls share that table, the received queue
 * and the settings under m_Mutex; methods ending in Locked expect the caller to hold it. Each
 * thread round drains the socket through HandleDatagramLocked, which changes connection state and
 * queues packets, then runs TickLocked for connection attempts, resends, pings and time-outs. Send
 * transmits at once and keeps a copy until the acknowledgement arrives, while Receive hands queued
 * packets to the owner. Startup has to succeed before Connect or Send accept anything.
 */
#include "platform/network/NetworkPeer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace
{
constexpr uint8_t kMagic0 = 'Q';
constexpr uint8_t kMagic1 = 'N';
constexpr uint8_t kProtocolVersion = 1;
// The two magic bytes, the version and the kind; a kind's fields start at this offset.
constexpr size_t kHeaderSize = 4;

// These values travel on the wire, so both ends must agree on them.
enum DatagramKind : uint8_t
{
    kConnectRequest = 1,
    kConnectAccepted = 2,
    kConnectRefused = 3,
    kMessage = 4,
    kAcknowledge = 5,
    kDisconnect = 6,
    kPing = 7,
    kPong = 8,
};

// Sent as the single field of a refusal. The receiver uses the value as an index into kEvents, so
// the two orders must match.
enum RefusalReason : uint8_t
{
    kRefusedFull = 0,
    kRefusedAlreadyConnected = 1,
    kRefusedBanned = 2,
    kRefusedPassword = 3,
};

// Messages received ahead of order that one connection keeps at most; later ones are dropped and
// come again with the sender's resends.
constexpr size_t kMaxEarlyMessages = 256;
// Waiting packets a peer keeps at most; the owner takes them every frame.
constexpr size_t kMaxWaitingPackets = 4096;

// Appends the lowest byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(value >> (8 * i)));
}

// The caller must have checked that four bytes are there. Each byte is widened before its shift,
// because a plain uint8_t would be promoted to a signed int and 0x80 or more shifted by 24 would
// not fit.
uint32_t GetU32(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

sockaddr_in ToSockaddr(const SystemAddress& address)
{
    sockaddr_in out;
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_addr.s_addr = htonl(address.ip);
    out.sin_port = htons(address.port);
    return out;
}

// A steady clock does not jump when the system time is changed, so intervals and time-outs keep
// their length.
int64_t SteadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Atomic because network threads read it while holding only their own peer's mutex, which does not
// cover a global.
std::atomic<int64_t (*)()> g_NetworkClock{&SteadyNowMs};
// Read only in Startup, so a change does not affect a peer that is already running.
std::atomic<bool> g_RunPeerThread{true};
}  // namespace

int64_t NetworkNowMs()
{
    return g_NetworkClock.load(std::memory_order_relaxed)();
}

void SetNetworkClockForTesting(int64_t (*clock)())
{
    // Null is replaced here, so NetworkNowMs can call the stored pointer without a check.
    g_NetworkClock.store(clock != nullptr ? clock : &SteadyNowMs, std::memory_order_relaxed);
}

void SetNetworkPeerThreadForTesting(bool run)
{
    g_RunPeerThread.store(run, std::memory_order_relaxed);
}

std::string SystemAddress::ToString(bool withPort) const
{
    char text[32];
    // The highest byte of the host-order address comes first: 0xC0A80001 prints as 192.168.0.1.
    // The longest quad has 15 characters and fits the buffer.
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (ip >> 24) & 255, (ip >> 16) & 255, (ip >> 8) & 255, ip & 255);
    std::string result = text;
    if (withPort)
        result += ":" + std::to_string(port);
    return result;
}

bool ParseIPv4Address(const char* text, uint32_t& ip)
{
    in_addr parsed;
    // inet_pton returns 1 only for a valid address; on failure `ip` keeps its previous value.
    if (text == nullptr || inet_pton(AF_INET, text, &parsed) != 1)
        return false;
    ip = ntohl(parsed.s_addr);
    return true;
}

uint32_t ResolveHostName(const char* name)
{
    uint32_t ip = 0;
    if (name == nullptr || *name == '\0')
        return 0;
    // A dotted quad is answered without a lookup; any other name goes to getaddrinfo, which may
    // block.
    if (ParseIPv4Address(name, ip))
        return ip;
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr)
        return 0;
    // The hints ask for AF_INET only, which is what makes this cast valid.
    ip = ntohl(((const sockaddr_in*)found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return ip;
}

NetworkPeer::~NetworkPeer()
{
    // Joins the network thread before any member is destroyed. With 0 the remotes are not told.
    Shutdown(0);
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (NetworkPlugin* plugin : m_Plugins)
        plugin->OnDetach(*this);
    m_Plugins.clear();
}

bool NetworkPeer::Startup(int maxConnections, int threadSleepMs, uint16_t port)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Active || maxConnections <= 0)
        return false;
    // Non-blocking mode is what ends the drain loop in ThreadMain: once the socket is empty,
    // recvfrom returns an error instead of waiting with the mutex held.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in local;
    std::memset(&local, 0, sizeof local);
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    if (bind(fd, (const sockaddr*)&local, sizeof local) != 0)
    {
        close(fd);
        return false;
    }
    m_Socket = fd;
    m_Active = true;
    m_StopThread = false;
    m_MaxConnections = maxConnections;
    // At least 1 ms: with 0 poll would return at once and the thread would spin, and a negative
    // value would make it wait without limit, stalling the timers.
    m_ThreadSleepMs = std::max(1, threadSleepMs);
    m_Remotes.clear();
    m_Received.clear();
    // The mutex is still held here, so the new thread stops at its first lock until Startup has
    // returned.
    if (g_RunPeerThread.load(std::memory_order_relaxed))
        m_Thread = std::thread([this] { ThreadMain(); });
    return true;
}

void NetworkPeer::SetMaximumIncomingConnections(int count)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_MaxIncoming = std::max(0, count);
}

void NetworkPeer::Shutdown(int blockMs, int, int)
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Active)
            return;
        // `blockMs` acts only as a switch: one disconnect goes to each connected remote, with no
        // wait for an answer.
        if (blockMs > 0)
            for (const auto& entry : m_Remotes)
                if (entry.second.connected)
                    SendDatagramLocked(entry.first, kDisconnect, nullptr, 0);
        m_StopThread = true;
        // The thread is moved out so that it can be joined without the mutex. ThreadMain needs the
        // mutex to see m_StopThread, so joining while holding it would deadlock. The join can last
        // as long as the current poll.
        thread = std::move(m_Thread);
    }
    if (thread.joinable())
        thread.join();
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Closed only after the join, so the thread cannot poll or read a descriptor number that the
    // system has already given to something else. m_Active stays true until now, which makes a
    // Startup during the join fail.
    close(m_Socket);
    m_Socket = -1;
    m_Active = false;
    m_Remotes.clear();
    m_Received.clear();
}

bool NetworkPeer::IsActive() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Active;
}

bool NetworkPeer::Connect(const char* host, uint16_t port, const char* password, int passwordLength, int,
                          int attempts, int attemptIntervalMs, int timeoutMs)
{
    // Resolved before taking the mutex, since a slow lookup would otherwise hold up the network
    // thread and the owner's other calls.
    const uint32_t ip = ResolveHostName(host);
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Active || ip == 0 || port == 0 || (int)m_Remotes.size() >= m_MaxConnections)
        return false;
    SystemAddress address;
    address.ip = ip;
    address.port = port;
    if (m_Remotes.count(address) != 0)
        return false;
    // Creates the entry as not connected, which takes a slot at once; TickLocked sends the
    // requests from it.
    Remote& remote = m_Remotes[address];
    remote.address = address;
    remote.attemptsLeft = std::max(1, attempts);
    remote.attemptIntervalMs = std::max(1, attemptIntervalMs);
    remote.timeoutMs = timeoutMs > 0 ? timeoutMs : m_TimeoutMs;
    // Cut to 255 bytes because the request carries the length in one byte.
    if (password != nullptr && passwordLength > 0)
        remote.password.assign(password, (size_t)std::min(passwordLength, 255));
    remote.nextAttemptMs = NetworkNowMs();  // the first request goes out in the next round
    return true;
}

bool NetworkPeer::IsConnected(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Remotes.find(address);
    return found != m_Remotes.end() && found->second.connected;
}

void NetworkPeer::CloseConnection(const SystemAddress& address, bool notify, int, int)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Remotes.find(address);
    if (found == m_Remotes.end())
        return;
    // The disconnect is sent once and not repeated. Erasing the entry also discards its
    // unacknowledged and early messages, and no packet is queued for the owner.
    if (notify && found->second.connected)
        SendDatagramLocked(address, kDisconnect, nullptr, 0);
    m_Remotes.erase(found);
}

int NetworkPeer::NumberOfConnections() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return (int)m_Remotes.size();
}

int NetworkPeer::MaximumNumberOfPeers() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_MaxConnections;
}

bool NetworkPeer::Send(const uint8_t* data, size_t size, const SystemAddress& to)
{
    if (data == nullptr || size == 0 || size > kMaxMessageSize)
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Remotes.find(to);
    if (!m_Active || found == m_Remotes.end() || !found->second.connected)
        return false;
    Remote& remote = found->second;
    // Numbered under the same lock that sends and stores it, so the order of Send calls is the
    // order of delivery. A 3-byte message makes an 11-byte datagram: 4 of header, 4 of sequence, 3
    // of content.
    const uint32_t sequence = remote.nextSendSequence++;
    std::vector<uint8_t> datagram = {kMagic0, kMagic1, kProtocolVersion, kMessage};
    datagram.reserve(kHeaderSize + 4 + size);
    PutU32(datagram, sequence);
    datagram.insert(datagram.end(), data, data + size);
    SendRawLocked(to, datagram);
    // Stored whatever became of the first transmission; TickLocked resends these same bytes until
    // the acknowledgement erases them. The datagram is moved, so this has to follow SendRawLocked.
    remote.unacked[sequence] = Remote::Unacked{std::move(datagram), NetworkNowMs()};
    return true;
}

std::unique_ptr<NetPacket> NetworkPeer::Receive()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Received.empty())
        return nullptr;
    // Ownership passes to the caller.
    std::unique_ptr<NetPacket> packet = std::move(m_Received.front());
    m_Received.pop_front();
    return packet;
}

void NetworkPeer::AttachPlugin(NetworkPlugin& plugin)
{
    {
        // The lock covers only the list and is released before OnAttach, so the plugin may call
        // back into the peer. Attaching the same plugin twice has no effect. Only a pointer is
        // kept, so a plugin must be detached before it is destroyed if the peer outlives it.
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (std::find(m_Plugins.begin(), m_Plugins.end(), &plugin) != m_Plugins.end())
            return;
        m_Plugins.push_back(&plugin);
    }
    plugin.OnAttach(*this);
}

void NetworkPeer::DetachPlugin(NetworkPlugin& plugin)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto found = std::find(m_Plugins.begin(), m_Plugins.end(), &plugin);
        if (found == m_Plugins.end())
            return;
        m_Plugins.erase(found);
    }
    plugin.OnDetach(*this);
}

void NetworkPeer::SetIncomingPassword(const std::string& password)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Connect cuts its password at the same length, so a longer one set on both sides still
    // matches.
    m_IncomingPassword = password.substr(0, 255);
}

std::string NetworkPeer::GetIncomingPassword() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_IncomingPassword;
}

SystemAddress NetworkPeer::GetBoundAddress() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    SystemAddress result;
    if (m_Socket < 0)
        return result;
    sockaddr_in local;
    socklen_t length = sizeof local;
    // Asks the system rather than remembering Startup's argument, so a port chosen for 0 is
    // reported as its real number.
    if (getsockname(m_Socket, (sockaddr*)&local, &length) != 0)
        return result;
    result.ip = ntohl(local.sin_addr.s_addr);
    result.port = ntohs(local.sin_port);
    return result;
}

void NetworkPeer::AddToBanList(uint32_t ip)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Matches the ip on any port, and is looked up only for connect requests: a connection already
    // made stays.
    m_Banned.push_back(ip);
}

void NetworkPeer::SetTimeoutTime(int ms)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Zero or less restores the default. Each Remote copies the value when it is created.
    m_TimeoutMs = ms > 0 ? ms : kDefaultTimeoutMs;
}

void NetworkPeer::HandleDatagram(const SystemAddress& from, const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    HandleDatagramLocked(from, data, size, NetworkNowMs());
}

void NetworkPeer::TickForTesting()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Active)
        TickLocked(NetworkNowMs());
}

void NetworkPeer::ThreadMain()
{
    // Larger than any UDP payload over IPv4, so recvfrom does not cut a datagram short.
    std::vector<uint8_t> buffer(65536);
    for (;;)
    {
        int fd;
        int sleepMs;
        {
            // The settings are copied under the lock and the wait below runs without it, so the
            // owner's calls are not blocked while the thread sleeps.
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_StopThread)
                return;
            fd = m_Socket;
            sleepMs = m_ThreadSleepMs;
        }
        pollfd waiting = {fd, POLLIN, 0};
        poll(&waiting, 1, sleepMs);
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Checked again because Shutdown may have set it during the wait.
        if (m_StopThread)
            return;
        for (;;)
        {
            sockaddr_in sender;
            socklen_t senderLength = sizeof sender;
            const ssize_t got = recvfrom(fd, buffer.data(), buffer.size(), 0, (sockaddr*)&sender, &senderLength);
            // Only an error, normally an empty socket, ends the loop. A datagram of 0 bytes goes
            // on and is dropped as shorter than the header.
            if (got < 0)
                break;
            SystemAddress from;
            from.ip = ntohl(sender.sin_addr.s_addr);
            from.port = ntohs(sender.sin_port);
            HandleDatagramLocked(from, buffer.data(), (size_t)got, NetworkNowMs());
        }
        TickLocked(NetworkNowMs());
    }
}

void NetworkPeer::TickLocked(int64_t nowMs)
{
    for (auto it = m_Remotes.begin(); it != m_Remotes.end();)
    {
        Remote& remote = it->second;
        if (!remote.connected)
        {
            if (nowMs >= remote.nextAttemptMs)
            {
                // The last request also gets a full interval to be answered: 3 attempts 500 ms
                // apart go out at 0, 500 and 1000, and the failure is reported at 1500.
                if (remote.attemptsLeft == 0)
                {
                    // Queued before the erase, because the address passed is a reference into the
                    // entry.
                    QueueEventLocked(remote.address, kNetConnectionAttemptFailed);
                    it = m_Remotes.erase(it);
                    continue;
                }
                --remote.attemptsLeft;
                std::vector<uint8_t> fields;
                fields.push_back((uint8_t)remote.password.size());
                fields.insert(fields.end(), remote.password.begin(), remote.password.end());
                SendDatagramLocked(remote.address, kConnectRequest, fields.data(), fields.size());
                remote.nextAttemptMs = nowMs + remote.attemptIntervalMs;
            }
            ++it;
            continue;
        }
        // Strictly more than the limit: with 10000 ms, a silence of 10000 still passes and 10001
        // is lost. The pings below draw pongs that keep an idle connection under it.
        if (nowMs - remote.lastHeardMs > remote.timeoutMs)
        {
            QueueEventLocked(remote.address, kNetConnectionLost);
            it = m_Remotes.erase(it);
            continue;
        }
        // Every message has its own resend timer, and there is no limit on resends other than the
        // loss of the connection.
        for (auto& entry : remote.unacked)
            if (nowMs - entry.second.lastSentMs >= kResendIntervalMs)
            {
                SendRawLocked(remote.address, entry.second.datagram);
                entry.second.lastSentMs = nowMs;
            }
        if (nowMs - remote.lastPingMs >= kPingIntervalMs)
        {
            SendDatagramLocked(remote.address, kPing, nullptr, 0);
            remote.lastPingMs = nowMs;
        }
        ++it;
    }
}

void NetworkPeer::HandleDatagramLocked(const SystemAddress& from, const uint8_t* data, size_t size, int64_t nowMs)
{
    if (data == nullptr || size < kHeaderSize || data[0] != kMagic0 || data[1] != kMagic1 || data[2] != kProtocolVersion)
        return;
    const uint8_t kind = data[3];
    const uint8_t* fields = data + kHeaderSize;
    const size_t fieldSize = size - kHeaderSize;
    auto found = m_Remotes.find(from);
    Remote* remote = found != m_Remotes.end() ? &found->second : nullptr;

    if (kind == kConnectRequest)
    {
        // The length byte must account for all the rest: "abc" takes exactly 4 bytes, 3 and the
        // three letters.
        if (fieldSize < 1 || fieldSize != 1u + fields[0])
            return;
        const std::string password((const char*)fields + 1, fields[0]);
        // 255 means not refused and lies outside the RefusalReason values. The first matching
        // reason wins, so a wrong password is reported as such even when the peer is full.
        uint8_t refusal = 255;
        if (std::find(m_Banned.begin(), m_Banned.end(), from.ip) != m_Banned.end())
            refusal = kRefusedBanned;
        else if (remote != nullptr)
        {
            // A repeated request of a connection just accepted (the accept was lost) is accepted
            // again; any other request of a known remote is refused.
            if (remote->connected && remote->incoming && !remote->heardMessage)
            {
                // No event is queued, so the owner sees a single kNetNewIncomingConnection. A
                // remote sends messages only once it is connected, so heardMessage shows that the
                // accept reached it.
                SendDatagramLocked(from, kConnectAccepted, nullptr, 0);
                return;
            }
            refusal = kRefusedAlreadyConnected;
        }
        else if (password != m_IncomingPassword)
            refusal = kRefusedPassword;
        else
        {
            // Incoming connections have their own limit; those opened with Connect count only
            // towards m_MaxConnections.
            int incoming = 0;
            for (const auto& entry : m_Remotes)
                incoming += entry.second.incoming ? 1 : 0;
            if (incoming >= m_MaxIncoming || (int)m_Remotes.size() >= m_MaxConnections)
                refusal = kRefusedFull;
        }
        if (refusal != 255)
        {
            SendDatagramLocked(from, kConnectRefused, &refusal, 1);
            return;
        }
        Remote& added = m_Remotes[from];
        added.address = from;
        added.connected = true;
        added.incoming = true;
        added.timeoutMs = m_TimeoutMs;
        // Both timers start from now; left at 0, the next round could count the new connection as
        // lost at once.
        added.lastHeardMs = nowMs;
        added.lastPingMs = nowMs;
        SendDatagramLocked(from, kConnectAccepted, nullptr, 0);
        QueueEventLocked(from, kNetNewIncomingConnection);
        return;
    }
    if (remote == nullptr)
        return;
    // Any datagram with a valid header from a known remote counts as a sign of life, whatever its
    // kind.
    remote->lastHeardMs = nowMs;
    switch (kind)
    {
        case kConnectAccepted:
            // A repeated accept changes nothing, so the owner gets the event once.
            if (fieldSize == 0 && !remote->connected)
            {
                remote->connected = true;
                remote->lastPingMs = nowMs;
                QueueEventLocked(from, kNetConnectionRequestAccepted);
            }
            break;
        case kConnectRefused:
        {
            // A late copy of a connect request can draw a refusal after the connection was made;
            // it must not end it.
            if (fieldSize != 1 || remote->connected)
                break;
            // Indexed by RefusalReason: reason 3 gives kNetInvalidPassword, and a reason above 3
            // becomes a plain failed attempt.
            static const uint8_t kEvents[] = {kNetNoFreeIncomingConnections, kNetAlreadyConnected, kNetConnectionBanned,
                                              kNetInvalidPassword};
            const uint8_t event = fields[0] < 4 ? kEvents[fields[0]] : (uint8_t)kNetConnectionAttemptFailed;
            m_Remotes.erase(found);
            QueueEventLocked(from, event);
            break;
        }
        case kMessage:
        {
            if (fieldSize < 5 || !remote->connected)
                break;
            // With the owner's queue full nothing is acknowledged: the sender resends it later.
            if (m_Received.size() >= kMaxWaitingPackets)
                break;
            const uint32_t sequence = GetU32(fields);
            // Sent for repeated messages too, otherwise the sender of one whose acknowledgement
            // was lost would go on resending it.
            SendDatagramLocked(from, kAcknowledge, fields, 4);
            remote->heardMessage = true;
            // Sequences compare by their distance from the next expected one, so that they may wrap.
            const uint32_t ahead = sequence - remote->nextDeliverSequence;
            // The upper half of the range counts as behind. With 0xFFFFFFFF expected, sequence 0
            // is 1 ahead and is kept for later, while 0xFFFFFFFE gives 0xFFFFFFFF and is skipped.
            if (ahead >= 0x80000000u)
                break;  // delivered already: the acknowledgement above was lost
            std::vector<uint8_t> message(fields + 4, fields + fieldSize);
            if (ahead != 0)
            {
                if (remote->early.size() < kMaxEarlyMessages)
                    remote->early.emplace(sequence, std::move(message));
                break;
            }
            QueueMessageLocked(from, std::move(message));
            ++remote->nextDeliverSequence;
            // Delivers what the gap was holding back: with 5 expected and 6 and 7 early, the
            // arrival of 5 queues all three and 8 is expected next. Each is looked up by number
            // because the map's numeric order does not follow the sequence across a wrap.
            for (auto next = remote->early.find(remote->nextDeliverSequence); next != remote->early.end();
                 next = remote->early.find(remote->nextDeliverSequence))
            {
                QueueMessageLocked(from, std::move(next->second));
                remote->early.erase(next);
                ++remote->nextDeliverSequence;
            }
            break;
        }
        case kAcknowledge:
            // A repeated acknowledgement finds nothing to erase and is harmless.
            if (fieldSize == 4)
                remote->unacked.erase(GetU32(fields));
            break;
        case kDisconnect:
            if (fieldSize == 0 && remote->connected)
            {
                // Messages already queued stay there and reach the owner before this notification.
                m_Remotes.erase(found);
                QueueEventLocked(from, kNetDisconnectionNotification);
            }
            break;
        case kPing:
            if (fieldSize == 0 && remote->connected)
                SendDatagramLocked(from, kPong, nullptr, 0);
            break;
        // A pong ends up here: refreshing lastHeardMs above was all it had to do.
        default:
            break;
    }
}

void NetworkPeer::SendDatagramLocked(const SystemAddress& to, uint8_t kind, const uint8_t* fields, size_t size)
{
    std::vector<uint8_t> datagram = {kMagic0, kMagic1, kProtocolVersion, kind};
    if (size != 0)
        datagram.insert(datagram.end(), fields, fields + size);
    SendRawLocked(to, datagram);
}

void NetworkPeer::SendRawLocked(const SystemAddress& to, const std::vector<uint8_t>& datagram)
{
    if (m_Socket < 0)
        return;
    const sockaddr_in address = ToSockaddr(to);
    // The result is not used: an unsent message goes out again from `unacked`, and a connect
    // request with the next attempt.
    sendto(m_Socket, datagram.data(), datagram.size(), 0, (const sockaddr*)&address, sizeof address);
}

void NetworkPeer::QueueEventLocked(const SystemAddress& from, uint8_t id)
{
    // An event is a one-byte message in the same queue, so the owner sees events and messages in
    // the order they happened.
    QueueMessageLocked(from, std::vector<uint8_t>(1, id));
}

void NetworkPeer::QueueMessageLocked(const SystemAddress& from, std::vector<uint8_t> message)
{
    // When the queue is full the new packet is dropped, events included, and those already waiting
    // are kept.
    if (m_Received.size() >= kMaxWaitingPackets)
        return;
    std::unique_ptr<NetPacket> packet(new NetPacket);
    packet->systemAddress = from;
    packet->data = std::move(message);
    m_Received.push_back(std::move(packet));
}
