// Descriptions the tree compiler must refuse before they take its stack or
// the build machine's memory, and those at its bounds that it still reads.

#include "CTreeDescription.h"

#include "Core/CCompiledTreeWriter.h"
#include "Core/CError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace zul {
namespace {

std::string repeated(const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

std::string nested(int levels)
{
    return "<tree>\n" + repeated("<a>", levels) + repeated("</a>", levels) + "\n</tree>\n";
}

// Each template holds two uses of the one before it, so the last doubles
// the tree steps times over.
std::string doubling(int steps, const std::string& attributes)
{
    std::string text = "<tree>\n<template name=\"t0\" base=\"x\" " + attributes + "/>\n";
    for (int i = 1; i <= steps; ++i)
        text += "<template name=\"t" + std::to_string(i) + "\" base=\"y\"><t" + std::to_string(i - 1) + "/><t" +
                std::to_string(i - 1) + "/></template>\n";
    return text + "<t" + std::to_string(steps) + "/>\n</tree>\n";
}

class TreeDescriptionBounds : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(m_path); }

    // Loads the description from a file; the message when it is refused.
    bool load(const std::string& text, std::string& message)
    {
        m_path = std::filesystem::temp_directory_path() / ("treec-" + std::to_string(std::random_device()()) + ".xml");
        std::ofstream(m_path) << text;
        return m_description.load(m_path.string(), message);
    }

    bool writes()
    {
        CCompiledTreeWriter writer;
        CError* error = m_description.write(writer);
        delete error;
        return error == nullptr;
    }

    std::filesystem::path m_path;
    CTreeDescription m_description;
};

TEST_F(TreeDescriptionBounds, NestingIsBoundedAsReadersBoundIt)
{
    std::string message;
    ASSERT_TRUE(load(nested(256), message)) << message;
    EXPECT_TRUE(writes());
    for (int levels : {257, 2000, 100000}) {
        EXPECT_FALSE(load(nested(levels), message)) << levels;
        EXPECT_NE(message.find(m_path.string() + ":2: the tree is nested deeper than 256 levels"), std::string::npos)
            << message;
    }
}

// A template takes two levels, and a use holds the template's children below
// it: a use of a deep template is as deep as what it expands to.
TEST_F(TreeDescriptionBounds, NestingCountsTemplatesAndWhatTheirUsesExpandTo)
{
    std::string message;
    const std::string deepTemplate =
        "<template name=\"t\" base=\"x\">" + repeated("<a>", 200) + repeated("</a>", 200) + "</template>\n";
    ASSERT_TRUE(load("<tree>\n" + deepTemplate + "<t/></tree>", message)) << message;
    EXPECT_TRUE(writes());
    EXPECT_FALSE(
        load("<tree>\n" + deepTemplate + repeated("<b>", 100) + "<t/>" + repeated("</b>", 100) + "</tree>", message));
    EXPECT_NE(message.find(":3: the tree is nested deeper than 256 levels"), std::string::npos) << message;
    const auto templateAt255 = [](const std::string& content) {
        return "<tree>\n" + repeated("<a>", 254) + "<template name=\"t\" base=\"x\">" + content + "</template>" +
               repeated("</a>", 254) + "</tree>";
    };
    ASSERT_TRUE(load(templateAt255(""), message)) << message;
    EXPECT_TRUE(writes());
    EXPECT_FALSE(load(templateAt255("<a/>"), message));
    EXPECT_NE(message.find(":2: the tree is nested deeper than 256 levels"), std::string::npos) << message;
}

TEST_F(TreeDescriptionBounds, DoublingTemplatesAreRefusedOnceTheyPassTheBound)
{
    std::string message;
    // Fourteen steps make a tree of about 98,000 elements; with the copies
    // made on the way (each template is kept for its uses), fifteen pass
    // 200,000.
    ASSERT_TRUE(load(doubling(14, "a=\"1\""), message)) << message;
    EXPECT_TRUE(writes());
    EXPECT_FALSE(load(doubling(15, "a=\"1\""), message));
    EXPECT_NE(message.find("more than 200000 elements once its templates are expanded"), std::string::npos) << message;
    EXPECT_FALSE(load(doubling(40, "a=\"1\""), message));
    // Long attribute texts reach the text bound with few elements.
    EXPECT_FALSE(load(doubling(12, "a=\"" + std::string(8000, 'v') + "\""), message));
    EXPECT_NE(message.find("more than 16 MiB of text"), std::string::npos) << message;
}

TEST_F(TreeDescriptionBounds, DefaultsCountTowardsTheTextBound)
{
    std::string message;
    const std::string defaults = "<defaults tags=\"x\" d=\"" + std::string(20000, 'v') + "\"/>\n";
    EXPECT_FALSE(load("<tree>\n" + defaults + repeated("<x/>", 1000) + "</tree>", message));
    EXPECT_NE(message.find("more than 16 MiB of text"), std::string::npos) << message;
}

} // namespace
} // namespace zul
