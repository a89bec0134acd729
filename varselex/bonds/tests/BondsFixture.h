#pragma once

#include "varselex/bonds/BondInformation.h"
#include "varselex/bonds/BondTable.h"

#include "BondListPeer.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace norvane::tessel::test {

// Every test downloads into a fresh folder (the current one and the resource base) that already holds
// an old bond list file.
class BondsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        ResourceLoader::ReleaseInstance();
        ResourceLoader::CreateInstance();
        ResourceLoader::GetInstance()->SetBaseUrl(folder.BaseUrl());
        std::filesystem::create_directories(folder.Path() / "Resources" / "config");
        WriteFile(BondFile(), kOldList);
        BondTable::Clear();
        BondInformation::GetInstance()->Clear();
    }

    void TearDown() override
    {
        BondTable::Clear();
        BondInformation::GetInstance()->Clear();
        ResourceLoader::ReleaseInstance();
        std::filesystem::current_path(previous_);
    }

    std::filesystem::path BondFile() const { return folder.Path() / "Resources" / "config" / "BondsInfo"; }

    // Downloads from a peer of the mode; what the download printed on standard error.
    std::string DownloadFrom(BondListPeer::Options options)
    {
        BondListPeer peer(std::move(options));
        BondTable::SetServiceHost(peer.Address());
        ::testing::internal::CaptureStderr();
        BondTable::Download();
        return ::testing::internal::GetCapturedStderr();
    }

    static constexpr const char* kOldList = R"([{"bondCode":"110001","secCode":"600001","conversionPrice":"1"}])";
    TempFolder folder;

private:
    std::filesystem::path previous_;
};

}  // namespace norvane::tessel::test
