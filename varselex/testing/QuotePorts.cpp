#include "varselex/testing/QuotePorts.h"

#include "backendthird/FileEncrypter.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace norvane::tessel::test {

void UseQuotePorts(const TempProgramFolder& program, const std::vector<int>& ports)
{
    std::string text;
    {
        const FileEncrypter guard("");
        const std::shared_ptr<Json> config = Json::Load(L"/config/config.json");
        const std::shared_ptr<Json> servers = config->Get(L"/Servers/0/server");
        for (std::size_t index = 0; index < ports.size(); ++index) {
            const std::shared_ptr<Json> server = servers ? servers->Get(static_cast<int>(index)) : nullptr;
            if (server == nullptr) {
                throw std::runtime_error("config.json has fewer than " + std::to_string(ports.size()) + " quote servers");
            }
            server->Set(L"/port", std::to_wstring(ports[index]));
        }
        text = Utility::ConvertString(config->Stringify(true));
    }
    const std::filesystem::path plain = program.File("/config/config.json");
    WriteFile(plain, text);
    FileEncryptHelper::GetInstance()->EncryptFile(plain.string(), program.File("/config/configen.json").string());
    std::filesystem::remove(plain);
}

}  // namespace norvane::tessel::test
