/*
 * Answers whether the machine has a network connection and whether it runs over carrier data or a
 * local network. An override, when set, is the answer; otherwise Unix-like systems list their
 * interfaces and classify them, a browser build asks the navigator, and other platforms assume a
 * local network. The classification takes a plain list, so it works without touching the system.
 * It judges by interface state, names and addresses and sends no traffic.
 */
#include "platform/io/network.h"

#include <string_view>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace platform {

namespace {

std::optional<Reachability>& overrideValue() {
    static std::optional<Reachability> value;
    return value;
}

bool isCarrierName(std::string_view name) {
    // Compares prefixes, so "rmnet_data0" matches "rmnet"; substr stops at the end of a name
    // shorter than the prefix, which then simply fails to match.
    for (std::string_view prefix : {"wwan", "rmnet", "ppp", "ccmni", "pdp_ip"})
        if (name.substr(0, prefix.size()) == prefix) return true;
    return false;
}

}  // namespace

const char* toString(Reachability r) {
    switch (r) {
        case Reachability::NotReachable:
            return "not reachable";
        case Reachability::ViaCarrierData:
            return "carrier data";
        case Reachability::ViaLocalAreaNetwork:
            return "local-area network";
    }
    return "?";
}

Reachability Network::classify(const std::vector<NetworkInterface>& interfaces) {
    bool carrier = false;
    for (const NetworkInterface& i : interfaces) {
        if (!i.up || !i.running || i.loopback || !i.hasAddress) continue;
        // A usable non-carrier interface decides at once, while a carrier one is just remembered,
        // so order doesn't matter: rmnet0 followed by wlan0 gives the local network.
        if (!isCarrierName(i.name)) return Reachability::ViaLocalAreaNetwork;
        carrier = true;
    }
    return carrier ? Reachability::ViaCarrierData : Reachability::NotReachable;
}

std::vector<NetworkInterface> Network::interfaces() {
    std::vector<NetworkInterface> out;
#if !defined(__EMSCRIPTEN__) && (defined(__unix__) || defined(__APPLE__))
    ifaddrs* list = nullptr;
    // A failed listing returns an empty vector, which classify() reports as NotReachable.
    if (getifaddrs(&list) != 0) return out;
    // The system lists an entry per address, so one interface can appear several times under the
    // same name.
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        NetworkInterface i;
        i.name = a->ifa_name ? a->ifa_name : "";
        i.up = (a->ifa_flags & IFF_UP) != 0;
        i.running = (a->ifa_flags & IFF_RUNNING) != 0;
        i.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET) {
            auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            uint32_t ip = ntohl(in->sin_addr.s_addr);
            i.hasAddress = ip != 0 && (ip >> 16) != 0xA9FE;  // not 0.0.0.0, not 169.254/16
        } else if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET6) {
            auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
            const uint8_t* b = in6->sin6_addr.s6_addr;
            // Link-local is fe80::/10: the mask keeps the second byte's top two bits, so fe80 to
            // febf match and fec0 does not.
            bool linkLocal = b[0] == 0xFE && (b[1] & 0xC0) == 0x80;
            i.hasAddress = !linkLocal && !IN6_IS_ADDR_UNSPECIFIED(&in6->sin6_addr);
        }
        out.push_back(std::move(i));
    }
    freeifaddrs(list);
#endif
    return out;
}

Reachability Network::reachability() {
    if (overrideValue()) return *overrideValue();
#if defined(__EMSCRIPTEN__)
    // The browser's own idea of being online; outside a browser (node) there is no navigator.
    // clang-format off
    int online = EM_ASM_INT({ return (typeof navigator !== 'undefined' && navigator.onLine) ? 1 : 0; });
    // clang-format on
    return online ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable;
#elif defined(__unix__) || defined(__APPLE__)
    return classify(interfaces());
#else
    // No way to list interfaces here: assume the usual desktop connection.
    return Reachability::ViaLocalAreaNetwork;
#endif
}

void Network::setOverride(std::optional<Reachability> r) {
    overrideValue() = r;
}

std::optional<Reachability> Network::currentOverride() {
    return overrideValue();
}

}  // namespace platform
