#include "RenderProgram.h"

#include "backendthird/FileEncrypter.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"

#include <gtest/gtest.h>

namespace norvane::tessel::test {

namespace fs = std::filesystem;

RenderProgram::RenderProgram(const std::vector<int>& quotePorts, const std::vector<fs::path>& pages)
{
    std::string text;
    {
        const FileEncrypter guard("");
        const std::shared_ptr<Json> config = Json::Load(L"/config/config.json");
        const std::shared_ptr<Json> servers = config->Get(L"/Servers/0/server");
        for (std::size_t index = 0; index < quotePorts.size(); ++index) {
            const std::shared_ptr<Json> server = servers ? servers->Get(static_cast<int>(index)) : nullptr;
            if (server == nullptr) {
                ADD_FAILURE() << "config.json has fewer than " << quotePorts.size() << " quote servers";
                break;
            }
            server->Set(L"/port", std::to_wstring(quotePorts[index]));
        }
        text = Utility::ConvertString(config->Stringify(true));
    }
    const fs::path plain = program_.File("/config/config.json");
    WriteFile(plain, text);
    FileEncryptHelper::GetInstance()->EncryptFile(plain.string(), program_.File("/config/configen.json").string());
    fs::remove(plain);
    for (const fs::path& folder : pages) {
        fs::copy(folder, Resources(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

ProgramOutcome RenderProgram::Render(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> words{"--root", Resources().string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return RunProgram(VARSELEX_RENDER_PROGRAM, words, work_.Path());
}

}  // namespace norvane::tessel::test
