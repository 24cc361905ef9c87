// A description split over files: an include stands for the elements of the
// included fragment, in the scope of templates and defaults where it stands.

#include "CTreeDescription.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace zul {
namespace {

// Each test gets a folder with a random name, so that runs side by side do not share files. Parts
// is made beforehand because an output stream creates a file but not the folder it stands in.
class TreeIncludes : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / ("treec-inc-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(m_folder / "Parts");
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    void write(const std::string& name, const std::string& text) { std::ofstream(m_folder / name) << text; }
    bool load(std::string& message) { return m_description.load((m_folder / "Main.xml").string(), message); }

    std::filesystem::path m_folder;
    CTreeDescription m_description;
};

TEST_F(TreeIncludes, IncludedElementsStandWhereTheIncludeStandsAndShareItsTemplatesAndDefaults)
{
    // The defaults and the template t come before the include, and u is used after it though only
    // the included file defines it, so names are checked in both directions.
    write("Main.xml", "<tree>\n<defaults tags=\"x\" d=\"1\"/>\n<template name=\"t\" base=\"x\" a=\"2\"/>\n"
                      "<first/>\n<include file=\"Parts/Part.xml\"/>\n<u name=\"after\"/>\n</tree>\n");
    // Deeper.xml is named without Parts/, so the path is taken from the folder of the including
    // file, not from that of Main.xml.
    write("Parts/Part.xml", "<fragment>\n<t name=\"inside\"/>\n<template name=\"u\" base=\"y\"/>\n"
                            "<include file=\"Deeper.xml\"/>\n</fragment>\n");
    write("Parts/Deeper.xml", "<fragment><z name=\"deep\"/></fragment>\n");
    std::string message;
    ASSERT_TRUE(load(message)) << message;
    // Templates stay in the tree, for code that makes objects at run time.
    const auto& children = m_description.root().children;
    // Defaults, includes and fragments leave no child of their own. What remains is template t,
    // first, the expanded t, template u, z and the expanded u.
    ASSERT_EQ(children.size(), 6u);
    EXPECT_TRUE(children[0].isTemplate);
    EXPECT_EQ(children[1].tag, "first");
    EXPECT_EQ(children[2].tag, "x");
    EXPECT_EQ(children[2].name, "inside");
    // The use of t becomes an x: a comes from the template, d from the defaults for x. The name is
    // kept in its own field and is not in this list.
    const std::vector<std::pair<std::string, std::string>> attributes = {{"a", "2"}, {"d", "1"}};
    EXPECT_EQ(children[2].attributes, attributes);
    EXPECT_TRUE(children[3].isTemplate);
    EXPECT_EQ(children[4].tag, "z");
    // A template an included file defines serves the elements after the include.
    EXPECT_EQ(children[5].tag, "y");
    EXPECT_EQ(children[5].name, "after");
}

TEST_F(TreeIncludes, FaultsNameTheIncludedFileAndLine)
{
    struct Case {
        std::string part;
        std::string expected;
    };
    // Expected texts carry the line within Part.xml, not that of the include in Main.xml. The last
    // case expects no line number, only the file name.
    const Case cases[] = {
        {"<fragment>\n\n<a>text</a>\n</fragment>\n", "Part.xml:3: text is not part of a description"},
        {"<tree><a/></tree>\n", "Part.xml:1: an included file holds one <fragment> without attributes"},
        {"<fragment>\n<include file=\"Part.xml\"/>\n</fragment>\n", "Part.xml:2: the file includes itself"},
        {"<fragment>\n<include file=\"Part.xml\" other=\"1\"/>\n</fragment>\n",
         "Part.xml:2: an include has the one attribute file and no content"},
        {"<fragment><a>", "Part.xml: "},
    };
    for (const Case& test : cases) {
        write("Main.xml", "<tree>\n<include file=\"Parts/Part.xml\"/>\n</tree>\n");
        write("Parts/Part.xml", test.part);
        // A new string for each case, so a message left by an earlier one cannot satisfy the
        // check.
        std::string message;
        EXPECT_FALSE(load(message)) << test.part;
        EXPECT_NE(message.find(test.expected), std::string::npos) << message;
    }
    write("Main.xml", "<tree>\n<include file=\"Parts/Missing.xml\"/>\n</tree>\n");
    std::string message;
    EXPECT_FALSE(load(message));
    EXPECT_NE(message.find("Missing.xml"), std::string::npos) << message;
}

} // namespace
} // namespace zul
