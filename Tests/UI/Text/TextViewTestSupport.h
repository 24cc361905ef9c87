#pragma once

// Text views in an editor tree without a window: the window shared data, a
// headless renderer at "ui.window" and a dynamic palette at "ui.palette"
// under "ui", over the synthetic solid-block fonts (as the font object
// "shared::fonts.solid") and image sets of the wrapper tests. Palette
// colours: "Text", "Hover", "Select", "SelectText", "C1", "C2", "A", "A[2]",
// each a solid colour of its own.

#include "Core/CAttrMap.h"
#include "Core/CCoreCreators.h"
#include "Core/CLog.h"
#include "Core/Object/ObjectTestSupport.h"
#include "Graphics/CColor.h"
#include "Graphics/CLinearBitmap.h"
#include "Support/UI/CHeadlessRenderer.h"
#include "Support/UI/CSwatchView.h"
#include "TextTestSupport.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Params/CDynListObject.h"
#include "UI/Params/UIParamsCreators.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/TextCreators.h"
#include "UI/Views/CDynamicPalette.h"
#include "UI/Views/CRenderClock.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Views/ViewsCreators.h"

#include <map>
#include <string>
#include <vector>

namespace zul::test {

using Attrs = std::vector<std::pair<std::string, std::string>>;

inline CodeNode textNode(const char* tag, const char* name, Attrs attrs, std::vector<CodeNode> children = {})
{
    return CodeNode{tag, name, std::move(attrs), std::move(children)};
}

struct PaletteEntry {
    const char* name;
    uint8_t red, green, blue;
};

const PaletteEntry kPaletteEntries[] = {
    {"Text", 200, 200, 200},     {"Hover", 40, 40, 120}, {"Select", 30, 110, 60},
    {"SelectText", 250, 250, 0}, {"C1", 220, 30, 30},    {"C2", 30, 30, 220},
    {"A", 10, 200, 200},         {"A[2]", 200, 10, 200}, {"Dim", 90, 90, 90},
};

// Tag test:dyn-list: one list of the texts in "items" (separated by ';');
// the item "opens" gives opens a sub-list, items after "na" are not available.
class CTestDynList : public CDynListObject {
public:
    int32_t getChildListId(int32_t listId, int32_t position) override
    {
        return listId == 0 && position == getAttrInt(CString("opens"), -1) ? 1
                                                                           : CDynList::getChildListId(listId, position);
    }
    CError* getListItems(int32_t listId, CStringList& out) override
    {
        if (listId != 0)
            return nullptr;
        CStringList items;
        getAttrStringCopy(CString("items")).split(items, ';', true);
        const int32_t unavailableFrom = getAttrInt(CString("na"), 1000);
        for (int i = 0; i < items.count(); ++i) {
            out.add(*items[i]);
            recordItem(listId, i, i, i >= unavailableFrom);
        }
        return nullptr;
    }
};

// Tag test:selection-probe: notes the selected paragraph of the text view
// "ui.root.text" whenever its message "seen" runs.
class CSelectionProbe : public CObject {
public:
    static void declareMembers(CClassInfo* info)
    {
        CObject::declareMembers(info);
        ZUL_MESSAGE_HANDLER(info, CSelectionProbe, "seen", onSeen);
    }
    CError* onSeen()
    {
        auto* view = dynamic_cast<CTextView*>(findObject(CString("ui.root.text")));
        seen.push_back(view ? view->wrapper->selectedParagraph : -100);
        return nullptr;
    }
    std::vector<int32_t> seen;
};

class TextViewTest : public TextWrapperTest {
protected:
    void SetUp() override
    {
        TextWrapperTest::SetUp();
        static bool registered = false;
        if (!registered) {
            registered = true;
            static const CCreatorRecord testCreators[] = {
                ZUL_CREATOR("test:headless-renderer", CHeadlessRenderer),
                ZUL_CREATOR("test:dyn-list", CTestDynList),
                ZUL_CREATOR("test:selection-probe", CSelectionProbe),
                ZUL_CREATOR_TABLE_END,
            };
            EXPECT_EQ(CCreatorRegistry::registerTable(kViewsCreators), nullptr);
            EXPECT_EQ(CCreatorRegistry::registerTable(kUIParamsCreators), nullptr);
            EXPECT_EQ(CCreatorRegistry::registerTable(kTextCreators), nullptr);
            EXPECT_EQ(CCreatorRegistry::registerTable(testCreators), nullptr);
        }
        CRenderClock::set(0);
        m_root = new CObject;
        m_root->makeRoot();
        m_root->setNotifyServer(new CNotifyServer);
        m_ui = addObject(*m_root, "ui:ui-event-bridge", "ui");
        m_sharedData =
            dynamic_cast<CWindowSharedData*>(addObject(*m_ui, "ui:window-shared-data", "window-shared-data"));
        m_renderer = dynamic_cast<CHeadlessRenderer*>(addObject(*m_ui, rendererTag(), "window"));
        m_palette = dynamic_cast<CDynamicPalette*>(addObject(*m_ui, "ui:dynamic-palette", "palette"));
        addObject(*m_ui, "ui:global-settings", "global-settings");
        ASSERT_NE(m_renderer, nullptr);
        ASSERT_NE(m_palette, nullptr);
        m_sharedData->registerRenderer(m_renderer->fullName());
        for (const PaletteEntry& entry : kPaletteEntries)
            ASSERT_EQ(m_palette->setColor(CString(entry.name), solidColor(entry.red, entry.green, entry.blue)),
                      nullptr);
    }
    void TearDown() override
    {
        m_root->destroyTree();
        TextWrapperTest::TearDown();
    }
    // The tag of the renderer at "ui.window"; a CHeadlessRenderer.
    virtual const char* rendererTag() const { return "test:headless-renderer"; }

