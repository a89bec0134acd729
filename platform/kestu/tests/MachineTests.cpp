/*
 * Checks how the addresses and hardware identifiers of a machine are gathered. FixtureSysfs builds
 * a small sysfs tree in a temporary folder and points the library's root at it, so interface and
 * disk results are fixed. The other tests run on the real machine, where most values cannot be
 * known beforehand. The root and the overrides are put back at the end, so that they do not leak
 * into other tests.
 */
#include "TempFolder.h"

#include <kestu/MachineIdentity.h>
#include <kestu/Network.h>

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include <unistd.h>

namespace {

using kestu::InterfaceAddress;
using kestu::IpMacList;
using kestu::testing::TempFolder;

// A sysfs tree of two physical and one virtual interface, three disks and firmware tables; the
// root goes back to /sys at the end.
class FixtureSysfs : public ::testing::Test {
protected:
    // As in real sysfs, the interfaces backed by hardware have a device entry and docker0 has
    // none. Of the disks, loop0 has no device and sdb is removable, which leaves sdc as the one to
    // identify.
    void SetUp() override {
        const std::pair<const char*, const char*> files[] = {
            {"class/net/eth0/address", "aa:bb:cc:00:00:01\n"},
            {"class/net/eth0/device/vendor", "0x8086\n"},
            {"class/net/eth1/address", "aa:bb:cc:00:00:02\n"},
            {"class/net/eth1/device/vendor", "0x8086\n"},
            {"class/net/docker0/address", "02:42:00:00:00:03\n"},
            {"block/loop0/size", "100\n"},
            {"block/sdb/device/model", "USB Stick\n"},
            {"block/sdb/removable", "1\n"},
            {"block/sdc/device/model", "Samsung SSD 860  \n"},
            {"block/sdc/device/wwid", "t10.ATA Samsung S3Z9NB0K\n"},
            {"block/sdc/removable", "0\n"},
            {"block/sdc/size", "1000215216\n"},
            {"class/dmi/id/product_uuid", "4c4c4544-0031\n"},
        };
        for (const auto& [file, text] : files) {
            m_root.write(file, text);
        }
        kestu::setSysfsRoot(m_root.path().string());
    }
    // Runs after a failed assertion too; without it later tests in this process would look into a
    // removed folder.
    void TearDown() override { kestu::setSysfsRoot("/sys"); }

