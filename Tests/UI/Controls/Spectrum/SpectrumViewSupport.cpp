/*
 * Builds the editor tree that the spectrum view tests run on and feeds it by hand. SetUp registers
 * the creators once per process, then adds the exchange, swatch, selector, ranges, bridges and
 * templates that a view's attributes refer to by name. A test next builds its views through
 * makeSpectrum or makeRoot, and only then can spectrum(), setList() and presentFlags() find them.
 * Spectra made by item() reach the views through the exchange, while parameter values and data
 * items travel through the bridges.
 */
#include "SpectrumViewSupport.h"

#include "Core/CTimerClass.h"
#include "UI/Controls/Spectrum/SpectrumCreators.h"
#include "UI/Params/UIParamsCreators.h"

namespace zul::spectrum_test {

// Looks up with find, so reading an element never adds an entry to the map the tests inspect. An
// element without an item falls back to the base bridge.
const CDataBlock& CDataBridge::getDataItem(int, int element, int)
{
    const auto found = items.find(element);
    return found == items.end() ? CListBridge::getDataItem(0, element, 0) : found->second;
}

void CDataBridge::setDataItem(int, int element, int, const CDataBlock& data)
{
    // Overwrites the element's earlier item, and the counter rises even then. Unlike setValue,
    // this does not call changed().
    items[element] = data;
    ++dataWrites;
}

void CDataBridge::setValue(double value)
{
    // Replaces the whole list: a bridge holding three values has one afterwards.
    values = {value};
    EXPECT_EQ(messageOf(changed()), "");
}

namespace {

void registerOnce()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the registrations, so a failed one is reported once and not tried again by the
    // next test.
    registered = true;
    static const CCreatorRecord testCreators[] = {
        ZUL_CREATOR("test:data-bridge", CDataBridge),
        ZUL_CREATOR_TABLE_END,
    };
    EXPECT_EQ(CCreatorRegistry::registerTable(kUIParamsCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(kSpectrumCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(testCreators), nullptr);
    delete CTimerClass::instance().init(CString("Test Spectrum "));
}

} // namespace

void SpectrumViewTest::SetUp()
{
    ViewsTest::SetUp();
    registerOnce();
    CObject* made = nullptr;
    ASSERT_EQ(messageOf(m_ui->addChild(made, CString("ui:viz-exchange"), CString("viz-exchange"), false)), "");
    exchange = dynamic_cast<CVizExchange*>(made);
    ASSERT_NE(exchange, nullptr);
    // The colour enters the palette before the swatch that names it is built.
    ASSERT_EQ(messageOf(m_palette->setColor(CString("Spectrum A"), solidColor(250, 200, 40))), "");
    ASSERT_EQ(build(node("ui:color-swatch", "swatch", {},
                         {node("core:object", "a", {{"is-color", "1"}, {"index", "0"}, {"color", "Spectrum A"}})})),
              "");
    ASSERT_EQ(build(node("ui:param-group-selector", "groups", {})), "");
    ASSERT_EQ(build(node("ui:min-max", "gain", {{"min", "-100"}, {"max", "0"}})), "");
    ASSERT_EQ(build(node("ui:min-max", "freq", {{"min", "20"}, {"max", "20000"}, {"is-log", "1"}})), "");
    for (const char* name : {"filled", "slope", "smoothing", "data"})
        ASSERT_EQ(build(node("test:data-bridge", name, {})), "") << name;
    addCodeTemplate(*m_ui, "spectrum-timer", "core:timer", node("core:timer", "", {}));
    addCodeTemplate(*m_ui, "ui:ui-param", "ui:ui-param", node("ui:ui-param", "", {}));
}

CodeNode SpectrumViewTest::spectrumNode(const char* name, Attrs attrs, std::vector<CodeNode> children)
{
    const Attrs common = {{"placement", "full"},       {"width", "full"},
                          {"height", "full"},          {"min-max", "ui.gain"},
                          {"min-max-freq", "ui.freq"}, {"color-swatch", "ui.swatch"},
                          {"color-index", "0"},        {"group-selector", "ui.groups"}};
    // The common attributes go in front without merging, so a name the caller repeats is in the
    // list twice, the caller's last.
    attrs.insert(attrs.begin(), common.begin(), common.end());
    const Attrs list = {{"add-empty-value", "0"}, {"is-add-manual-items", "0"}, {"separator-char", ""}};
    children.insert(children.begin(), {node("ui:value-list-manual", "audio-channel-list", list),
                                       node("ui:value-list-manual", "audio-channel-names", list),
                                       node("ui:value-list-manual", "audio-group-name", list)});
    return node("ui:spectrum", name, std::move(attrs), std::move(children));
}

std::string SpectrumViewTest::makeRoot(std::vector<CodeNode> views)
{
    // With the gain range of -100 to 0 dB, 100 rows give one row per dB: a level of -50 dB lies
    // near row 50.
    return build(views_test::rootNode({{"width", "400"}, {"height", "100"}}, std::move(views)));
}

std::string SpectrumViewTest::makeSpectrum(Attrs attrs, std::vector<CodeNode> children)
{
    return makeRoot({spectrumNode("spectrum", std::move(attrs), std::move(children))});
}

CSpectrum* SpectrumViewTest::spectrum(const char* name) const
{
    // Looked up afresh on each call, and null if the object is missing or of another type.
    return dynamic_cast<CSpectrum*>(m_root->findObject(CString((std::string("ui.root.") + name).c_str())));
}

CDataBridge* SpectrumViewTest::bridge(const char* name) const
{
    return dynamic_cast<CDataBridge*>(m_ui->findChild(CString(name)));
}

void SpectrumViewTest::setList(const char* list, const std::vector<std::string>& items, CSpectrum* view)
{
    view = view ? view : spectrum();
    ASSERT_NE(view, nullptr);
    auto* values = dynamic_cast<CValueList*>(view->findChild(CString(list)));
    ASSERT_NE(values, nullptr) << list;
    CStringList texts;
    for (const std::string& text : items)
        texts.add(CString(text.c_str()));
    ASSERT_EQ(messageOf(values->setItems(texts)), "");
}

CAudioVizDataSpectrum* SpectrumViewTest::item(int32_t channel, int32_t group, int32_t slot, double power, int32_t bins)
{
    auto* made = new CAudioVizDataSpectrum;
    made->channel = channel;
    made->group = group;
    made->exportSlot = slot;
    made->sampleRate = 48000.0;
    // Bins run from 0 Hz to half the sample rate inclusive: 1025 bins give 2048, a spacing of
    // 48000 / 2048 = 23.4375 Hz.
    made->fftLength = 2 * (bins - 1);
    made->mode = 0;
    made->duration = 0.3;
    EXPECT_TRUE(made->allocateValues(bins));
    for (int32_t i = 0; i < bins; ++i)
        made->values()[i] = power;
    return made;
}

void SpectrumViewTest::deliver(const char* vizName, CAudioVizDataSpectrum* spectrumItem)
{
    exchange->dispatchVizItem(CString(vizName), spectrumItem);
    // Gives up the caller's reference, so the pointer must not be used after deliver. To send an
    // item again, dispatch it directly and release it at the end.
    spectrumItem->release();
}

std::vector<int> SpectrumViewTest::presentFlags() const
{
    // Covers the view named "spectrum" only, which must exist. The result is empty while that view
    // has no entries.
    std::vector<int> flags;
    for (int32_t i = 0; i < spectrum()->heldCount(); ++i)
        flags.push_back(spectrum()->isHeldPresent(i) ? 1 : 0);
    return flags;
}

} // namespace zul::spectrum_test
