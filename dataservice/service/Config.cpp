/*
 * Loads the JSON configuration and derives the version text from it; either failure is logged and
 * returns false.
 */
#include "dataservice/service/Config.h"

#include "tesselcore/runtime/LogRecord.h"

CConfig& CConfig::GetInstance()
{
    static CConfig instance;
    return instance;
}

bool CConfig::ReadInitFile(std::wstring path)
{
    // Replaces the held document before any check, so a failed read loses the previous one.
    json = norvane::tessel::Json::Load(path);
    if (json == nullptr) {
        TESSEL_LOG(Error) << L"Json配置文件不存在!";
        return false;
    }
    const std::shared_ptr<norvane::tessel::Json> versions = json->Get(L"/version");
    if (versions == nullptr || !json->IsArray(L"/version") || json->GetLength(L"/version") == 0) {
        TESSEL_LOG(Error) << L"版本号配置不存在!";
        return false;
    }
    version = L"V" + versions->Get(0)->GetString(L"/version-number", L"");
    return true;
}
