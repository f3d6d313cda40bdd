/*
 * Talks to a master server in two roles: it fetches the host list of a game type over its own
 * peer, m_Peer, and announces a running game over the peer of s_NetworkHost. Both roles share
 * m_MasterServerAddress and m_GameType. A request made without a connection starts one and raises
 * a pending flag; ProcessPacket clears that flag when the connection is accepted and makes the
 * request again. UpdateNetworking is the pump: it resends changed host data when due, shuts the
 * idle query peer down and hands received packets to ProcessPacket. Outcomes leave as engine
 * messages carrying an int.
 */
#include "player/MasterServerInterface.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <limits>

#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "player/GameObjectUtility.h"

namespace
{
// While set, it takes the place of the broadcast to the game objects; it is shared by all
// instances.
MasterServerInterface::MessageSink s_MessageSink = nullptr;
// Not owned. It may be null at any time, so each use here tests it first.
MasterServerNetworkHost* s_NetworkHost = nullptr;
time_t (*s_Clock)() = nullptr;

// A function-local static is built on first call, so the string is usable even from another file's
// static initializer.
std::string& DefaultMasterServerHost()
{
    static std::string host;
    return host;
}

// Whole seconds. The registration throttle, the resend interval and the idle shutdown all read
// time here, so a test clock drives all three.
time_t UnixNow()
{
    return s_Clock != nullptr ? s_Clock() : std::time(nullptr);
}

// Passed to each Connect call of this code: 12 attempts 500 ms apart span about 6 seconds before
// an unreachable server is given up.
constexpr int kConnectAttempts = 12;
constexpr int kConnectAttemptIntervalMs = 500;

// The host row's cells in their order.
const struct
{
    const char* name;
    uint8_t type;
} kHostCells[] = {
    {"NAT", kDatabaseNumeric},
    {"Game name", kDatabaseText},
    {"Connected players", kDatabaseNumeric},
    {"Player limit", kDatabaseNumeric},
    {"Password protected", kDatabaseNumeric},
    {"IP address", kDatabaseRawBytes},
    {"Port", kDatabaseNumeric},
    {"Comment", kDatabaseText},
};
// Must keep the order of kHostCells: the constructor pairs names and types with cells by position,
// and UpdateHostData writes through these constants. In a reply row the same cells sit four places
// later, so kCellNat (0) is read from cells[4] and kCellComment (7) from cells[11].
enum HostCell
{
    kCellNat,
    kCellGameName,
    kCellConnectedPlayers,
    kCellPlayerLimit,
    kCellPasswordProtected,
    kCellIPAddress,
    kCellPort,
    kCellComment,
    kHostCellCount
};

// A reply cell's number as an int: truncated, NaN as 0 and the rest clamped, so that data from the
// wire never converts out of range.
int CellInt(const DatabaseCell& cell)
{
    const double value = cell.number;
    // NaN is the one value that differs from itself. It has to be caught first, since both range
    // tests below are false for it and the cast would be undefined.
    if (!(value == value))
        return 0;
    // For example 3e9 becomes 2147483647 here, while -2.9 passes both tests and is truncated to
    // -2.
    if (value >= (double)std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value <= (double)std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return (int)value;
}

// A cell can be present and still hold zero bytes; that counts as no text too.
bool HasText(const DatabaseCell& cell)
{
    return !cell.isEmpty && !cell.bytes.empty();
}

void SendMasterServerMessage(const EngineMessage& message, int value)
{
    if (s_MessageSink != nullptr)
    {
        s_MessageSink(message.name, value);
        return;
    }
    MessageData data;
    data.SetInt(value);
    SendMessageToAllActiveGameObjects(message, data);
}

// Positive values are the packet id of the network's refusal. Negative ones are local failures: -2
// the query peer did not start, -3 the query connection and -5 the registration connection could
// not be begun.
void Failed(int error)
{
    SendMasterServerMessage(kFailedToConnectToMasterServer, error);
}
void Disconnected(int reason)
{
    SendMasterServerMessage(kDisconnectedFromMasterServer, reason);
}
// Values sent from here: 0 empty game type, 1 empty game name, 2 no running host, 3 identifier
// received, 4 host list reply handled.
void Event(int event)
{
    SendMasterServerMessage(kMasterServerEvent, event);
}
}  // namespace

int GetLocalIPv4Addresses(char (&slots)[10][16])
{
    std::memset(slots, 0, sizeof slots);
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
    {
        std::perror("Error getting interface addresses");
        return 0;
    }
    int count = 0;
    for (ifaddrs* entry = interfaces; entry != nullptr && count < 10; entry = entry->ifa_next)
    {
        // An interface without an address has a null ifa_addr, so that test must come before the
        // family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
            continue;
        char text[INET_ADDRSTRLEN];
        if (inet_ntop(AF_INET, &((const sockaddr_in*)entry->ifa_addr)->sin_addr, text, sizeof text) == nullptr)
        {
            std::printf("%s: inet_ntop failed!\n", entry->ifa_name);
            continue;
        }
        // Loopback is of no use to a player on another machine, so it takes no slot.
        if (std::strcmp(text, "127.0.0.1") == 0)
            continue;
        std::memcpy(slots[count], text, std::min<size_t>(std::strlen(text), 15));
        ++count;
    }
    // The list belongs to the caller once getifaddrs succeeds; the loop therefore uses continue
    // and never returns early.
    freeifaddrs(interfaces);
    return count;
}

// Column names and types are set once here. UpdateHostData later copies this vector and changes
// only the values, so the cells keep their layout for the object's whole life.
MasterServerInterface::MasterServerInterface(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode),
      m_Peer(new NetworkPeer),
      m_RegistrationClient(new LightweightDatabaseClient)
{
    m_MasterServerAddress.port = kDefaultMasterServerPort;
    // Every database request carries the request version 2, 0, 0 before its table name.
    const std::vector<uint8_t> requestVersion = {2, 0, 0};
    m_QueryClient.SetRequestPrefix(requestVersion);
    m_RegistrationClient->SetRequestPrefix(requestVersion);
    m_HostCells.resize(kHostCellCount);
    for (int i = 0; i < kHostCellCount; ++i)
    {
        m_HostCells[i].columnName = kHostCells[i].name;
        m_HostCells[i].columnType = kHostCells[i].type;
    }
    m_LastQueryTime = UnixNow();
}

// The peer is asked of the client itself, not of s_NetworkHost, which may have been cleared or
// replaced since the client was attached.
MasterServerInterface::~MasterServerInterface()
{
    // The registration client leaves the network manager's peer before it goes, so that the peer
    // keeps no pointer to it.
    if (NetworkPeer* peer = m_RegistrationClient->GetPeer())
        peer->DetachPlugin(*m_RegistrationClient);
    m_RegistrationClient.reset();
    m_Peer.reset();
}

// Keeps the bare pointer, so the host must outlive its use here or be cleared with null first.
void MasterServerInterface::SetNetworkHost(MasterServerNetworkHost* host)
{
    s_NetworkHost = host;
}

MasterServerNetworkHost* MasterServerInterface::GetNetworkHost()
{
    return s_NetworkHost;
}

// Takes effect only while m_MasterServerAddress has no ip. An address already resolved stays in
// use until ShutdownNetworking clears it.
void MasterServerInterface::SetDefaultMasterServerHost(const std::string& host)
{
    DefaultMasterServerHost() = host;
}

const std::string& MasterServerInterface::GetDefaultMasterServerHost()
{
    return DefaultMasterServerHost();
}

void MasterServerInterface::SetClockForTests(time_t (*clock)())
{
    s_Clock = clock;
}

void MasterServerInterface::SetMessageSinkForTests(MessageSink sink)
{
    s_MessageSink = sink;
}

// Changes the ip and keeps the port. If the name does not resolve, the ip is 0 and the next
// request falls back to the default host.
void MasterServerInterface::SetMasterServerAddress(const std::string& host)
{
    m_MasterServerAddress.ip = ResolveHostName(host.c_str());
}

// Without a host the level is 0, which silences the progress lines but not the errors and
// warnings.
int MasterServerInterface::DebugLevel() const
{
    return s_NetworkHost != nullptr ? s_NetworkHost->GetDebugLevel() : 0;
}

// An ip of 0 means unresolved. The lookup is done on first need and its result kept, so an address
// set explicitly or by a redirect wins over the default host.
bool MasterServerInterface::ResolveMasterServerAddress()
{
    if (m_MasterServerAddress.ip != 0)
        return true;
    m_MasterServerAddress.ip = ResolveHostName(DefaultMasterServerHost().c_str());
    if (m_MasterServerAddress.ip != 0)
        return true;
    ErrorString("Cannot resolve master server address, you must be connected to the internet before using it or set "
                "the address to something accessible to you.");
    return false;
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Stamped before any check, so even an ignored or refused call restarts the 20 second idle
    // count of UpdateNetworking.
    m_LastQueryTime = UnixNow();
    // A query is already waiting for its connection; it keeps its own game type and this call's is
    // dropped.
    if (m_PendingQuery)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // Stored before connecting, because the query is repeated from this member once the connection
    // is accepted.
    m_GameType = gameType;
    ResolveMasterServerAddress();
    if (m_Peer->IsActive() && m_Peer->IsConnected(m_MasterServerAddress))
    {
        m_QueryClient.QueryTable(m_GameType, std::string(), {}, {}, m_MasterServerAddress);
        return;
    }
    ConnectForQuery();
}

// Starts the query peer if it is not running and begins the connection. No query is sent here:
// m_PendingQuery makes ProcessPacket call QueryHostList again on acceptance.
void MasterServerInterface::ConnectForQuery()
{
    if (!m_Peer->IsActive() && !m_Peer->Startup(1, 30, 0))
    {
        Failed(-2);
        return;
    }
    m_Peer->AttachPlugin(m_QueryClient);
    if (!m_Peer->Connect(m_MasterServerAddress.ToString(false).c_str(), m_MasterServerAddress.port, nullptr, 0, 0,
                         kConnectAttempts, kConnectAttemptIntervalMs))
    {
        // A full peer is only logged; other failures are also reported to the game as -3.
        if (m_Peer->NumberOfConnections() >= m_Peer->MaximumNumberOfPeers())
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
        else
        {
            ErrorString("Internal error while attempting to connect to master server.");
            Failed(-3);
        }
        // No connection result will come for a call that failed: the query is not left waiting.
        return;
    }
    // Raised only after Connect took the request, since a later packet has to clear it and
    // QueryHostList ignores calls while it is set.
    m_PendingQuery = true;
}

// Runs up to twice for one registration. Without a connection the first run stores the names and
// starts connecting; ProcessPacket then calls it again with the stored names, and that run sends
// the row.
void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    const time_t now = UnixNow();
    // Calls within 2 seconds of the last row sent are dropped without a message: after a row at
    // 100, a call at 101 is ignored and one at 102 goes on. A time of 0 means no row has been sent
    // yet.
    if (m_PendingRegistrationConnect || (m_LastHostUpdateTime != 0 && now - m_LastHostUpdateTime < 2))
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        Event(0);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        Event(1);
        return;
    }
    MasterServerNetworkHost* host = s_NetworkHost;
    NetworkPeer* hostPeer = host != nullptr ? host->GetPeer() : nullptr;
    // A port of 0 counts as not running, as players would have nothing to connect to.
    if (hostPeer == nullptr || !hostPeer->IsActive() || host->GetPort() == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        Event(2);
        return;
    }
    // Kept before the connection check, which may end this call and leave the rest to the
    // accepted-connection packet.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    hostPeer->AttachPlugin(*m_RegistrationClient);
    if (!EnsureRegistrationConnection())
        return;
    // The result is ignored on purpose of the call: a registration sends its row even when no cell
    // changed, unlike SendHostUpdate. It must run before SendHostRow, which sends m_HostCells as
    // they are.
    UpdateHostData();
    m_LastHostUpdateTime = now;
    SendHostRow(false);
    if (DebugLevel() > 1)
    {
        const bool nat = m_HostCells[kCellNat].cell.number != 0.0;
        LogString(FormatString("Sent host registration to master server, registering a %sNAT assisted game as\n "
                               "\"%s\", %d, %d, %s, \"%s\"",
                               nat ? "" : "non-", m_GameName.c_str(), CellInt(m_HostCells[kCellConnectedPlayers].cell),
                               CellInt(m_HostCells[kCellPlayerLimit].cell),
                               m_HostCells[kCellPasswordProtected].cell.number != 0.0 ? "password protected"
                                                                                       : "not password protected",
                               m_Comment.c_str())
                      .c_str());
    }
    m_Registered = true;
}

