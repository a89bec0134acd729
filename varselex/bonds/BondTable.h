#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace norvane::tessel::test {

// A bond's or a stock's counterpart in the downloaded bond list.
struct BondRelation {
    // The counterpart's code, NUL-terminated.
    char code[12] = {};
    // "STOCK" in a bond's entry, "BOND" in a stock's.
    char kind[8] = {};
    // "SH" or "SZ".
    char market[3] = {};
    double conversionPrice = 0;
};

// The process-wide table of bond relations built from a download of the bond-list service, keyed by
// bond and stock code; the download also rewrites the bond list file "./Resources/config/BondsInfo".
// Every operation may be called from any thread.
class BondTable {
public:
    BondTable() = delete;

    // Fetches the list, rebuilds the table and, when it has entries, replaces the file whole. Why a
    // download gave no list is logged, also on standard error.
    static void Download();
    // As Download, but a transfer under way ends within a second once stopped answers true, and is
    // then not reported.
    static void Download(const std::function<bool()>& stopped);
    // The table of a bond-list answer, a JSON array of bonds: each bond to its stock and each stock to
    // its bond; empty for an answer without bonds.
    static std::map<std::string, BondRelation> Read(const std::string& body);
    static void Clear();
    static bool Empty();
    static std::map<std::string, BondRelation> Entries();

    // The service as "host:port"; the build's VARSELEX_BOND_LIST_HOST unless set.
    static void SetServiceHost(const std::string& hostPort);
    static std::string GetServiceHost();
    // The longest a download may take: 5 s unless a test shortens it.
    static void SetTimeout(std::chrono::milliseconds timeout);
};

}  // namespace norvane::tessel::test