    // A root view of width x height at the UI scale, then the children
    // under it; the first error line ("" on success). The layout runs once.
    std::string buildRoot(std::vector<CodeNode> children, double width = 256, double height = 256, double scale = 1.0)
    {
        CodeNode root{
            "ui:view",
            "root",
            {{"is-root-view", "1"}, {"window", "ui.window"}, {"width", number(width)}, {"height", number(height)}},
            {}};
        CObject* built = nullptr;
        CError* error = buildCodeNode(*m_ui, root, &built);
        auto* view = dynamic_cast<CView*>(built);
        if (view) {
            m_renderer->setRootView(view);
            view->area->store().setUIScale(scale);
        }
        for (size_t i = 0; i < children.size() && !error && view; ++i)
            error = buildCodeNode(*view, children[i]);
        if (!error && view)
            error = view->area->update();
        return firstLine(error);
    }

    // A text view under the root at (0, 0) with the attributes.
    std::string buildText(Attrs attrs, std::vector<CodeNode> children = {}, double scale = 1.0)
    {
        Attrs all{{"placement", "overlay"}, {"alignment-h", "left"}, {"alignment-v", "top"}};
        all.insert(all.end(), attrs.begin(), attrs.end());
        return buildRoot({textNode("ui:textview", "text", all, std::move(children))}, 256, 256, scale);
    }

    CTextView* text(const char* path = "ui.root.text") const
    {
        return dynamic_cast<CTextView*>(m_root->findObject(CString(path)));
    }

    // The synthetic fonts given to the view's wrapper (the font object path
    // takes the skin's fonts); the layout runs again.
    void useSolidFonts(CTextView& view, double scale = 1.0)
    {
        view.wrapper->setFonts(fonts.slots, scale);
        view.area->forceAreaUpdate();
        view.area->queueCompactSizeUpdate();
        ASSERT_EQ(firstLine(view.area->update()), "");
    }

    static std::string firstLine(CError* error)
    {
        std::string line;
        if (error && error->lineCount() > 0)
            line = textOf(error->line(0));
        delete error;
        return line;
    }

    const CColor* paletteColor(const char* name) { return m_palette->getColor(CString(name), 0); }

    std::vector<std::string> paragraphs(CTextView& view)
    {
        std::vector<std::string> result;
        for (int p = 0; p < view.wrapper->paragraphCount(); ++p)
            result.push_back(test::text(view.wrapper->getParagraph(p).text));
        return result;
    }

    CObject* m_root = nullptr;
    CObject* m_ui = nullptr;
    CWindowSharedData* m_sharedData = nullptr;
    CHeadlessRenderer* m_renderer = nullptr;
    CDynamicPalette* m_palette = nullptr;
};

} // namespace zul::test