// True only if the host's peer is connected now, so callers must send nothing on false. False
// covers three cases: no host, a connection that could not be begun, and one just begun, which
// alone sets m_PendingRegistrationConnect.
bool MasterServerInterface::EnsureRegistrationConnection()
{
    MasterServerNetworkHost* host = s_NetworkHost;
    NetworkPeer* hostPeer = host != nullptr ? host->GetPeer() : nullptr;
    if (hostPeer == nullptr)
        return false;
    ResolveMasterServerAddress();
    if (hostPeer->IsConnected(m_MasterServerAddress) && hostPeer->IsActive())
        return true;
    if (!hostPeer->Connect(m_MasterServerAddress.ToString(false).c_str(), m_MasterServerAddress.port, nullptr, 0, 0,
                           kConnectAttempts, kConnectAttemptIntervalMs))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        Failed(-5);
        // A failed call brings no connection result: the registration is not left pending, so a
        // later one is tried again.
        return false;
    }
    if (DebugLevel() > 0)
        LogString(FormatString("Attempting to connect to master server at %s:%d",
                               m_MasterServerAddress.ToString(false).c_str(), (int)m_MasterServerAddress.port)
                      .c_str());
    m_PendingRegistrationConnect = true;
    return false;
}

// Builds the current values in a copy, compares them with the last stored ones and replaces those
// only on a difference. The result is that difference, so a second call with nothing new returns
// false.
bool MasterServerInterface::UpdateHostData()
{
    MasterServerNetworkHost* host = s_NetworkHost;
    if (host == nullptr)
        return false;
    NetworkPeer* hostPeer = host->GetPeer();
    char addresses[10][16];
    const int addressCount = GetLocalIPv4Addresses(addresses);
    if (addressCount == 0)
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
    // Unless the server is dedicated, its own player is counted too: 3 connections with a limit of
    // 7 are reported as 4 players of 8.
    const int extra = m_IsDedicatedServer ? 0 : 1;

    std::vector<DatabaseCellUpdate> cells = m_HostCells;
    cells[kCellNat].cell.SetNumber(host->GetUseNat() ? 1.0 : 0.0);
    cells[kCellGameName].cell.SetText(m_GameName);
    cells[kCellConnectedPlayers].cell.SetNumber(host->GetConnectedPlayers() + extra);
    cells[kCellPlayerLimit].cell.SetNumber(host->GetConnectionLimit() + extra);
    cells[kCellPasswordProtected].cell.SetNumber(hostPeer != nullptr && !hostPeer->GetIncomingPassword().empty() ? 1.0
                                                                                                                : 0.0);
    // Only the filled slots are sent: two addresses make 32 bytes. ProcessHostListReply splits the
    // cell by the same 16-byte slots.
    cells[kCellIPAddress].cell.SetBytes(addresses, 16 * (size_t)addressCount);
    cells[kCellPort].cell.SetNumber(host->GetPort());
    cells[kCellComment].cell.SetText(m_Comment);

    bool changed = false;
    // Stops at the first difference. Names and types need no comparison because they are fixed in
    // the constructor.
    for (int i = 0; i < kHostCellCount && !changed; ++i)
    {
        const DatabaseCell& before = m_HostCells[i].cell;
        const DatabaseCell& after = cells[i].cell;
        changed = before.isEmpty != after.isEmpty || before.number != after.number || before.bytes != after.bytes;
    }
    if (changed)
        m_HostCells = std::move(cells);
    return changed;
}

