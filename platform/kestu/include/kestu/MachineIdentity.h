#pragma once
// The machine's identity texts that the login request carries, and where they are read from.
// Each can be replaced by a fixed text, so that tests can make requests byte for byte alike.

#include <optional>
#include <string>

namespace kestu {

// The flags of getCpuId and getBiosId are accepted and ignored.

// The x86 processor signature and feature bits (CPUID leaf 1) as 16 upper-case hex digits,
// EDX first; "" on other processors.
std::string getCpuId(bool flag);
// The x86 processor's brand text (CPUID leaves 0x80000002-4); "" where there is none.
std::string getCpuIdEx();
// The system's serial number, else its UUID, from the firmware tables (class/dmi/id under the
// sysfs root; both are readable by root only); "" when neither can be read.
std::string getBiosId(bool flag);
// Of the first disk (in name order under block/ of the sysfs root) that has a device and is not
// removable: its serial (or world-wide id), its model, and
// "name=<device>;model=<model>;serial=<serial>;size=<bytes>"; "" each when there is no disk.
std::string getDiskId();
std::string getDiskName();
std::string getDiskInfo();
// The file-system id of "/" as 16 upper-case hex digits.
std::string getDiskVolumeSerialNumber();
// The machine id of /etc/machine-id; "" when it cannot be read.
std::string getGuid();
// The host name.
std::string getUserName();

enum class MachineIdentity { CpuId, CpuIdEx, BiosId, DiskId, DiskName, DiskVolumeSerialNumber, DiskInfo, Guid, UserName };

// Makes the function of `which` return text; no text gives back the machine's own value.
void overrideMachineIdentity(MachineIdentity which, std::optional<std::string> text);

// The folder read as /sys by the identity functions and getLocalIpMacMap; tests point it at a
// fixture. "/sys" until set.
void setSysfsRoot(std::string root);
std::string sysfsRoot();

}  // namespace kestu
