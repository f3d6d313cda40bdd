// Arbitrary datagrams into a networking peer's decoder and arbitrary packets (table replies,
// identifiers, redirects, text messages) into the master-server client. The input is records of
// a kind byte, a 16-bit length and that many bytes: kind bit 0 clear sends the bytes to the peer
// as a datagram from the master server's address (kind bit 1 set: from another port), and the
// packets the peer hands on go to the client as the network manager would pass them; bit 0 set
// gives the bytes to the client as one packet (from the master, or from elsewhere with bit 1).
// Kind bit 2 set takes no bytes: the length is milliseconds by which the clock moves on, then the
// peer runs a round of its timers (pings, time-outs of the remotes an input connected) and its
// packets go to the client.
//
// The peer runs no network thread and both the peer and the client read a clock that only the
// input moves, starting from the same time for every input: an input takes the same path in
// every run, however the machine's load spaces its steps.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "platform/network/NetworkPeer.h"
#include "player/MasterServerInterface.h"

namespace
{
void IgnoreMessage(const char*, int) {}

int64_t g_NowMs = 0;

int64_t FuzzNetworkClock()
{
    return g_NowMs;
}

time_t FuzzUnixClock()
{
    return (time_t)(g_NowMs / 1000);
}

void HandOn(NetworkPeer& peer, MasterServerInterface& client)
{
    while (std::unique_ptr<NetPacket> packet = peer.Receive())
        client.ProcessPacket(*packet);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        StartEngineRuntime();
        MasterServerInterface::SetMessageSinkForTests(&IgnoreMessage);
        MasterServerInterface::SetClockForTests(&FuzzUnixClock);
        SetNetworkClockForTesting(&FuzzNetworkClock);
        SetNetworkPeerThreadForTesting(false);
        return true;
    }();
    (void)started;
    g_NowMs = 0;

    auto* client = static_cast<MasterServerInterface*>(
        CreateObjectOfClass(MasterServerInterface::kClassID, 0, kMemManager, kCreateObjectDefault));
    client->SetMasterServerAddress("127.0.0.1");
    const SystemAddress master = client->GetMasterServerAddress();
    SystemAddress other = master;
    other.port ^= 1;

    NetworkPeer peer;
    peer.Startup(8, 1, 0);
    peer.SetMaximumIncomingConnections(8);
    size_t at = 0;
    while (at + 3 <= size)
    {
        const uint8_t kind = data[at];
        const size_t length = (size_t)data[at + 1] | ((size_t)data[at + 2] << 8);
        at += 3;
        if ((kind & 4) != 0)
        {
            g_NowMs += (int64_t)length;
            peer.TickForTesting();
            HandOn(peer, *client);
            continue;
        }
        const size_t take = length < size - at ? length : size - at;
        const SystemAddress& from = (kind & 2) != 0 ? other : master;
        if ((kind & 1) == 0)
        {
            peer.HandleDatagram(from, data + at, take);
            HandOn(peer, *client);
        }
        else
        {
            NetPacket packet;
            packet.systemAddress = from;
            packet.data.assign(data + at, data + at + take);
            client->ProcessPacket(packet);
        }
        at += take;
    }
    peer.Shutdown(0);
    DeleteObject(client);
    return 0;
}