// Sends the stored cells without refreshing them. An m_Identifier of -1 means none was received,
// and callers then pass false for withIdentifier.
void MasterServerInterface::SendHostRow(bool withIdentifier)
{
    m_RegistrationClient->UpdateRow(m_GameType, std::string(), 1, withIdentifier, (uint32_t)m_Identifier, m_HostCells,
                                    m_MasterServerAddress);
}

void MasterServerInterface::SendHostUpdate()
{
    // The connection must be checked first. UpdateHostData stores the new values, so running it
    // without a connection would use up the change and the next call would find nothing to send.
    if (!EnsureRegistrationConnection() || !UpdateHostData())
        return;
    // Moved on only when a row goes out. Once the interval has passed, UpdateNetworking therefore
    // compares the data on each call until something changes.
    m_LastHostUpdateTime = UnixNow();
    if (m_Identifier == -1)
    {
        SendHostRow(false);
        if (DebugLevel() > 0)
            LogString("Sent new host update to master server");
    }
    else
    {
        SendHostRow(true);
        if (DebugLevel() > 0)
            LogString(FormatString("Sent host update to master server with identifier %d", m_Identifier).c_str());
    }
    m_Registered = true;
}

void MasterServerInterface::UpdateNetworking()
{
    if (!m_Peer)
        return;
    const time_t now = UnixNow();
    // With a rate of 10 and a row sent at 100, the first update is due at 111. A rate below 1
    // turns updates off, and a game name shorter than 2 characters gets none.
    if (m_UpdateRate >= 1 && m_Registered && now - m_LastHostUpdateTime > m_UpdateRate && m_GameName.size() >= 2 &&
        !m_PendingRegistrationConnect)
        SendHostUpdate();
    if (!m_Peer->IsActive())
        return;
    // The query peer is closed after more than 20 seconds without a query: last asked at 100, it
    // goes at 121. A registration, made or pending, keeps it open.
    if (!m_Registered && !m_PendingRegistrationConnect && now - m_LastQueryTime > 20)
        m_Peer->Shutdown(50, 0, 3);
    // Empties the queue in one call. The loop owns the packet, so it stays valid even when its
    // handler shuts m_Peer down, as a redirect does.
    while (std::unique_ptr<NetPacket> packet = m_Peer->Receive())
        ProcessPacket(*packet);
}

