#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "core/serialize/SerializeMacros.h"
#include "platform/network/LightweightDatabase.h"
#include "platform/network/NetworkPeer.h"

// One host of a host list.
struct HostData
{
    int useNat = 0;
    std::string gameType;
    std::string gameName;
    int connectedPlayers = 0;
    int playerLimit = 0;
    std::vector<std::string> IP;
    int port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

// What registration needs of the network manager (slot 13), which this player does not have: a
// test or a future network manager supplies it. Without one, a registration answers "host not
// running" (event 2).
class MasterServerNetworkHost
{
public:
    virtual ~MasterServerNetworkHost() = default;
    virtual bool IsServer() const = 0;
    // The running peer and its port; null when the host does not run.
    virtual NetworkPeer* GetPeer() = 0;
    virtual int GetPort() const = 0;
    virtual int GetConnectedPlayers() const = 0;
    virtual int GetConnectionLimit() const = 0;
    virtual bool GetUseNat() const = 0;
    // 0 warnings and errors only, 1 also infos, 2 everything.
    virtual int GetDebugLevel() const = 0;
    virtual SystemAddress GetFacilitatorAddress() const = 0;
    virtual void SetFacilitatorAddress(const SystemAddress& address) = 0;
    virtual void SetPreviousFacilitatorAddress(const SystemAddress& address) = 0;
    virtual SystemAddress GetPreviousFacilitatorAddress() const = 0;
    virtual void SetOldMasterServerAddress(const SystemAddress& address) = 0;
};

// The master-server client (manager slot 14, class ID 155): registers this host under a game type
// on a master server and fetches the hosts registered under one, over our networking peer. The
// master answers with table replies and three messages of its own (200 identifier, 201 redirect,
// 202 text). Results reach scripts as "OnFailedToConnectToMasterServer",
// "OnDisconnectedFromMasterServer" and "OnMasterServerEvent", sent to every active game object.
// Packets count only when they come from the master server's address. Main thread; the peer runs
// its own network thread.
class MasterServerInterface : public GlobalGameManager
{
public:
    static constexpr int kClassID = kMasterServerInterfaceClassID;
    static constexpr uint16_t kDefaultMasterServerPort = 23466;

    enum : uint8_t
    {
        kMasterServerIdentifier = 200,
        kMasterServerRedirect = 201,
        kMasterServerMessage = 202,
    };

    MasterServerInterface(MemoryLabel label, ObjectCreationMode mode);
    ~MasterServerInterface() override;

    int GetClassID() const override { return kClassID; }
    QUARN_DECLARE_SERIALIZE(MasterServerInterface)

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void QueryHostList(const std::string& gameType);
    void UpdateNetworking() override;
    void ShutdownNetworking() override;
    void ProcessPacket(const NetPacket& packet);

    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    void ClearHostList() { m_HostList.clear(); }
    int GetIdentifier() const { return m_Identifier; }
    bool IsRegistered() const { return m_Registered; }
    bool IsQueryPending() const { return m_PendingQuery; }
    bool IsRegistrationConnectPending() const { return m_PendingRegistrationConnect; }
    SystemAddress GetMasterServerAddress() const { return m_MasterServerAddress; }
    // A dotted quad or host name, resolved when set; port kept.
    void SetMasterServerAddress(const std::string& host);
    void SetMasterServerPort(uint16_t port) { m_MasterServerAddress.port = port; }
    void SetUpdateRate(int seconds) { m_UpdateRate = seconds; }
    int GetUpdateRate() const { return m_UpdateRate; }
    void SetDedicatedServer(bool dedicated) { m_IsDedicatedServer = dedicated; }
    NetworkPeer& GetOwnPeer() { return *m_Peer; }
    // The eight cells of the host row last built.
    const std::vector<DatabaseCellUpdate>& GetHostCells() const { return m_HostCells; }

    // The network manager's part; null for none.
    static void SetNetworkHost(MasterServerNetworkHost* host);
    static MasterServerNetworkHost* GetNetworkHost();
    // The master server's default host name (the bundle's "QuarnMasterServerHost"); empty until
    // set, and then no address resolves.
    static void SetDefaultMasterServerHost(const std::string& host);
    static const std::string& GetDefaultMasterServerHost();
    // Seconds of the wall clock; tests replace it.
    static void SetClockForTests(time_t (*clock)());
    // Where the three messages go (every active game object); tests record them instead.
    typedef void (*MessageSink)(const char* messageName, int value);
    static void SetMessageSinkForTests(MessageSink sink);

private:
    bool ResolveMasterServerAddress();
    void ConnectForQuery();
    bool EnsureRegistrationConnection();
    bool UpdateHostData();
    void SendHostUpdate();
    void SendHostRow(bool withIdentifier);
    void ProcessHostListReply(const NetPacket& packet);
    void ProcessRedirect(const NetPacket& packet);
    void CloseQueryConnection();
    void RepeatHostListQuery() { QueryHostList(m_GameType); }
    int DebugLevel() const;

    std::unique_ptr<NetworkPeer> m_Peer;
    LightweightDatabaseClient m_QueryClient;
    std::unique_ptr<LightweightDatabaseClient> m_RegistrationClient;
    bool m_PendingRegistrationConnect = false;
    bool m_PendingQuery = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    int m_Identifier = -1;
    bool m_Registered = false;
    time_t m_LastHostUpdateTime = 0;
    SystemAddress m_MasterServerAddress;
    int m_UpdateRate = 10;
    std::vector<DatabaseCellUpdate> m_HostCells;
    bool m_IsDedicatedServer = false;
    time_t m_LastQueryTime = 0;
};

template <class TransferFunction>
void MasterServerInterface::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
}

// Local IPv4 addresses of interfaces that are up, 127.0.0.1 excepted, in 16-byte text slots (at
// most 10); the area holds 160 bytes, zero past the last address. Returns the count.
int GetLocalIPv4Addresses(char (&slots)[10][16]);
