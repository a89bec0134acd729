#include "kestu/MachineIdentity.h"

#include "kestu/Strings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif
#include <sys/statvfs.h>
#include <unistd.h>

namespace kestu {

namespace {

std::mutex settingsMutex;
std::string sysfsFolder = "/sys";
// One per MachineIdentity value.
std::array<std::optional<std::string>, 9> overrides;

// The machine's own value, unless a test replaced it.
std::string identity(MachineIdentity which, const std::function<std::string()>& measure) {
    {
        const std::lock_guard<std::mutex> lock(settingsMutex);
        const std::optional<std::string>& replaced = overrides[static_cast<std::size_t>(which)];
        if (replaced) {
            return *replaced;
        }
    }
    return measure();
}

// The trimmed text of a small file, "" when it cannot be read.
std::string readSmallFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::string();
    }
    constexpr std::streamsize longest = 4096;
    std::string text(static_cast<std::size_t>(longest), '\0');
    in.read(text.data(), longest);
    text.resize(static_cast<std::size_t>(in.gcount()));
    return trimWhiteSpaces(text);
}

std::string hex(std::uint64_t value, int digits) {
    char text[17];
    std::snprintf(text, sizeof text, "%0*" PRIX64, digits, value);
    return text;
}

struct Disk {
    std::string name;
    std::string model;
    std::string serial;
    std::string bytes;
};

std::optional<Disk> firstDisk() {
    const std::filesystem::path block = std::filesystem::path(sysfsRoot()) / "block";
    std::error_code error;
    std::vector<std::filesystem::path> devices;
    for (const auto& entry : std::filesystem::directory_iterator(block, error)) {
        devices.push_back(entry.path());
    }
    std::sort(devices.begin(), devices.end());
    for (const std::filesystem::path& device : devices) {
        if (!std::filesystem::exists(device / "device", error) || readSmallFile(device / "removable") != "0") {
            continue;
        }
        Disk disk{device.filename().string(), readSmallFile(device / "device" / "model"), std::string(), std::string()};
        for (const char* source : {"device/serial", "serial", "device/wwid", "wwid"}) {
            disk.serial = readSmallFile(device / source);
            if (!disk.serial.empty()) {
                break;
            }
        }
        // The size file counts 512-byte sectors, whatever the disk's own sector size.
        const std::string sectors = readSmallFile(device / "size");
        std::uint64_t count = 0;
        const auto [end, failure] = std::from_chars(sectors.data(), sectors.data() + sectors.size(), count);
        if (failure == std::errc() && end == sectors.data() + sectors.size() && count <= UINT64_MAX / 512) {
            disk.bytes = std::to_string(count * 512);
        }
        return disk;
    }
    return std::nullopt;
}

std::string diskPart(MachineIdentity which, std::string Disk::*part) {
    return identity(which, [part] {
        const std::optional<Disk> disk = firstDisk();
        return disk ? (*disk).*part : std::string();
    });
}

#if defined(__x86_64__) || defined(__i386__)
std::string cpuSignature() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        return std::string();
    }
    return hex(edx, 8) + hex(eax, 8);
}

std::string cpuBrand() {
    std::array<unsigned, 12> words{};
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
        unsigned* part = &words[leaf * 4];
        if (!__get_cpuid(0x80000002 + leaf, &part[0], &part[1], &part[2], &part[3])) {
            return std::string();
        }
    }
    const char* text = reinterpret_cast<const char*>(words.data());
    return trimWhiteSpaces(std::string(text, strnlen(text, sizeof words)));
}
#else
std::string cpuSignature() {
    return std::string();
}

std::string cpuBrand() {
    return std::string();
}
#endif

}  // namespace

std::string getCpuId(bool) {
    return identity(MachineIdentity::CpuId, cpuSignature);
}

std::string getCpuIdEx() {
    return identity(MachineIdentity::CpuIdEx, cpuBrand);
}

std::string getBiosId(bool) {
    return identity(MachineIdentity::BiosId, [] {
        const std::filesystem::path tables = std::filesystem::path(sysfsRoot()) / "class" / "dmi" / "id";
        const std::string serial = readSmallFile(tables / "product_serial");
        return serial.empty() ? readSmallFile(tables / "product_uuid") : serial;
    });
}

std::string getDiskId() {
    return diskPart(MachineIdentity::DiskId, &Disk::serial);
}

std::string getDiskName() {
    return diskPart(MachineIdentity::DiskName, &Disk::model);
}

std::string getDiskInfo() {
    return identity(MachineIdentity::DiskInfo, [] {
        const std::optional<Disk> disk = firstDisk();
        if (!disk) {
            return std::string();
        }
        return "name=" + disk->name + ";model=" + disk->model + ";serial=" + disk->serial + ";size=" + disk->bytes;
    });
}

std::string getDiskVolumeSerialNumber() {
    return identity(MachineIdentity::DiskVolumeSerialNumber, [] {
        struct statvfs root {};
        return statvfs("/", &root) == 0 ? hex(root.f_fsid, 16) : std::string();
    });
}

std::string getGuid() {
    return identity(MachineIdentity::Guid, [] { return readSmallFile("/etc/machine-id"); });
}

std::string getUserName() {
    return identity(MachineIdentity::UserName, [] {
        std::array<char, 256> name{};
        if (gethostname(name.data(), name.size() - 1) != 0) {
            return std::string();
        }
        return std::string(name.data());
    });
}

void overrideMachineIdentity(MachineIdentity which, std::optional<std::string> text) {
    const std::lock_guard<std::mutex> lock(settingsMutex);
    overrides[static_cast<std::size_t>(which)] = std::move(text);
}

void setSysfsRoot(std::string root) {
    const std::lock_guard<std::mutex> lock(settingsMutex);
    sysfsFolder = std::move(root);
}

std::string sysfsRoot() {
    const std::lock_guard<std::mutex> lock(settingsMutex);
    return sysfsFolder;
}

}  // namespace kestu