// Returns the state to that of an unused interface, with an update rate of 10. Only m_Peer is shut
// down; the connection held by the host's own peer is not closed here.
void MasterServerInterface::ShutdownNetworking()
{
    if (m_Peer)
        m_Peer->Shutdown(100, 0, 3);
    m_HostList.clear();
    // Also forgets an address that was set or came from a redirect, so the next request resolves
    // the default host again.
    m_MasterServerAddress = SystemAddress();
    m_MasterServerAddress.port = kDefaultMasterServerPort;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_PendingQuery = false;
    m_PendingRegistrationConnect = false;
    m_Registered = false;
    m_Identifier = -1;
    m_UpdateRate = 10;
    m_IsDedicatedServer = false;
}

// Takes only the query client off the peer; ConnectForQuery attaches it again.
void MasterServerInterface::CloseQueryConnection()
{
    m_Peer->DetachPlugin(m_QueryClient);
}

// Reads the first byte as the packet id and the rest as its body. Connection packets drive the
// pending flags: an accepted one resumes the waiting requests, and a failed one drops them.
void MasterServerInterface::ProcessPacket(const NetPacket& packet)
{
    const std::string from = packet.systemAddress.ToString(true);
    // Only the master server speaks for the master server: anything else (a redirect above all)
    // from another sender is dropped.
    if (packet.systemAddress != m_MasterServerAddress || !m_MasterServerAddress.IsAssigned())
    {
        WarningString(FormatString("Dropped a packet from %s, which is not the master server", from.c_str()).c_str());
        return;
    }
    // Must come before the body is taken: with no bytes, size() - 1 would wrap to a huge length.
    if (packet.data.empty())
        return;
    const int level = DebugLevel();
    const uint8_t* body = packet.data.data() + 1;
    const size_t bodySize = packet.data.size() - 1;
    switch (packet.data[0])
    {
        case kNetConnectionRequestAccepted:
            if (level > 0)
                LogString(FormatString("Connected to master server at %s", from.c_str()).c_str());
            if (m_PendingRegistrationConnect)
            {
                // Cleared before the call, because RegisterHost returns at once while it is set.
                // The same holds for m_PendingQuery and QueryHostList below.
                m_PendingRegistrationConnect = false;
                RegisterHost(m_GameType, m_GameName, m_Comment);
            }
            if (m_PendingQuery)
            {
                m_PendingQuery = false;
                QueryHostList(m_GameType);
            }
            break;
        case kNetConnectionAttemptFailed:
            ErrorString(FormatString("Failed to connect to master server at %s", from.c_str()).c_str());
            Failed(kNetConnectionAttemptFailed);
            m_PendingRegistrationConnect = false;
            m_Registered = false;
            // The query that waited for this connection is over too.
            m_PendingQuery = false;
            break;
        case kNetAlreadyConnected:
            WarningString("Already connected to the master server, the server probably hasn't cleaned up because of an "
                          "abrupt disconnection.");
            Failed(kNetAlreadyConnected);
            m_PendingQuery = false;
            break;
        case kNetDisconnectionNotification:
            if (level > 0)
                LogString("Disconnected from master server");
            Disconnected(kNetDisconnectionNotification);
            m_PendingQuery = false;
            break;
        case kNetConnectionLost:
            if (s_NetworkHost != nullptr && s_NetworkHost->IsServer())
            {
                if (level > 0)
                    LogString("Lost connection to master server, reconnecting and resending host info");
                // A server does not report the loss to the game. If the peer is no longer
                // connected, SendHostUpdate begins a new connection and raises this flag again,
                // and the row follows on acceptance.
                m_PendingRegistrationConnect = false;
                m_Registered = false;
                SendHostUpdate();
            }
            else
            {
                ErrorString("Connection with master server lost");
                Disconnected(kNetConnectionLost);
                m_PendingQuery = false;
            }
            break;
        case kNetConnectionBanned:
            ErrorString("Temporarily banned from the master server");
            Failed(kNetConnectionBanned);
            break;
        case kNetDatabaseQueryReply:
            ProcessHostListReply(packet);
            break;
        case kNetDatabaseUnknownTable:
            ErrorString("Unkown game type");
            break;
        case kNetDatabaseIncorrectPassword:
            ErrorString("Incorrect master server password");
            break;
        case kMasterServerIdentifier:
        {
            ByteReader in(body, bodySize);
            uint32_t identifier;
            if (!in.U32(identifier))
            {
                WarningString("Dropped a malformed identifier message from the master server");
                break;
            }
            if (level > 0)
                LogString(FormatString("Received identifier %u from master server", identifier).c_str());
            Event(3);
            // From now on SendHostUpdate sends its rows with this identifier.
            m_Identifier = (int)identifier;
            break;
        }
        case kMasterServerRedirect:
            ProcessRedirect(packet);
            break;
        case kMasterServerMessage:
        {
            ByteReader in(body, bodySize);
            uint32_t length;
            std::vector<uint8_t> text;
            // A length of 0 is valid and logs nothing; a length the reader cannot fill drops the
            // message.
            if (!in.U32(length) || (length > 0 && !in.Bytes(text, length)))
            {
                WarningString("Dropped a malformed text message from the master server");
                break;
            }
            if (length > 0)
            {
                const std::string message(text.begin(), text.end());
                LogString(FormatString("Message from master server: %s", message.c_str()).c_str());
            }
            break;
        }
        default:
            WarningString(
                FormatString("Unknown message from master server (%s) %d", from.c_str(), (int)packet.data[0]).c_str());
            break;
    }
}