    TempFolder m_root;
};

TEST_F(FixtureSysfs, SortsInterfacesByKindWithTheLocalOneFirst) {
    // Rows hold the interface, its address, then the flags for IPv6 and loopback.
    const std::vector<InterfaceAddress> addresses = {
        {"lo", "127.0.0.1", false, true},      {"eth0", "10.0.0.2", false, false},
        {"eth0", "fe80::1%eth0", true, false}, {"docker0", "172.17.0.1", false, false},
        {"eth1", "10.0.1.2", false, false},    {"eth1", "10.0.1.3", false, false},
    };
    struct Case {
        const char* name;
        std::string local;
        std::string interfaceName;
        bool ipv4Only;
        IpMacList physical;
        IpMacList virtualOnes;
    };
    const IpMacList docker = {{"172.17.0.1", "02:42:00:00:00:03"}};
    const Case cases[] = {
        {"local on the second interface", "10.0.1.3", "", true,
         {{"10.0.1.2", "aa:bb:cc:00:00:02"}, {"10.0.1.3", "aa:bb:cc:00:00:02"}, {"10.0.0.2", "aa:bb:cc:00:00:01"}},
         docker},
        {"with IPv6", "10.0.0.2", "", false,
         {{"10.0.0.2", "aa:bb:cc:00:00:01"}, {"fe80::1%eth0", "aa:bb:cc:00:00:01"},
          {"10.0.1.2", "aa:bb:cc:00:00:02"}, {"10.0.1.3", "aa:bb:cc:00:00:02"}},
         docker},
        {"loopback local address", "127.0.0.1", "", true,
         {{"10.0.0.2", "aa:bb:cc:00:00:01"}, {"10.0.1.2", "aa:bb:cc:00:00:02"}, {"10.0.1.3", "aa:bb:cc:00:00:02"}},
         docker},
        {"one interface", "", "docker0", true, {}, docker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kestu::IpMacMap map = kestu::mapInterfaceAddresses(addresses, c.local, c.interfaceName, c.ipv4Only);
        // Both kinds must be there even when one list is empty, as with docker0 alone.
        EXPECT_EQ(map.size(), 2u);
        EXPECT_EQ(map.at("physical"), c.physical);
        EXPECT_EQ(map.at("virtual"), c.virtualOnes);
    }
}

TEST_F(FixtureSysfs, DiskAndFirmwareIdentity) {
    EXPECT_EQ(kestu::getDiskId(), "t10.ATA Samsung S3Z9NB0K");
    EXPECT_EQ(kestu::getDiskName(), "Samsung SSD 860");
    // The size file counts 512-byte sectors: 1000215216 * 512 = 512110190592. The trailing blanks
    // of the model are cut.
    EXPECT_EQ(kestu::getDiskInfo(), "name=sdc;model=Samsung SSD 860;serial=t10.ATA Samsung S3Z9NB0K;size=512110190592");
    EXPECT_EQ(kestu::getBiosId(false), "4c4c4544-0031");
    m_root.write("class/dmi/id/product_serial", "CN12345\n");
    EXPECT_EQ(kestu::getBiosId(true), "CN12345");
    // sda has a serial but no wwid, model or size: the serial serves as the identifier and the
    // lacking fields stay empty.
    m_root.write("block/sda/device/serial", "S1\n");
    m_root.write("block/sda/removable", "0\n");
    EXPECT_EQ(kestu::getDiskId(), "S1") << "disks are taken in name order";
    EXPECT_EQ(kestu::getDiskInfo(), "name=sda;model=;serial=S1;size=");
}

TEST(MachineIdentity, OverridesReplaceSingleFunctions) {
    // Taken before the override, so the end of the test can show that nullopt brings the machine's
    // own value back.
    const std::string machineGuid = kestu::getGuid();
    EXPECT_EQ(machineGuid.size(), 32u);
    kestu::overrideMachineIdentity(kestu::MachineIdentity::Guid, "fixed-guid");
    // An empty text is an override too, unlike nullopt.
    kestu::overrideMachineIdentity(kestu::MachineIdentity::BiosId, "");
    EXPECT_EQ(kestu::getGuid(), "fixed-guid");
    EXPECT_EQ(kestu::getBiosId(false), "");
    kestu::overrideMachineIdentity(kestu::MachineIdentity::Guid, std::nullopt);
    kestu::overrideMachineIdentity(kestu::MachineIdentity::BiosId, std::nullopt);
    EXPECT_EQ(kestu::getGuid(), machineGuid);

    char host[256] = {};
    gethostname(host, sizeof host - 1);
    // getUserName is expected to give the host name.
    EXPECT_EQ(kestu::getUserName(), host);
    EXPECT_EQ(kestu::getDiskVolumeSerialNumber().size(), 16u);
#if defined(__x86_64__)
    EXPECT_EQ(kestu::getCpuId(true).size(), 16u);
    EXPECT_FALSE(kestu::getCpuIdEx().empty());
#endif
}

TEST(GetLocalIpMacMap, ListsThisMachinesOwnAddresses) {
    std::set<std::string> own;
    for (const InterfaceAddress& address : kestu::listInterfaceAddresses()) {
        // getLocalIpMacMap leaves out loopback and, with true as its last argument, IPv6, so the
        // expected set must do the same.
        if (!address.loopback && !address.ipv6) {
            own.insert(address.ip);
        }
    }
    std::set<std::string> listed;
    // Both kinds are merged, since which interfaces count as physical depends on the machine.
    for (const auto& [kind, pairs] : kestu::getLocalIpMacMap("", "", true)) {
        for (const auto& [ip, mac] : pairs) {
            listed.insert(ip);
        }
    }
    EXPECT_EQ(listed, own);
    EXPECT_EQ(own.count("127.0.0.1"), 0u);
}

}  // namespace
