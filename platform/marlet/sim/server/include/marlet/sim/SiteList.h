#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolm::sim {

// The ports of one quote site of the simulated server; port 0 asks for a free four-digit port.
struct SitePorts {
    std::string site;  // "SH_L2" or "SZ_L2"
    std::vector<int> ports;
};

// One listening port and the sites it serves; port 0 asks for a free four-digit port.
struct ListenPort {
    int port = 0;
    std::vector<std::string> sites;
};

// Reads "SH_L2=7001,7002;SZ_L2=7003"; throws std::invalid_argument saying what is wrong. A port
// is 0 or has four digits, and a site is listed once.
std::vector<SitePorts> parseSiteList(std::string_view text);
std::string formatSiteList(const std::vector<SitePorts>& sites);

// The ports to listen on for a site list: a port listed under two sites serves both; every 0
// is a port of its own.
std::vector<ListenPort> listenPorts(const std::vector<SitePorts>& sites);
// The site list of listening ports, sites in the order they first appear.
std::vector<SitePorts> sitesOf(const std::vector<ListenPort>& ports);

// The market a site serves: "SH" for "SH_L2".
std::string siteMarket(std::string_view site);

}  // namespace tolm::sim
