/*
 * Sets up the surroundings a resource test needs and tears them down again. Creator tables and the
 * resource index belong to the process, while the root and the log are new for each test. Tests
 * then call build, which adds objects below that root for destroyTree to remove.
 */
#pragma once

// A shared root with the resource classes registered and the built-in skin
// embedded, and the log lines written meanwhile.

#include "Core/CCoreCreators.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CObject.h"
#include "Core/CResourceIndex.h"
#include "Core/Streams/StreamTestSupport.h"
#include "Support/LogLines.h"
#include "UI/Layout/CRectD.h"
#include "UI/Resources/ResourcesCreators.h"

#include "skinResources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zul::test {

inline CRectD area(double x, double y, double width, double height)
{
    CRectD rect;
    rect.x = x;
    rect.y = y;
    rect.width = width;
    rect.height = height;
    return rect;
}

class ResourcesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // This runs once for each suite that derives from the fixture, and the creators are not
        // unregistered in between, so the flag keeps them from being registered twice. The
        // resource table is cleared after each suite and has to be added again.
        static bool registered = false;
        if (!registered) {
            registered = true;
            EXPECT_EQ(CCreatorRegistry::registerTable(kCoreCreators), nullptr);
            EXPECT_EQ(CCreatorRegistry::registerTable(kResourcesCreators), nullptr);
        }
        ASSERT_TRUE(CResourceIndex::addTable(skinResources));
    }
    static void TearDownTestSuite() { CResourceIndex::clear(); }

    void SetUp() override
    {
        shared = new CObject;
        shared->makeRoot();
        shared->setNotifyServer(nullptr);
        CObject::setSharedRoot(shared);
        log = std::make_unique<LogLines>();
    }
    void TearDown() override
    {
        log.reset();
        shared->destroyTree();
    }

    // Adds a child of tag under parent with the attributes and takes it
    // through its life cycle; the first line of an error, else "".
    std::string build(CObject& parent, const char* tag, const char* name,
                      const std::vector<std::pair<const char*, std::string>>& attrs, CObject** made = nullptr,
                      const std::vector<std::vector<std::pair<const char*, std::string>>>& children = {})
    {
        CObject* child = nullptr;
        CError* error = parent.addChild(child, CString(tag), CString(name), false);
        // Handed out before the error check, so a test can examine an object whose build failed
        // later.
        if (made)
            *made = child;
        if (error)
            return takeMessage(error);
        for (const auto& [attr, value] : attrs)
            child->setAttrString(CString(attr), CString(value.c_str()), false);
        // Children go in between createChilds and initChilds, so initChilds already finds them. A
        // failing step or child skips the steps after it.
        error = child->init();
        error = error ? error : child->createChilds();
        for (size_t i = 0; i < children.size() && !error; ++i) {
            const std::string result = build(*child, "core:object", "child", children[i]);
            if (!result.empty())
                return "child: " + result;
        }
        error = error ? error : child->initChilds();
        return takeMessage(error);
    }

    CObject* shared = nullptr;
    std::unique_ptr<LogLines> log;
};

} // namespace zul::test
