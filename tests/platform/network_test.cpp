/*
 * Checks how a list of network interfaces becomes one reachability result, and how an override
 * replaces that result. The classification test works on made-up lists, so it needs no network.
 * The override is set through static calls and outlives the test that sets it, which is why that
 * test clears it before it ends.
 */
#include "platform/io/network.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Passes every condition, so a case can break one field and show that this field alone rules the
// interface out.
NetworkInterface usable(const std::string& name) {
    return {name, true, true, false, true};
}

TEST(Network, ClassifiesInterfaces) {
    NetworkInterface down = usable("wlan0");
    down.up = false;
    NetworkInterface noCarrier = usable("eth0");
    noCarrier.running = false;
    NetworkInterface noAddress = usable("eth1");
    noAddress.hasAddress = false;
    NetworkInterface loop = usable("lo");
    loop.loopback = true;

    struct Case {
        std::vector<NetworkInterface> list;
        Reachability want;
    };
    // The second list holds four interfaces with one fault each; accepting a single one would
    // change the result. In the last list the local network wins although carrier data comes
    // first.
    for (const Case& c : std::initializer_list<Case>{
             {{}, Reachability::NotReachable},
             {{loop, down, noCarrier, noAddress}, Reachability::NotReachable},
             {{loop, usable("wlan0")}, Reachability::ViaLocalAreaNetwork},
             {{usable("rmnet_data0")}, Reachability::ViaCarrierData},
             {{usable("wwan0"), usable("ppp0")}, Reachability::ViaCarrierData},
             {{usable("ccmni1"), usable("wlan0")}, Reachability::ViaLocalAreaNetwork},
         })
        EXPECT_EQ(Network::classify(c.list), c.want) << c.list.size() << " interfaces";
}

TEST(Network, OverrideWinsUntilCleared) {
    Network::setOverride(Reachability::NotReachable);
    EXPECT_EQ(Network::reachability(), Reachability::NotReachable);
    Network::setOverride(Reachability::ViaLocalAreaNetwork);
    EXPECT_EQ(Network::reachability(), Reachability::ViaLocalAreaNetwork);
    Network::setOverride(std::nullopt);
    // Asks for the override, not for reachability(), whose answer would now depend on the host.
    EXPECT_FALSE(Network::currentOverride().has_value());
}

#if defined(__linux__)
// Depends on the host: it reads this machine's own interface list and expects the loopback
// interface to be up, as on every ordinary Linux machine and container.
TEST(Network, HostDependentListOfThisMachinesInterfacesHasItsLoopback) {
    auto list = Network::interfaces();
    bool loopback = false;
    for (auto& i : list) loopback = loopback || (i.loopback && i.up);
    EXPECT_TRUE(loopback) << list.size() << " interfaces listed";
}
#endif

}  // namespace
