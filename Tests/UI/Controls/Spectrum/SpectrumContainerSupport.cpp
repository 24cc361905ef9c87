/*
 * Surrounds a spectrum container with bridges that hold their data in memory, so tests can feed
 * its parameters and see what it writes back. A write is stored first and announced through
 * changed() afterwards, so that listeners read the new state. SetUp creates the bridges, the
 * legend and the templates that makeContainer's attributes name, and must therefore run before it.
 */
#include "SpectrumContainerSupport.h"

namespace zul::spectrum_test {

void CStoringBridge::setValue(int, int element, CUIParamValue value)
{
    // The list grows to reach the element, with zeros in the gap: writing 5 to element 2 of an
    // empty list gives 0, 0, 5. The element must not be negative.
    if (element >= int(values.size()))
        values.resize(size_t(element) + 1, 0.0);
    values[size_t(element)] = value[0];
    ++valueWrites;
    EXPECT_EQ(messageOf(changed()), "");
}

void CStoringBridge::setValueText(int, int element, int, const CString& text)
{
    if (element >= int(texts.size()))
        texts.resize(size_t(element) + 1);
    texts[size_t(element)] = text.chars8();
    // Texts share this counter with numbers, but leave the list of numbers as it is.
    ++valueWrites;
    EXPECT_EQ(messageOf(changed()), "");
}

void CStoringBridge::setDataItem(int group, int element, int component, const CDataBlock& data)
{
    CDataBridge::setDataItem(group, element, component, data);
    EXPECT_EQ(messageOf(changed()), "");
}

void CStoringBridge::reset(int, int element, int, bool, bool)
{
    // Drops the data item alone; numbers and texts stay. An element without an item still counts
    // as a reset.
    items.erase(element);
    ++resets;
    EXPECT_EQ(messageOf(changed()), "");
}

const char* const kContainerParams[8][2] = {
    {"ui-param-import-slots", "slots"},  {"ui-param-spec-underlay-group", "ulg"}, {"ui-param-import-color", "colors"},
    {"ui-param-static-color", "scolor"}, {"ui-param-static-data", "sdata"},       {"ui-param-static-enable", "senable"},
    {"ui-param-static-name", "sname"},   {"ui-param-static-shift", "sshift"},
};

namespace {

void registerContainerBridges()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    static const CCreatorRecord creators[] = {
        ZUL_CREATOR("test:storing-bridge", CStoringBridge),
        ZUL_CREATOR_TABLE_END,
    };
    EXPECT_EQ(CCreatorRegistry::registerTable(creators), nullptr);
}

} // namespace

void SpectrumContainer::SetUp()
{
    SpectrumViewTest::SetUp();
    registerContainerBridges();
    // Column 0 is the parameter's name and column 1 its bridge's, which makeContainer refers to as
    // "ui." plus that name.
    for (const auto& param : kContainerParams)
        ASSERT_EQ(build(node("test:storing-bridge", param[1], {})), "") << param[1];
    ASSERT_EQ(build(node("core:object", "legend", {})), "");
    addCodeTemplate(*m_ui, "spectrum-tpl", "ui:spectrum", spectrumNode("", {{"viz-name", "spec"}}));
    addCodeTemplate(*m_ui, "label-tpl", "core:object", node("core:object", "", {}));
}

std::string SpectrumContainer::makeContainer(Attrs extra, const std::string& leftOut, std::vector<CodeNode> siblings)
{
    Attrs attrs = {{"placement", "full"},
                   {"width", "full"},
                   {"height", "full"},
                   {"spectrum-tag", "spectrum-tpl"},
                   {"viz-name-extra", "spec-sec"},
                   {"group-selector-extra", "ui.groups"},
                   {"static-spectrum-count-max", "3"},
                   {"export-specstatic-list", "ui.legend"},
                   {"export-label-tag", "label-tpl"}};
    for (auto& pair : extra) {
        bool replaced = false;
        for (auto& existing : attrs)
            if (existing.first == pair.first)
                existing.second = pair.second, replaced = true;
        if (!replaced)
            attrs.push_back(pair);
    }
    std::vector<CodeNode> params;
    // An empty leftOut equals no parameter name, so by default all eight are made.
    for (const auto& param : kContainerParams)
        if (param[0] != leftOut)
            params.push_back(node("ui:ui-param", param[0], {{"bridge", std::string("ui.") + param[1]}}));
    siblings.insert(siblings.begin(), node("ui:spectrum-container", "box", std::move(attrs), std::move(params)));
    const std::string error = makeRoot(std::move(siblings));
    // Looked up even after a failed build, because a test may go on with the container that
    // reported the error.
    box = dynamic_cast<CSpectrumContainer*>(m_root->findObject(CString("ui.root.box")));
    return error;
}

CStoringBridge* SpectrumContainer::store(const char* name) const
{
    return dynamic_cast<CStoringBridge*>(bridge(name));
}

void SpectrumContainer::set(const char* name, std::vector<double> values)
{
    // The whole list is replaced, so a shorter one drops elements. The name must be that of a
    // storing bridge, since the pointer is used unchecked.
    store(name)->values = std::move(values);
    ASSERT_EQ(messageOf(store(name)->changed()), "");
}

std::string SpectrumContainer::zIndexOf(CSpectrum* view)
{
    return view->getAttrStringCopy(CString("z-index")).chars8();
}

} // namespace zul::spectrum_test