// Replaces the whole host list. An unreadable reply leaves it empty, and event 4 is sent in that
// case too, so a waiting game always hears of the reply.
void MasterServerInterface::ProcessHostListReply(const NetPacket& packet)
{
    if (DebugLevel() > 0)
        LogString("Incoming host list query response from master server.");
    DatabaseTable table;
    const bool read = table.Deserialize(packet.data.data() + 1, packet.data.size() - 1);
    m_HostList.clear();
    if (read)
        for (const DatabaseRow& row : table.rows)
        {
            const std::vector<DatabaseCell>& cells = row.cells;
            // The size test comes first because it guards the indexes up to 12. A row without a
            // game name, address bytes, port or guid is skipped alone, and the rows after it are
            // still read.
            if (cells.size() < 13 || !HasText(cells[5]) || cells[9].isEmpty || cells[9].bytes.empty() ||
                CellInt(cells[10]) == 0 || !HasText(cells[12]))
            {
                ErrorString("Received malformed data in the host list from the master server\n");
                continue;
            }
            HostData host;
            host.useNat = CellInt(cells[4]);
            // Comes from the last request stored here, not from the row.
            host.gameType = m_GameType;
            host.gameName = cells[5].Text();
            host.connectedPlayers = CellInt(cells[6]);
            host.playerLimit = CellInt(cells[7]);
            host.passwordProtected = CellInt(cells[8]) != 0;
            host.port = CellInt(cells[10]);
            host.comment = cells[11].isEmpty ? std::string() : cells[11].Text();
            host.guid = cells[12].Text();
            const std::vector<uint8_t>& ip = cells[9].bytes;
            // 48 bytes hold three slots; 40 is an error. The host is listed either way, in the
            // second case without an address.
            if (ip.size() % 16 != 0)
                ErrorString(
                    FormatString("Malformed data inside IP information packet. Size was %f", (double)ip.size()).c_str());
            else
                for (size_t slot = 0; slot < ip.size() / 16; ++slot)
                {
                    const char* text = (const char*)ip.data() + 16 * slot;
                    // The search is bounded to the slot, so text without an end never runs into
                    // the next one. The first empty or unended slot ends the list, and the
                    // addresses before it are kept.
                    const void* end = std::memchr(text, '\0', 16);
                    // A slot is a text of at most 15 characters: one without its end is not read.
                    if (end == nullptr || text[0] == '\0')
                        break;
                    host.IP.push_back(std::string(text, (const char*)end));
                }
            m_HostList.push_back(std::move(host));
        }
    Event(4);
}

