/*
 * Prepares what the audio value list tests share: a bridge type registered once for the suite, a
 * UI parameter template added to the tree before each test, and builders for bridges and lists.
 * The builders attach to ui, so they work only after SetUp.
 */
#include "UI/Params/Base/AudioListsTestSupport.h"

#include "Core/CAttrMap.h"
#include "Core/CCreatorRegistry.h"

namespace zul::uiparams_test {

// The name given to addTemplate has to match the "ui-param-tag" that makeList passes, or lists
// find no template.
void addUIParamTemplate(CObject& parent)
{
    CObject* templ = nullptr;
    ASSERT_EQ(firstLine(parent.addChild(templ, CString("core:object"), CString("uiparam-template"), false)), "");
    templ->setDefinition(new CTagTemplate("ui:ui-param"));
    parent.addTemplate(CString("uiparam"), templ);
}

void AudioListsTest::SetUpTestSuite()
{
    UIParamsTest::SetUpTestSuite();
    // Static storage keeps the records alive after this function returns.
    static const CCreatorRecord table[] = {
        ZUL_CREATOR("test:list-bridge", CListBridge),
        ZUL_CREATOR_TABLE_END,
    };
    ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(table)), "");
}

void AudioListsTest::SetUp()
{
    UIParamsTest::SetUp();
    addUIParamTemplate(*ui);
}

CListBridge* AudioListsTest::makeListBridge(const char* name, std::vector<double> values,
                                            std::vector<std::string> texts)
{
    // Values and texts are filled in after the build without announcing a change, so make the
    // bridge before the list that reads it.
    auto* bridge = built<CListBridge>(ui, "test:list-bridge", name);
    if (bridge) {
        bridge->values = std::move(values);
        bridge->texts = std::move(texts);
    }
    return bridge;
}

CValueListAudio* AudioListsTest::makeList(const char* name, const char* mode,
                                          std::vector<std::pair<const char*, std::string>> attrs, std::string* error)
{
    // The defaults go in front, so the caller's attributes follow them.
    attrs.insert(attrs.begin(), {{"mode", mode}, {"ui-param-tag", "uiparam"}});
    CObject* made = nullptr;
    const std::string line = build(ui, "ui:value-list", name, attrs, &made);
    if (error)
        *error = line;
    else
        EXPECT_EQ(line, "") << name;
    // Null means a failed build or an object of another type.
    return line.empty() ? dynamic_cast<CValueListAudio*>(made) : nullptr;
}

std::vector<std::string> AudioListsTest::items(const CValueList& list)
{
    return itemTexts(list);
}

std::vector<std::string> itemTexts(const CValueList& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.texts().count(); ++i)
        texts.push_back(text(*list.texts()[i]));
    return texts;
}

} // namespace zul::uiparams_test
