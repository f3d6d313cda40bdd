/*
 * These tests drive NetworkPeer and the database encoding through their public calls, mostly with
 * real UDP sockets on the loopback address. In the socket tests a peer's results come back as
 * packets from Receive, whose first byte is the event or message id, so the helpers poll for
 * packets and compare that byte. Two tests also feed hand-built datagrams straight into
 * HandleDatagram, which lets them choose sequence numbers and malformed bytes exactly. The last
 * test replaces the process-wide clock and turns the peer's thread off, then puts both back for
 * the tests that follow. The database test works on byte buffers alone.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/network/LightweightDatabase.h"
#include "platform/network/NetworkPeer.h"

namespace
{
// Connection requests for 60 s before a connect counts as failed: the peers' network threads answer
// in their own time, and only a remote that never answers runs out of them.
constexpr int kPatientAttempts = 600;
constexpr int kPatientAttemptMs = 100;

// Waits for the next packet of `peer`, 60 s at most: a hang guard only, past every time-out the
// tests set, so that a packet a loaded machine is slow to deliver still comes.
std::unique_ptr<NetPacket> Next(NetworkPeer& peer)
{
    // The deadline follows whatever clock SetNetworkClockForTesting has installed. With a clock
    // that stands still this loop would not end without a packet, so the test on its own clock
    // calls Receive directly.
    const int64_t end = NetworkNowMs() + 60000;
    while (NetworkNowMs() < end)
    {
        // Receive does not wait: null means nothing is queued yet, hence the short sleep between
        // polls.
        if (std::unique_ptr<NetPacket> packet = peer.Receive())
            return packet;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return nullptr;
}

// Takes one packet off the queue and answers its first byte. A time-out and an empty packet both
// give 0, which then fails the comparison with a nonzero id.
uint8_t NextId(NetworkPeer& peer)
{
    std::unique_ptr<NetPacket> packet = Next(peer);
    return packet != nullptr && !packet->data.empty() ? packet->data[0] : 0;
}

// The port is in host byte order, as GetBoundAddress and SilentPort give it. Loopback(0) serves
// where only the ip is used, as for the ban list.
SystemAddress Loopback(uint16_t port)
{
    SystemAddress address;
    ParseIPv4Address("127.0.0.1", address.ip);
    address.port = port;
    return address;
}

// A started peer that accepts connections. The port is read back after Startup rather than chosen,
// so no test depends on a fixed port being free.
struct Server
{
    NetworkPeer peer;
    uint16_t port = 0;
    explicit Server(int incoming = 4, const std::string& password = std::string())
    {
        // EXPECT, not ASSERT: GoogleTest's fatal assertions return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(peer.Startup(8, 2, 0));
        peer.SetMaximumIncomingConnections(incoming);
        peer.SetIncomingPassword(password);
        port = peer.GetBoundAddress().port;
    }
};

// Puts the four leading bytes before the fields: Datagram(1, {0}) gives 'Q', 'N', 1, 1, 0. Nothing
// is checked here, so the tests can build broken datagrams with it too.
std::vector<uint8_t> Datagram(uint8_t kind, std::vector<uint8_t> fields)
{
    std::vector<uint8_t> out = {'Q', 'N', 1, kind};
    for (uint8_t byte : fields)
        out.push_back(byte);
    return out;
}

// A UDP socket bound to a loopback port that never answers: a remote that stays silent.
struct SilentPort
{
    int fd = -1;
    uint16_t port = 0;
    // Keeping the port bound matters: datagrams to it are queued and never read, whereas a closed
    // port would make the system answer with an ICMP error. Failure shows only as port 0, which
    // the tests assert against.
    SilentPort()
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        // Zeroed, so the port asked for is 0 and the system picks a free one; getsockname then
        // tells which.
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd, (sockaddr*)&local, sizeof local) != 0)
            return;
        socklen_t length = sizeof local;
        getsockname(fd, (sockaddr*)&local, &length);
        port = ntohs(local.sin_port);
    }
    ~SilentPort() { close(fd); }
};
}  // namespace

TEST(NetworkPeer, ConnectsAndDeliversMessagesInOrderBothWaysUntilTheClientLeaves)
{
    Server server;
    NetworkPeer client;
    ASSERT_TRUE(client.Startup(1, 2, 0));
    // A name that does not resolve fails at once and must not use up the client's single slot, or
    // the next Connect would fail.
    EXPECT_FALSE(client.Connect("not-a-host.invalid", server.port, nullptr, 0, 0, kPatientAttempts, kPatientAttemptMs));
    ASSERT_TRUE(client.Connect("127.0.0.1", server.port, nullptr, 0, 0, kPatientAttempts, kPatientAttemptMs));
    EXPECT_FALSE(client.Connect("127.0.0.1", server.port, nullptr, 0, 0, kPatientAttempts, kPatientAttemptMs))
        << "one connection per address";
    // Counted from Connect on, whether or not the acceptance has arrived yet.
    EXPECT_EQ(client.NumberOfConnections(), 1);
    const SystemAddress serverAddress = Loopback(server.port);

    std::unique_ptr<NetPacket> accepted = Next(client);
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->data, std::vector<uint8_t>{kNetConnectionRequestAccepted});
    EXPECT_EQ(accepted->systemAddress, serverAddress);
    EXPECT_TRUE(client.IsConnected(serverAddress));
    // The server's notice has to be read before the messages, since it comes first in the same
    // queue. It is also the only source of the client's address, whose port the test did not
    // choose.
    std::unique_ptr<NetPacket> incoming = Next(server.peer);
    ASSERT_NE(incoming, nullptr);
    EXPECT_EQ(incoming->data[0], kNetNewIncomingConnection);
    const SystemAddress clientAddress = incoming->systemAddress;

    for (uint8_t i = 0; i < 50; ++i)
    {
        const uint8_t message[] = {100, i};
        ASSERT_TRUE(client.Send(message, sizeof message, serverAddress));
    }
    for (uint8_t i = 0; i < 50; ++i)
    {
        std::unique_ptr<NetPacket> got = Next(server.peer);
        ASSERT_NE(got, nullptr);
        // Comparing the whole packet checks the order and also that each Send arrives as one
        // packet, neither joined nor split.
        EXPECT_EQ(got->data, (std::vector<uint8_t>{100, i}));
    }
    const uint8_t reply[] = {101, 7};
    ASSERT_TRUE(server.peer.Send(reply, sizeof reply, clientAddress));
    std::unique_ptr<NetPacket> answer = Next(client);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->data, (std::vector<uint8_t>{101, 7}));
    // The address is connected here, so the zero length alone is the reason for the refusal; the
    // next check turns that round with a valid length and an unconnected address.
    EXPECT_FALSE(client.Send(reply, 0, serverAddress)) << "empty";
    EXPECT_FALSE(client.Send(reply, sizeof reply, Loopback(1))) << "not connected";

    client.CloseConnection(serverAddress, true);
    // Waiting for the server's notice first proves that the close reached the remote, not just the
    // client's own state.
    EXPECT_EQ(NextId(server.peer), kNetDisconnectionNotification);
    EXPECT_EQ(client.NumberOfConnections(), 0);
}

TEST(NetworkPeer, ConnectionResultsOfRefusalsSilenceAndLoss)
{
    NetworkPeer idle;
    EXPECT_FALSE(idle.Connect("127.0.0.1", 9, nullptr, 0, 0, 1, 10)) << "not active";

    // A port that never answers: every attempt goes unanswered.
    const SilentPort silent;
    ASSERT_NE(silent.port, 0);

    struct Case
    {
        const char* what;
        int incoming;
        std::string serverPassword;
        std::string password;
        bool ban;
        uint8_t expected;
    };
    const Case cases[] = {
        {"full", 0, "", "", false, kNetNoFreeIncomingConnections},
        {"wrong password", 2, "secret", "guess", false, kNetInvalidPassword},
        {"right password", 2, "secret", "secret", false, kNetConnectionRequestAccepted},
        {"banned", 2, "", "", true, kNetConnectionBanned},
    };
    // Each case gets a fresh server and client, so no ban, password or taken slot carries over.
    // Connect answers true even in the refused cases, because it only starts the attempt; the
    // outcome comes later as a packet.
    for (const Case& c : cases)
    {
        Server server(c.incoming, c.serverPassword);
        // The ban must be in place before Connect, or the request could be accepted first.
        if (c.ban)
            server.peer.AddToBanList(Loopback(0).ip);
        NetworkPeer client;
        ASSERT_TRUE(client.Startup(1, 2, 0));
        ASSERT_TRUE(client.Connect("127.0.0.1", server.port, c.password.c_str(), (int)c.password.size(), 0,
                                   kPatientAttempts, kPatientAttemptMs));
        EXPECT_EQ(NextId(client), c.expected) << c.what;
    }

    NetworkPeer client;
    ASSERT_TRUE(client.Startup(1, 2, 0));
    // Three attempts 20 ms apart, so the failure is due after about 60 ms, far inside the wait of
    // NextId.
    ASSERT_TRUE(client.Connect("127.0.0.1", silent.port, nullptr, 0, 0, 3, 20));
    EXPECT_FALSE(client.Connect("127.0.0.1", 9, nullptr, 0, 0, 3, 20)) << "the one slot is taken";
    // Nothing answers this port, so the connection is never made, however the threads run.
    EXPECT_FALSE(client.IsConnected(Loopback(silent.port))) << "not while being made";
    EXPECT_EQ(NextId(client), kNetConnectionAttemptFailed);
    EXPECT_EQ(client.NumberOfConnections(), 0);

    // A connected remote that falls silent is lost after the time-out.
    {
        Server server;
        NetworkPeer quiet;
        // Only this side has the short time-out, and it is this side that must report the loss.
        quiet.SetTimeoutTime(300);
        ASSERT_TRUE(quiet.Startup(1, 2, 0));
        ASSERT_TRUE(quiet.Connect("127.0.0.1", server.port, nullptr, 0, 0, kPatientAttempts, kPatientAttemptMs));
        // The acceptance must be read before the server goes away; otherwise the attempt could end
        // as failed instead of lost.
        ASSERT_EQ(NextId(quiet), kNetConnectionRequestAccepted);
        server.peer.Shutdown(0);  // no notification
        EXPECT_EQ(NextId(quiet), kNetConnectionLost);
    }
}

TEST(NetworkPeer, MessagesAheadOfOrderWaitAndRepeatsAreDroppedAsAreMalformedDatagrams)
{
    Server server;
    SystemAddress remote = Loopback(40000);
    const std::vector<uint8_t> request = Datagram(1, {0});
    // Handing the datagram over directly makes the sender's address a free choice: no socket of
    // this test is behind port 40000.
    server.peer.HandleDatagram(remote, request.data(), request.size());
    // Takes the connection notice off the queue, so that the later Receive calls see messages
    // only.
    EXPECT_EQ(NextId(server.peer), kNetNewIncomingConnection);

    auto message = [&](uint32_t sequence, uint8_t value) {
        // The sequence goes in as four bytes, lowest first, of which only the low two are ever
        // nonzero. The payload is 55 and the value, so the value is data[1] on arrival.
        std::vector<uint8_t> d = Datagram(4, {(uint8_t)sequence, (uint8_t)(sequence >> 8), 0, 0, 55, value});
        server.peer.HandleDatagram(remote, d.data(), d.size());
    };
    message(1, 11);
    EXPECT_EQ(server.peer.Receive(), nullptr) << "sequence 1 waits for 0";
    // Sequence 0 releases the waiting 1 as well, and the second 0 is a repeat. The queue therefore
    // holds 10, then 11, and not a second 10.
    message(0, 10);
    message(0, 10);
    std::vector<uint8_t> got;
    while (std::unique_ptr<NetPacket> packet = server.peer.Receive())
        got.push_back(packet->data[1]);
    EXPECT_EQ(got, (std::vector<uint8_t>{10, 11}));

    // After 0 and 1 the next sequence due is 2. The malformed messages that carry a sequence use
    // 2, so they cannot be held back merely for being early.
    const std::vector<std::vector<uint8_t>> malformed = {
        {}, {'Q'}, {'Q', 'N', 2, 4, 2, 0, 0, 0, 55}, Datagram(4, {2, 0, 0, 0}), Datagram(4, {2, 0}),
        Datagram(1, {5, 'a'}), Datagram(5, {1}), Datagram(99, {}),
    };
    for (const std::vector<uint8_t>& d : malformed)
        server.peer.HandleDatagram(remote, d.data(), d.size());
    // From an address that never connected, only requests count.
    const std::vector<uint8_t> stray = Datagram(4, {0, 0, 0, 0, 55, 1});
    server.peer.HandleDatagram(Loopback(40001), stray.data(), stray.size());
    EXPECT_EQ(server.peer.Receive(), nullptr);
}

TEST(LightweightDatabase, TablesAndRequestsRoundTripAndEveryCutOrBadTypeIsRefused)
{
    DatabaseTable table;
    table.columns = {{"id", kDatabaseNumeric}, {"name", kDatabaseText}, {"ip", kDatabaseRawBytes}};
    table.rows.resize(2);
    table.rows[0].rowId = 7;
    table.rows[0].cells.resize(3);
    table.rows[0].cells[0].SetNumber(3.5);
    table.rows[0].cells[1].SetText("abc");
    // The explicit length carries the zero byte in the middle, which a C string would stop at.
    table.rows[0].cells[2].SetBytes("\x01\x00\x02", 3);
    table.rows[1].rowId = 9;
    // These cells are never set, so they test that an empty cell is still empty after the round
    // trip.
    table.rows[1].cells.resize(3);
    ByteWriter out;
    table.Serialize(out);
    const std::vector<uint8_t> bytes = out.Data();

    DatabaseTable read;
    ASSERT_TRUE(read.Deserialize(bytes.data(), bytes.size()));
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.columns[1].name, "name");
    EXPECT_EQ(read.rows[0].rowId, 7u);
    EXPECT_EQ(read.rows[0].cells[0].number, 3.5);
    EXPECT_EQ(read.rows[0].cells[1].Text(), "abc");
    EXPECT_EQ(read.rows[0].cells[2].bytes, (std::vector<uint8_t>{1, 0, 2}));
    EXPECT_TRUE(read.rows[1].cells[1].isEmpty);

    // Tries every proper prefix, from no bytes to one byte short, so no field may be optional at
    // the end.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(read.Deserialize(bytes.data(), cut)) << "cut at " << cut;
    // `read` held two rows from the good pass; a refused read must not leave them behind.
    EXPECT_TRUE(read.rows.empty());
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(read.Deserialize(longer.data(), longer.size())) << "bytes left over";
    std::vector<uint8_t> badType = bytes;
    badType[2] = 3;
    EXPECT_FALSE(read.Deserialize(badType.data(), badType.size()));
    const uint8_t manyRows[] = {0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_FALSE(read.Deserialize(manyRows, sizeof manyRows)) << "a row count the bytes cannot hold";

    // Requests through a peer that is not connected are refused; their encoding decodes back.
    LightweightDatabaseClient client;
    EXPECT_FALSE(client.QueryTable("t", "", {}, {}, Loopback(1))) << "not attached";
    DatabaseQueryRequest query;
    const uint8_t queryBytes[] = {75, 2, 0, 0, 6, 0, 'p', 'u', 'z', 'z', 'l', 'e', 0, 0, 0, 0, 1, 0, 5, 0, 0, 0};
    ASSERT_TRUE(DecodeDatabaseQuery(queryBytes, sizeof queryBytes, 3, query));
    EXPECT_EQ(query.tableName, "puzzle");
    EXPECT_EQ(query.rowIds, std::vector<uint32_t>{5});
    // The bytes end in the row id 5 as four bytes, lowest first, so dropping one cuts the id
    // short.
    EXPECT_FALSE(DecodeDatabaseQuery(queryBytes, sizeof queryBytes - 1, 3, query));
}

// A peer started without its thread, on a clock the test moves: its timers run on TickForTesting
// alone, at the clock's time, and nothing happens between ticks. Two connection attempts 100 ms
// apart fail at the tick at 200; a remote accepted at 0 with a time-out of 5 s is lost at the
// tick past 5000. The remote is a socket that never answers.
TEST(NetworkPeer, WithoutItsThreadTimersRunOnTicksAtTheTestsClock)
{
    // Static, so that the clock function below can read it without a capture. The initialiser runs
    // only once per process, hence the separate reset.
    static int64_t now = 0;
    now = 0;
    // The other tests' waits read the steady clock: it comes back however this test ends.
    struct Restore
    {
        ~Restore()
        {
            SetNetworkPeerThreadForTesting(true);
            SetNetworkClockForTesting(nullptr);
        }
    } restore;
    // Both hooks must be set before a peer starts, so that it reads this clock from the beginning
    // and gets no thread.
    SetNetworkClockForTesting([] { return now; });
    SetNetworkPeerThreadForTesting(false);

    const SilentPort silent;
    ASSERT_NE(silent.port, 0);

    struct Step
    {
        int64_t at;
        uint8_t event;  // 0: none
    };
    struct Case
    {
        const char* what;
        bool incoming;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"connecting", false, {{0, 0}, {99, 0}, {100, 0}, {199, 0}, {200, kNetConnectionAttemptFailed}}},
        {"connected", true, {{999, 0}, {1000, 0}, {5000, 0}, {5001, kNetConnectionLost}}},
    };
    for (const Case& c : cases)
    {
        // The case before left the clock at its last step, so it goes back to 0 before the new
        // peer can read it.
        now = 0;
        NetworkPeer peer;
        peer.SetTimeoutTime(5000);
        ASSERT_TRUE(peer.Startup(1, 2, 0));
        peer.SetMaximumIncomingConnections(1);
        if (c.incoming)
        {
            // The handed-in request takes the place of a real client. Whatever the peer sends back
            // goes to the silent port, so nothing refreshes the connection after time 0.
            const std::vector<uint8_t> request = Datagram(1, {0});
            peer.HandleDatagram(Loopback(silent.port), request.data(), request.size());
            std::unique_ptr<NetPacket> accepted = peer.Receive();
            ASSERT_NE(accepted, nullptr);
            EXPECT_EQ(accepted->data[0], kNetNewIncomingConnection);
        }
        else
            ASSERT_TRUE(peer.Connect("127.0.0.1", silent.port, nullptr, 0, 0, 2, 100));
        for (const Step& step : c.steps)
        {
            now = step.at;
            // Moving the clock alone must have no effect; the event may come only from the tick
            // that follows.
            EXPECT_EQ(peer.Receive(), nullptr) << c.what << ": nothing before the tick at " << step.at;
            peer.TickForTesting();
            std::unique_ptr<NetPacket> packet = peer.Receive();
            EXPECT_EQ(packet != nullptr ? packet->data[0] : 0, step.event) << c.what << " at " << step.at;
        }
        EXPECT_EQ(peer.NumberOfConnections(), 0) << c.what;
    }
}
