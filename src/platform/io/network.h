#pragma once
// Whether the device could reach a network right now, as the bonus offers need to know. This
// only looks at the device's own state (its network interfaces, or the browser's online flag):
// it never opens a connection.
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class Reachability { NotReachable, ViaCarrierData, ViaLocalAreaNetwork };

const char* toString(Reachability r);

// One network interface as the system lists it (one entry per address).
struct NetworkInterface {
    std::string name;      // "eth0", "wlan0", "wwan0", "lo"...
    bool up = false;       // administratively up
    bool running = false;  // has a carrier / link
    bool loopback = false;
    bool hasAddress = false;  // a routable IPv4 or IPv6 address (link-local ones do not count)
};

class Network {
  public:
    // The override if one is set, else what the device reports.
    static Reachability reachability();
    // Forces the answer (the runner's --network on|off); nullopt returns to the device's.
    static void setOverride(std::optional<Reachability> r);
    static std::optional<Reachability> currentOverride();

    // The decision from a list of interfaces: a usable interface with a mobile-data name
    // (wwan*, rmnet*, ppp*, ccmni*, pdp_ip*) means carrier data, any other usable one a
    // local-area network, which wins when both are present. Usable = up, running, not
    // loopback, with an address.
    static Reachability classify(const std::vector<NetworkInterface>& interfaces);
    // The system's interfaces (empty where they cannot be listed).
    static std::vector<NetworkInterface> interfaces();
};

}  // namespace platform
