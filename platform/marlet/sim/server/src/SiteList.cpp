/*
 * Converts the text of a site list to and from ports grouped by site, and regroups those into
 * sites grouped by port and back. Text such as SH_L2=8601,0;SZ_L2=8601 is checked while
 * parseSiteList reads it, and the first broken rule throws std::invalid_argument; the other
 * functions take their lists as given. A port of 0 is special throughout: it may repeat, and its
 * entries are not merged, while a site may hold another number only once.
 */
#include "marlet/sim/SiteList.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace tolm::sim {
namespace {

// Empty pieces are kept, and empty text gives one empty piece, so "SH_L2=" reaches parsePort as
// one empty port and is refused.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

int parsePort(std::string_view text, std::string_view site) {
    int port = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // Text left over after the digits is refused as well, so "8601x" fails although from_chars
    // reads 8601 from it.
    if (error != std::errc() || end != text.data() + text.size() || (port != 0 && (port < 1000 || port > 9999))) {
        throw std::invalid_argument("site " + std::string(site) + ": port '" + std::string(text) +
                                    "' is neither 0 nor four digits (the server lists hold four-character ports)");
    }
    return port;
}

}  // namespace

std::vector<SitePorts> parseSiteList(std::string_view text) {
    std::vector<SitePorts> sites;
    for (std::string_view entry : split(text, ';')) {
        // Skips the empty entry that a trailing or doubled ';' leaves.
        if (entry.empty()) {
            continue;
        }
        const std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos) {
            throw std::invalid_argument("site entry '" + std::string(entry) + "' has no '='");
        }
        SitePorts site{std::string(entry.substr(0, equals)), {}};
        if (site.site != "SH_L2" && site.site != "SZ_L2") {
            throw std::invalid_argument("unknown site '" + site.site + "' (the sites are SH_L2 and SZ_L2)");
        }
        if (std::any_of(sites.begin(), sites.end(), [&](const SitePorts& each) { return each.site == site.site; })) {
            throw std::invalid_argument("site " + site.site + " is listed twice");
        }
        for (std::string_view port : split(entry.substr(equals + 1), ',')) {
            const int number = parsePort(port, site.site);
            if (number != 0 && std::count(site.ports.begin(), site.ports.end(), number) > 0) {
                throw std::invalid_argument("site " + site.site + ": port " + std::string(port) + " is listed twice");
            }
            site.ports.push_back(number);
        }
        sites.push_back(std::move(site));
    }
    if (sites.empty()) {
        throw std::invalid_argument("no site is listed");
    }
    return sites;
}

std::string formatSiteList(const std::vector<SitePorts>& sites) {
    std::string text;
    for (const SitePorts& site : sites) {
        if (!text.empty()) {
            text += ';';
        }
        text += site.site + '=';
        for (std::size_t index = 0; index < site.ports.size(); ++index) {
            text += (index > 0 ? "," : "") + std::to_string(site.ports[index]);
        }
    }
    return text;
}

std::vector<ListenPort> listenPorts(const std::vector<SitePorts>& sites) {
    std::vector<ListenPort> ports;
    for (const SitePorts& site : sites) {
        for (const int port : site.ports) {
            // With SH_L2=8601,0 and SZ_L2=8601,0 the result is 8601 for both sites, 0 for SH_L2
            // and another 0 for SZ_L2.
            const auto shared = std::find_if(ports.begin(), ports.end(),
                                             [port](const ListenPort& each) { return port != 0 && each.port == port; });
            if (shared != ports.end()) {
                shared->sites.push_back(site.site);
            } else {
                ports.push_back({port, {site.site}});
            }
        }
    }
    return ports;
}

// Undoes listenPorts: sites come in the order in which the ports first name them, each with its
// ports in list order.
std::vector<SitePorts> sitesOf(const std::vector<ListenPort>& ports) {
    std::vector<SitePorts> sites;
    for (const ListenPort& port : ports) {
        for (const std::string& name : port.sites) {
            auto site = std::find_if(sites.begin(), sites.end(), [&](const SitePorts& each) { return each.site == name; });
            if (site == sites.end()) {
                // Takes the iterator that insert returns, because growing the vector invalidates
                // the earlier one.
                site = sites.insert(sites.end(), SitePorts{name, {}});
            }
            site->ports.push_back(port.port);
        }
    }
    return sites;
}

// "SH_L2" gives "SH"; a name without '_' comes back whole.
std::string siteMarket(std::string_view site) { return std::string(site.substr(0, site.find('_'))); }

}  // namespace tolm::sim
