/*
 * These tests run the client side of host listing and registration against a real NetworkPeer that
 * plays the master on the loopback address. Packets reach the client in two ways: over the wire,
 * with MasterReceives driving client, host and master in turn, or built by FromMaster and handed
 * straight to ProcessPacket. What the client reports to scripts lands in the list behind Sent(),
 * and its clock is s_Now, so the fixture resets both before each test. A registration also needs a
 * running FakeNetworkHost installed first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/tests/ConsoleCapture.h"
#include "platform/network/LightweightDatabase.h"
#include "platform/network/NetworkPeer.h"
#include "player/MasterServerInterface.h"
#include "player/tests/PlayerTestHelpers.h"

namespace
{
// The message sink is a plain function pointer with no user data, so the record has to be
// reachable from a free function. It outlives each test, which is why SetUp clears it.
std::vector<std::pair<std::string, int>>& Sent()
{
    static std::vector<std::pair<std::string, int>> sent;
    return sent;
}

void RecordServerMessage(const char* name, int value)
{
    Sent().push_back({name, value});
}

// Name and value must both match, so a message sent with another value counts as 0. Comparing the
// count with 1 catches a repeated message as well as a lost one.
int CountSent(const std::string& name, int value)
{
    int count = 0;
    for (const auto& entry : Sent())
        count += entry.first == name && entry.second == value ? 1 : 0;
    return count;
}

// Moves only when a test adds to it, so seconds can pass without waiting. The hang guards read
// NetworkNowMs instead and are not affected.
time_t s_Now = 1000;
time_t ServerTestClock()
{
    return s_Now;
}

// A network manager's part for registration: a running peer and its numbers.
class FakeNetworkHost : public MasterServerNetworkHost
{
public:
    NetworkPeer peer;
    bool server = true;
    // The registration test finds 4 and 9 in the row for these two, one more than each.
    int players = 3;
    int limit = 8;

    bool IsServer() const override { return server; }
    NetworkPeer* GetPeer() override { return &peer; }
    // Only a reported number, which the registration test expects in cell 6 of the row; the peer
    // is not started on it.
    int GetPort() const override { return 25000; }
    int GetConnectedPlayers() const override { return players; }
    int GetConnectionLimit() const override { return limit; }
    bool GetUseNat() const override { return false; }
    int GetDebugLevel() const override { return 2; }
    SystemAddress GetFacilitatorAddress() const override { return facilitator; }
    void SetFacilitatorAddress(const SystemAddress& address) override { facilitator = address; }
    void SetPreviousFacilitatorAddress(const SystemAddress& address) override { previousFacilitator = address; }
    SystemAddress GetPreviousFacilitatorAddress() const override { return previousFacilitator; }
    void SetOldMasterServerAddress(const SystemAddress& address) override { oldMaster = address; }

    SystemAddress facilitator, previousFacilitator, oldMaster;
};

// A master server on 127.0.0.1 and a client pointed at it; messages are recorded.
class MasterServerTest : public ::testing::Test
{
protected:
    // The order matters: the master has to be running before its bound port can be read, and the
    // client is pointed at it last. If the startup fails, the assertion ends SetUp and the test
    // body does not run.
    void SetUp() override
    {
        Sent().clear();
        s_Now = 1000;
        MasterServerInterface::SetMessageSinkForTests(&RecordServerMessage);
        MasterServerInterface::SetClockForTests(&ServerTestClock);
        ASSERT_TRUE(master.Startup(8, 2, 0));
        master.SetMaximumIncomingConnections(8);
        // The port is read back from the running peer, so no fixed number has to be free on the
        // machine.
        masterAddress.port = master.GetBoundAddress().port;
        ParseIPv4Address("127.0.0.1", masterAddress.ip);
        client->SetMasterServerAddress("127.0.0.1");
        client->SetMasterServerPort(masterAddress.port);
    }
    // All three are static settings of the class and would carry over into the next test. The
    // registration test, for one, begins by expecting that no host is installed.
    void TearDown() override
    {
        MasterServerInterface::SetNetworkHost(nullptr);
        MasterServerInterface::SetMessageSinkForTests(nullptr);
        MasterServerInterface::SetClockForTests(nullptr);
    }

    // Runs the client's frames (and hands the network host's packets to it, as the network
    // manager would) until the master receives a message, which it returns; incoming-connection
    // notices are counted. The give-up after 60 s is a hang guard only: the peers' threads answer
    // in their own time.
    std::unique_ptr<NetPacket> MasterReceives(FakeNetworkHost* host = nullptr)
    {
        const int64_t end = NetworkNowMs() + 60000;
        while (NetworkNowMs() < end)
        {
            // The client goes first, so that whatever it sends in this frame can reach the master
            // while the loop runs.
            client->UpdateNetworking();
            if (host != nullptr)
                while (std::unique_ptr<NetPacket> packet = host->peer.Receive())
                    client->ProcessPacket(*packet);
            while (std::unique_ptr<NetPacket> packet = master.Receive())
            {
                if (packet->data[0] == kNetNewIncomingConnection)
                {
                    ++connections;
                    // Kept for the reply: the list test has no other way to learn where the
                    // client's peer can be reached.
                    clientAddress = packet->systemAddress;
                    continue;
                }
                // Packets behind this one stay queued in the master for the next call.
                return packet;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Callers must check for null before they read the packet.
        return nullptr;
    }

    // Nothing is sent: the packet only carries the master's address as its sender, which is what
    // the client checks. A test can change that address afterwards to play a stranger.
    NetPacket FromMaster(std::vector<uint8_t> data) const
    {
        NetPacket packet;
        packet.systemAddress = masterAddress;
        packet.data = std::move(data);
        return packet;
    }

    NetworkPeer master;
    SystemAddress masterAddress;
    SystemAddress clientAddress;
    int connections = 0;
    ManagerFixture<MasterServerInterface> client;
};

// Fills the cells by fixed index and leaves 0 to 3 and 11 unset. The kinds set here have to agree
// with the column types the list test gives its table.
DatabaseRow HostRow(uint32_t id, const std::string& name, std::vector<uint8_t> ip, const std::string& guid)
{
    DatabaseRow row;
    row.rowId = id;
    row.cells.resize(13);
    row.cells[4].SetNumber(1);
    row.cells[5].SetText(name);
    // A fraction that tells truncation from rounding: the list must show 2, not 3.
    row.cells[6].SetNumber(2.9);
    row.cells[7].SetNumber(8);
    row.cells[8].SetNumber(0);
    row.cells[9].SetBytes(ip.data(), ip.size());
    row.cells[10].SetNumber(25000);
    // Without a guid cell 12 stays unset, which is how the list test makes a row that the client
    // leaves out.
    if (!guid.empty())
        row.cells[12].SetText(guid);
    return row;
}

// Each address takes a 16-byte slot padded with zeros: two addresses give 32 bytes, the second
// starting at byte 16. The longest dotted IPv4 text has 15 characters, so a zero always ends it.
std::vector<uint8_t> IPSlots(const std::vector<std::string>& addresses)
{
    std::vector<uint8_t> bytes(16 * addresses.size(), 0);
    for (size_t i = 0; i < addresses.size(); ++i)
        std::copy(addresses[i].begin(), addresses[i].end(), bytes.begin() + 16 * i);
    return bytes;
}
}  // namespace

TEST_F(MasterServerTest, HostListQueryConnectsSendsTheVersionedQueryAndReadsTheReply)
{
    ConsoleCapture console;
    client->QueryHostList("puzzle");
    EXPECT_TRUE(client->IsQueryPending());
    client->QueryHostList("other");  // while connecting: nothing

    std::unique_ptr<NetPacket> query = MasterReceives();
    ASSERT_NE(query, nullptr);
    // One connection, and "puzzle" in the bytes below, show that the second call neither connected
    // again nor replaced the waiting game type.
    EXPECT_EQ(connections, 1);
    const std::vector<uint8_t> head = {75, 2, 0, 0, 6, 0, 'p', 'u', 'z', 'z', 'l', 'e'};
    // The length is checked first because the next line builds a vector from that many bytes.
    ASSERT_GE(query->data.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(query->data.begin(), query->data.begin() + head.size()), head);
    DatabaseQueryRequest decoded;
    ASSERT_TRUE(DecodeDatabaseQuery(query->data.data(), query->data.size(), 3, decoded));
    EXPECT_TRUE(decoded.columns.empty());
    // The query stops being pending once it is sent; the master has not replied yet.
    EXPECT_FALSE(client->IsQueryPending());

    DatabaseTable table;
    table.columns.resize(13);
    for (int c : {5, 11, 12})
        table.columns[c].type = kDatabaseText;
    table.columns[9].type = kDatabaseRawBytes;
    // Three rows, two hosts: the first is whole, the second has 20 address bytes, not a multiple
    // of 16, and is kept with an empty address list, and the third has no guid and is dropped.
    table.rows.push_back(HostRow(1, "First", IPSlots({"10.0.0.1", "10.0.0.2"}), "g1"));
    table.rows.push_back(HostRow(2, "Second", std::vector<uint8_t>(20, '1'), "g2"));
    table.rows.push_back(HostRow(3, "Third", IPSlots({"10.0.0.3"}), ""));
    ByteWriter reply;
    reply.U8(kNetDatabaseQueryReply);
    table.Serialize(reply);
    ASSERT_TRUE(master.Send(reply.Data().data(), reply.Data().size(), clientAddress));

    const int64_t end = NetworkNowMs() + 60000;  // a hang guard only
    // Event 4 marks the list as ready, so the hosts are read only after it.
    while (CountSent("OnMasterServerEvent", 4) == 0 && NetworkNowMs() < end)
    {
        client->UpdateNetworking();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(CountSent("OnMasterServerEvent", 4), 1);
    const std::vector<HostData>& hosts = client->GetHostList();
    ASSERT_EQ(hosts.size(), 2u);
    EXPECT_EQ(hosts[0].gameType, "puzzle");
    EXPECT_EQ(hosts[0].gameName, "First");
    EXPECT_EQ(hosts[0].IP, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(hosts[0].connectedPlayers, 2) << "numbers are truncated";
    EXPECT_EQ(hosts[0].port, 25000);
    EXPECT_EQ(hosts[0].guid, "g1");
    EXPECT_EQ(hosts[1].gameName, "Second");
    EXPECT_TRUE(hosts[1].IP.empty());
    EXPECT_EQ(console.CountContaining("Malformed data inside IP information packet. Size was 20.000000"), 1u);
    EXPECT_EQ(console.CountContaining("Received malformed data in the host list from the master server\n"), 1u);

    // The identifier message; a text message whose length runs past the packet is dropped.
    client->ProcessPacket(FromMaster({200, 0x2A, 0, 0, 0}));
    // The four bytes after 200 are read low byte first: 0x2A, 0, 0, 0 is 42.
    EXPECT_EQ(CountSent("OnMasterServerEvent", 3), 1);
    EXPECT_EQ(client->GetIdentifier(), 42);
    client->ProcessPacket(FromMaster({202, 3, 0, 0, 0, 'h', 'i', '!'}));
    EXPECT_EQ(console.CountContaining("Message from master server: hi!"), 1u);
    // The length reads as 65535 with one byte behind it.
    client->ProcessPacket(FromMaster({202, 0xFF, 0xFF, 0, 0, 'x'}));
    // One byte where the identifier takes four, so the 42 from before must stay.
    client->ProcessPacket(FromMaster({200, 1}));
    EXPECT_EQ(client->GetIdentifier(), 42);
    client->ProcessPacket(FromMaster({99}));
    EXPECT_EQ(console.CountContaining("Unknown message from master server (127.0.0.1:" +
                                      std::to_string(masterAddress.port) + ") 99"),
              1u);
}

TEST_F(MasterServerTest, PacketsCountOnlyFromTheMasterServer)
{
    ConsoleCapture console;
    NetPacket stray = FromMaster({201, 1, 0, 0, 10, 0x50, 0, 2, 0, 0, 10, 0x51, 0});
    // Flipping the lowest bit always gives a different port, while the IP stays the master's: a
    // matching IP alone is not enough.
    stray.systemAddress.port ^= 1;
    client->ProcessPacket(stray);
    EXPECT_EQ(client->GetMasterServerAddress(), masterAddress) << "a redirect from anyone else moves nothing";
    stray.data = {200, 5, 0, 0, 0};
    client->ProcessPacket(stray);
    EXPECT_EQ(client->GetIdentifier(), -1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(console.CountContaining("which is not the master server"), 2u);

    // From the master, a redirect moves the queries to the new address.
    client->ProcessPacket(FromMaster({201, 2, 0, 0, 127, 0x50, 0, 3, 0, 0, 127, 0x51, 0}));
    EXPECT_EQ(client->GetMasterServerAddress().ToString(), "127.0.0.2:80");
}

TEST_F(MasterServerTest, ConnectionResultsReachScriptsAndEndTheWaitingQuery)
{
    struct Case
    {
        uint8_t id;
        const char* message;
        int value;
    };
    const Case cases[] = {
        {kNetConnectionAttemptFailed, "OnFailedToConnectToMasterServer", 15},
        {kNetAlreadyConnected, "OnFailedToConnectToMasterServer", 16},
        {kNetDisconnectionNotification, "OnDisconnectedFromMasterServer", 19},
        {kNetConnectionLost, "OnDisconnectedFromMasterServer", 20},
    };
    for (const Case& c : cases)
    {
        Sent().clear();
        // Each case needs a query of its own still waiting, or there would be nothing for the
        // result to end.
        client->QueryHostList("puzzle");
        ASSERT_TRUE(client->IsQueryPending());
        ConsoleCapture console;
        client->ProcessPacket(FromMaster({c.id}));
        EXPECT_EQ(CountSent(c.message, c.value), 1) << (int)c.id;
        EXPECT_FALSE(client->IsQueryPending()) << (int)c.id;
        // Stops the connection attempt this case began, so the next case's query starts from a
        // stopped peer.
        client->GetOwnPeer().Shutdown(0);
    }
    ConsoleCapture console;
    client->QueryHostList("");
    EXPECT_EQ(console.CountContaining("Empty game type given in QueryHostList(), aborting query."), 1u);
}

TEST_F(MasterServerTest, RegistrationNeedsARunningHostThenSendsItsRowOnceConnected)
{
    ConsoleCapture console;
    client->RegisterHost("puzzle", "Board", "hi");
    EXPECT_EQ(CountSent("OnMasterServerEvent", 2), 1) << "no network manager";
    EXPECT_EQ(console.CountContaining("It's not possible to register a host until it is running."), 1u);

    FakeNetworkHost host;
    ASSERT_TRUE(host.peer.Startup(4, 2, 0));
    MasterServerInterface::SetNetworkHost(&host);
    client->RegisterHost("", "Board", "hi");
    client->RegisterHost("puzzle", "", "hi");
    EXPECT_EQ(CountSent("OnMasterServerEvent", 0), 1);
    EXPECT_EQ(CountSent("OnMasterServerEvent", 1), 1);

    client->RegisterHost("puzzle", "Board", "hi");
    EXPECT_TRUE(client->IsRegistrationConnectPending());
    // The registration connects through the host's peer, so its packets must be handed to the
    // client or the row would never be sent.
    std::unique_ptr<NetPacket> row = MasterReceives(&host);
    ASSERT_NE(row, nullptr);
    DatabaseRowUpdate update;
    ASSERT_TRUE(DecodeDatabaseRowUpdate(row->data.data(), row->data.size(), 3, update));
    EXPECT_EQ(update.tableName, "puzzle");
    EXPECT_EQ(update.updateMode, 1);
    // The master has given no identifier yet, so the row goes out without one.
    EXPECT_FALSE(update.hasRowId);
    ASSERT_EQ(update.cells.size(), 8u);
    EXPECT_EQ(update.cells[1].columnName, "Game name");
    EXPECT_EQ(update.cells[1].cell.Text(), "Board");
    EXPECT_EQ(update.cells[2].cell.number, 4) << "the host counts itself";
    EXPECT_EQ(update.cells[3].cell.number, 9);
    EXPECT_EQ(update.cells[6].cell.number, 25000);
    EXPECT_TRUE(client->IsRegistered());
    EXPECT_EQ(console.CountContaining("registering a non-NAT assisted game as\n \"Board\", 4, 9, not password protected, \"hi\""),
              1u);

    // Within 2 seconds of that row a registration does nothing; the periodic update sends only
    // what changed, with the identifier the master gave.
    const size_t before = console.entries().size();
    // The test clock has not moved since the row was sent, so this call must not even log.
    client->RegisterHost("puzzle", "Board", "changed");
    EXPECT_EQ(console.entries().size(), before);
    client->ProcessPacket(FromMaster({200, 9, 0, 0, 0}));
    host.players = 5;
    // From 1000 to 1011, far enough for the periodic update to be due.
    s_Now += 11;
    std::unique_ptr<NetPacket> update2 = MasterReceives(&host);
    ASSERT_NE(update2, nullptr);
    ASSERT_TRUE(DecodeDatabaseRowUpdate(update2->data.data(), update2->data.size(), 3, update));
    EXPECT_TRUE(update.hasRowId);
    EXPECT_EQ(update.rowId, 9u);
    EXPECT_EQ(update.cells[2].cell.number, 6);
}

TEST_F(MasterServerTest, AFailedRegistrationConnectIsNotLeftPending)
{
    FakeNetworkHost host;
    ASSERT_TRUE(host.peer.Startup(1, 2, 0));
    MasterServerInterface::SetNetworkHost(&host);
    // The one slot is taken: nothing answers port 9, and the requests go on for 60 s, longer than
    // the test runs however slowly.
    ASSERT_TRUE(host.peer.Connect("127.0.0.1", 9, nullptr, 0, 0, 600, 100));
    ConsoleCapture console;
    client->RegisterHost("puzzle", "Board", "");
    // A second failure is reported only if the first left nothing pending; otherwise this call
    // would be ignored and the count would stay at 1.
    client->RegisterHost("puzzle", "Board", "");
    EXPECT_EQ(CountSent("OnFailedToConnectToMasterServer", -5), 2);
    EXPECT_FALSE(client->IsRegistrationConnectPending());
    EXPECT_EQ(console.CountContaining("Internal error while attempting to connect to master server\n"), 2u);
}
