#pragma once

#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CDataBlock.h"
#include "Core/CFourCC.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryWriteBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace zul {

// Points both application-data stores at a fresh, empty folder of the test's
// own, so that nothing of the machine's own settings is read, and writes
// stored preset lists ('alst' items) into it. The folder goes with the object.
class StoredListFolder {
public:
    StoredListFolder()
    {
        static int counter = 0;
        m_folder = std::filesystem::temp_directory_path() /
                   ("zul-audio-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
                    std::to_string(counter++));
        std::filesystem::create_directories(m_folder);
        CLocalData::instance().setRoots(pathText(m_folder / "local"), CString());
        CGlobalData::instance().setRoots(pathText(m_folder / "global"), CString());
    }
    ~StoredListFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    StoredListFolder(const StoredListFolder&) = delete;
    StoredListFolder& operator=(const StoredListFolder&) = delete;

    // An item of `count` banks, each holding presets of these full names.
    void writeList(bool global, const char* name, const std::vector<std::string>& presetNames, int32_t count = 1)
    {
        CMemoryWriteBuffer buffer;
        EXPECT_EQ(buffer.writeInt(count), nullptr);
        for (int32_t b = 0; b < count; ++b) {
            CAudioPresetBank bank;
            for (const std::string& presetName : presetNames)
                bank.addPreset(CString(presetName.c_str()));
            EXPECT_EQ(bank.write(buffer), nullptr);
        }
        CDataBlock block;
        EXPECT_EQ(buffer.moveTo(block, false), nullptr);
        writeItem(global, name, block);
    }
    void writeItem(bool global, const char* name, const CDataBlock& data)
    {
        CApplicationData& store =
            global ? static_cast<CApplicationData&>(CGlobalData::instance()) : CLocalData::instance();
        EXPECT_TRUE(store.writeItem(CString(name), data, nullptr, fourCC("alst")));
    }

private:
    static CString pathText(const std::filesystem::path& path)
    {
        CString text;
        text.assignUtf8(path.generic_string().c_str());
        return text;
    }

    std::filesystem::path m_folder;
};

} // namespace zul