// Moves to a new master server and facilitator. Both addresses are read before anything changes,
// so a malformed packet leaves the current ones in force.
void MasterServerInterface::ProcessRedirect(const NetPacket& packet)
{
    ByteReader in(packet.data.data() + 1, packet.data.size() - 1);
    SystemAddress master, facilitator;
    if (!ReadSystemAddress(in, master) || !ReadSystemAddress(in, facilitator))
    {
        WarningString("Dropped a malformed redirect from the master server");
        return;
    }
    const int level = DebugLevel();
    MasterServerNetworkHost* host = s_NetworkHost;
    NetworkPeer* hostPeer = host != nullptr ? host->GetPeer() : nullptr;
    if (host != nullptr)
    {
        const SystemAddress oldFacilitator = host->GetFacilitatorAddress();
        if (hostPeer != nullptr)
            hostPeer->CloseConnection(oldFacilitator, true, 0, 3);
        // Saved before the next line overwrites it in the host.
        host->SetPreviousFacilitatorAddress(oldFacilitator);
        host->SetFacilitatorAddress(facilitator);
        if (hostPeer != nullptr && hostPeer->IsConnected(host->GetPreviousFacilitatorAddress()) &&
            !hostPeer->Connect(facilitator.ToString(false).c_str(), facilitator.port, nullptr, 0, 0, kConnectAttempts,
                               kConnectAttemptIntervalMs))
            ErrorString("Internal problem connecting to new facilitator address");
        host->SetOldMasterServerAddress(m_MasterServerAddress);
    }
    // Kept because the server branch closes the old connection after the member has changed. The
    // member must change before SendHostUpdate or the repeated query, which both connect to it,
    // and ProcessPacket accepts packets from that address alone.
    const SystemAddress oldMaster = m_MasterServerAddress;
    m_MasterServerAddress = master;
    m_PendingRegistrationConnect = false;
    m_Registered = false;
    // A server moves its registration and is done; only the other case moves the host list query.
    if (host != nullptr && host->IsServer())
    {
        if (hostPeer != nullptr)
            hostPeer->CloseConnection(oldMaster, true, 0, 3);
        if (level > 0)
        {
            LogString(FormatString("Redirecting master server host updates to %s", master.ToString(true).c_str()).c_str());
            LogString(FormatString("Changing facilitator location to %s", facilitator.ToString(true).c_str()).c_str());
        }
        SendHostUpdate();
        return;
    }
    if (level > 0)
    {
        LogString(
            FormatString("Redirecting master server host list queries to %s", master.ToString(true).c_str()).c_str());
        LogString(FormatString("Changing facilitator location to %s", facilitator.ToString(true).c_str()).c_str());
    }
    // The old query connection goes before the query is repeated, so that the repeat runs against
    // the new address.
    m_Peer->Shutdown(200, 0, 3);
    CloseQueryConnection();
    RepeatHostListQuery();
}

QUARN_IMPLEMENT_SERIALIZE(MasterServerInterface)
QUARN_IMPLEMENT_ENGINE_CLASS(MasterServerInterface, nullptr, nullptr, nullptr);
