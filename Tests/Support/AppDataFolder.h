#pragma once

// A temporary folder that both application-data stores use as their root
// while it lives, removed with everything in it at the end.

#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace zul::test {

class AppDataFolder {
public:
    explicit AppDataFolder(const std::string& prefix)
    {
        m_path = std::filesystem::temp_directory_path() /
                 (prefix + std::to_string(std::random_device()()) + "-" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(m_path);
        const CString root(m_path.string().c_str());
        CLocalData::instance().setRoots(root, CString());
        CGlobalData::instance().setRoots(root, CString());
    }
    ~AppDataFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    AppDataFolder(const AppDataFolder&) = delete;
    AppDataFolder& operator=(const AppDataFolder&) = delete;

private:
    std::filesystem::path m_path;
};

} // namespace zul::test
