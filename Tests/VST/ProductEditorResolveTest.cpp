// The product's whole editor opened in the stand-in window system: nothing
// its description names is missing. A misspelt attribute silently takes its
// default and a misspelt path, colour or template name shows as a dead
// control or a default colour, so the test fails on every log line of the
// opening and then walks the built tree: colour names in every scheme,
// image sets with their ranges and images, fonts, brush sets, object paths
// and templates. Each failure names the object's full name, the attribute
// and its value. It also saves the opened window as a PNG to look at.
#ifndef _WIN32

#include "Core/CLog.h"
#include "Core/CObject.h"
#include "Core/CObjectDefinition.h"
#include "Core/TestText.h"
#include "EditorWindowImage.h"
#include "Graphics/CImageSet.h"
#include "Graphics/CLinearBitmap.h"
#include "Graphics/CPalette.h"
#include "OpenProductEditorTest.h"
#include "Platform/CWindowSystem.h"
#include "Support/PngWriter.h"
#include "UI/Resources/CBrushSetObject.h"
#include "UI/Resources/CColorSwatch.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/CPaletteObject.h"
#include "UI/Resources/SkinTree.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CDynamicPalette.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace zul::vst_test {
namespace {

// Where an attribute's path is looked up from: the object that holds it, its
// parent (a view's commands name their targets from the view), or below the
// holder (the preset manager names its lists and button rows so).
enum class PathBase { Holder, Parent, Below };

struct PathAttribute {
    const char* name;
    PathBase base;
};

// Attributes whose value is the path of an object of the editor's tree (or
// the shared tree). Every attribute ending in "-path" is one too. Paths into
// the instance's tree ("plugin...."; reached through the interface client)
// are not listed: the editor's tree cannot resolve them.
const PathAttribute kPathAttributes[] = {
    // Targets and views named by others.
    {"target", PathBase::Holder},
    {"result-target", PathBase::Holder},
    {"popup-result-target", PathBase::Holder},
    {"editbox-can-rename-target", PathBase::Holder},
    {"shared-color", PathBase::Holder},
    {"redirect-get-view-at", PathBase::Holder},
    {"message-view", PathBase::Holder},
    {"root-view", PathBase::Holder},
    {"ruled-view", PathBase::Holder},
    {"scrolled-view", PathBase::Holder},
    {"scroller-h", PathBase::Holder},
    {"scroller-v", PathBase::Holder},
    {"scroller-base-view-x", PathBase::Holder},
    {"scroller-base-view-y", PathBase::Holder},
    {"scroller-base-view-y-alt", PathBase::Holder},
    {"spectrum-container", PathBase::Holder},
    {"control-surface", PathBase::Holder},
    {"filter-response", PathBase::Holder},
    {"filter-response-alt", PathBase::Holder},
    {"knob-multichange", PathBase::Holder},
    {"sample-rate-monitor", PathBase::Holder},
    {"text-source", PathBase::Holder},
    {"window-resizer", PathBase::Holder},
    // Bridges, parameters, lists and the editor's end of the instance.
    {"bridge", PathBase::Holder},
    {"threshold-bridge", PathBase::Holder},
    {"ui-param", PathBase::Holder},
    {"value-list", PathBase::Holder},
    {"out-value-list", PathBase::Holder},
    {"shared-attribute", PathBase::Holder},
    {"interface-client", PathBase::Holder},
    {"client-connector", PathBase::Holder},
    {"group-selector", PathBase::Holder},
    {"group-selector-extra", PathBase::Holder},
    {"group-selector-opposite", PathBase::Holder},
    // Rulers and ranges.
    {"ruler-scale", PathBase::Holder},
    {"ruler-channels", PathBase::Holder},
    {"ruler-corr-freqs", PathBase::Holder},
    {"ruler-freq", PathBase::Holder},
    {"ruler-gain", PathBase::Holder},
    {"min-max", PathBase::Holder},
    {"min-max-x", PathBase::Holder},
    {"min-max-y", PathBase::Holder},
    {"min-max-y-alt", PathBase::Holder},
    {"min-max-freq", PathBase::Holder},
    {"min-max-gain", PathBase::Holder},
    // Swatches.
    {"color-swatch", PathBase::Holder},
    {"group-color-swatch", PathBase::Holder},
    // What a view's commands act on.
    {"run-event-target", PathBase::Parent},
    {"state-target", PathBase::Parent},
    {"set-attr-target", PathBase::Parent},
    {"toggle-attr-target", PathBase::Parent},
    {"reset-shared-attr", PathBase::Parent},
    // The preset manager's lists and button rows.
    {"bank-list-path", PathBase::Below},
    {"preset-list-path", PathBase::Below},
    {"bank-buttons-path", PathBase::Below},
    {"preset-buttons-path", PathBase::Below},
};

bool endsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

const PathAttribute* pathAttribute(const std::string& name)
{
    for (const PathAttribute& attribute : kPathAttributes) {
        if (name == attribute.name)
            return &attribute;
    }
    static const PathAttribute kSuffixed = {"-path", PathBase::Holder};
    return endsWith(name, "-path") ? &kSuffixed : nullptr;
}

// What the description still lacks while the files that hold it are under
// way; take an entry off once it has come, so that it is guarded again.
// Templates named by a *-tag that no file defines yet:
const char* const kTemplatesStillToCome[] = {
    "",
};
// Pop-up windows that still log while they open:
// Windows that only other windows build on, never opened themselves.
const char* const kWindowBases[] = {
    "ui:win-preset-manager-small",
};
const char* const kWindowsStillLogging[] = {
    "",
};

template <size_t N> bool listed(const char* const (&list)[N], const std::string& name)
{
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

bool paletteHas(const CPalette& palette, const CString& name)
{
    return palette.colors().contains(name) || palette.sequences().contains(name);
}

// Collects what the built tree names and does not have.
class TreeResolver {
public:
    explicit TreeResolver(CObject& uiRoot) : m_root(uiRoot)
    {
        for (const char* scheme : kSkinPaletteTreeOrder) {
            auto* object = dynamic_cast<CPaletteObject*>(
                uiRoot.findObject(CString((std::string("shared::pal.") + scheme).c_str())));
            if (object && object->dataSet())
                m_schemes.push_back({scheme, object->dataSet()});
            else
                problem(std::string("shared::pal.") + scheme + ": the scheme's palette is missing");
        }
    }

    void walk(CObject& object)
    {
        checkAttributes(object);
        if (auto* view = dynamic_cast<CView*>(&object))
            checkColors(*view);
        if (auto* swatch = dynamic_cast<CColorSwatch*>(&object))
            checkSwatch(*swatch);
        for (int i = 0; i < object.childCount(); ++i)
            walk(*object.childAt(i));
    }

    std::vector<std::string> problems;

private:
    struct Scheme {
        std::string name;
        const CPalette* palette;
    };

    void problem(const std::string& line)
    {
        if (std::find(problems.begin(), problems.end(), line) == problems.end())
            problems.push_back(line);
    }

    void problem(const CObject& object, const std::string& attribute, const std::string& value, const std::string& what)
    {
        problem(narrowOf(object.fullName()) + ": " + attribute + "=\"" + value + "\" " + what);
    }

    void checkAttributes(CObject& object)
    {
        for (auto entry = object.attrs().begin(); entry; entry.next()) {
            const CString* text = entry.value().readString();
            if (!text || text->isEmpty())
                continue;
            const std::string name = narrowOf(entry.key());
            if (const PathAttribute* path = pathAttribute(name))
                checkPath(object, name, *text, *path);
            else if (endsWith(name, "-tag"))
                checkTemplate(object, name, *text);
            else if (name == "image-set")
                checkImageSet(object, *text);
            else if (name == "font-name" && !dynamic_cast<CFontObject*>(object.findObject(*text)))
                problem(object, name, narrowOf(*text), "names no font object");
            else if (name == "brush-set" && !dynamic_cast<CBrushSetObject*>(object.findObject(*text)))
                problem(object, name, narrowOf(*text), "names no brush set");
            else if (name == "palette" && !hasPalette(*text))
                problem(object, name, narrowOf(*text), "names no palette of \"shared::pal\"");
            else if (name == "image-set-range" || name == "image-set-index")
                checkImage(object, name, *text);
        }
    }

    void checkPath(CObject& object, const std::string& name, const CString& value, const PathAttribute& path)
    {
        CObject* base = path.base == PathBase::Parent ? object.parent() : &object;
        CString lookedUp = value;
        if (path.base == PathBase::Below) {
            lookedUp = CString(".");
            lookedUp.append(value);
        }
        // The curve editor hands its min-max, as written, to the hairline
        // views it makes as its children: the path is theirs.
        if (name == "min-max" && object.tag() == "ui:control-surface" && value.length() > 1 && value.at(0) == '^' &&
            !object.getAttrStringCopy(CString("hairlines-tag")).isEmpty())
            lookedUp = value.mid(1);
        if (!base || !base->findObject(lookedUp))
            problem(object, name, narrowOf(value), "names no object");
    }

    // The holder makes a child from the template named, found from it up to
    // the tree's root or in the shared tree; the bare class of that tag would
    // lack what the template gives it.
    void checkTemplate(CObject& object, const std::string& name, const CString& value)
    {
        if (!object.findTemplate(value) && !listed(kTemplatesStillToCome, narrowOf(value)))
            problem(object, name, narrowOf(value), "names no template");
    }

    bool hasPalette(const CString& name) const
    {
        for (const Scheme& scheme : m_schemes) {
            if (narrowOf(name) == scheme.name)
                return true;
        }
        return false;
    }

    void checkImageSet(CObject& object, const CString& value)
    {
        auto* set = dynamic_cast<CImageSetObject*>(object.findObject(value));
        if (!set || !set->dataSet())
            problem(object, "image-set", narrowOf(value), "names no loaded image set");
    }

    // The image set an image range or index refers to: the holder's own, or,
    // for a state or command of a view, its view's.
    const CImageSet* imageSetOf(CObject& object) const
    {
        for (CObject* holder = &object; holder; holder = holder->parent()) {
            CAttrValue* value = holder->attrs().findValue(CString("image-set"));
            const CString* path = value ? value->readString() : nullptr;
            if (path && !path->isEmpty()) {
                auto* set = dynamic_cast<CImageSetObject*>(holder->findObject(*path));
                return set ? set->dataSet() : nullptr;
            }
            if (holder != &object || dynamic_cast<CView*>(holder))
                break;
        }
        return nullptr;
    }

    void checkImage(CObject& object, const std::string& name, const CString& value)
    {
        const CImageSet* set = imageSetOf(object);
        if (!set)
            return;
        const std::string text = narrowOf(value);
        if (name == "image-set-range") {
            if (!set->ranges.find(value))
                problem(object, name, text, "names no range of its image set");
            return;
        }
        CAttrValue* rangeValue = object.attrs().findValue(CString("image-set-range"));
        const CString* rangeName = rangeValue ? rangeValue->readString() : nullptr;
        const auto* range = set->ranges.find(rangeName ? *rangeName : CString());
        const int32_t index = std::atoi(text.c_str()) + (range ? range->value.first : 0);
        if (!set->image(index))
            problem(object, name, text, "names no image of its image set (image " + std::to_string(index) + ")");
    }

    // Every colour name the view's slots give in every colour state it has
    // or its states switch to, in its own palette or in every scheme.
    void checkColors(CView& view)
    {
        CColorSlotTable* table = view.colorSlotTable;
        if (!table)
            return;
        std::vector<CString> states;
        for (int s = 0; s < table->stateNames.count(); ++s)
            states.push_back(*table->stateNames[s]);
        for (int i = 0; i < view.childCount(); ++i) {
            CAttrValue* value = view.childAt(i)->attrs().findValue(CString("color-state"));
            if (const CString* state = value ? value->readString() : nullptr)
                states.push_back(*state);
        }
        for (const CString& state : states) {
            for (const CStringList* names : {&table->slotNames, &table->layerSlotNames}) {
                for (int k = 0; k < names->count(); ++k)
                    checkColor(view, CColorSlotTable::colorName(table->baseColorName, *(*names)[k], state));
            }
        }
    }

    void checkColor(const CObject& holder, const CString& name)
    {
        const CView* view = dynamic_cast<const CView*>(&holder);
        const CColorSlotTable* root = view && view->colorSlotTable ? view->colorSlotTable->rootTable : nullptr;
        if (root && root->palette && !root->rootColors) {
            if (!paletteHas(*root->palette, name))
                problem(holder, "color", narrowOf(name), "is no colour of the window's palette");
            return;
        }
        for (const Scheme& scheme : m_schemes) {
            if (!paletteHas(*scheme.palette, name))
                problem(holder, "color", narrowOf(name), "is no colour of the scheme " + scheme.name);
        }
    }

    void checkSwatch(CColorSwatch& swatch)
    {
        for (auto entry = swatch.colorNames().begin(); entry; entry.next())
            checkColor(swatch, entry.value());
    }

    CObject& m_root;
    std::vector<Scheme> m_schemes;
};

// One line each, so a long list reads whole; a line met again is counted.
std::string lines(const std::vector<std::string>& list)
{
    std::vector<std::pair<std::string, int>> counted;
    for (const std::string& line : list) {
        auto seen =
            std::find_if(counted.begin(), counted.end(), [&](const auto& entry) { return entry.first == line; });
        if (seen == counted.end())
            counted.emplace_back(line, 1);
        else
            ++seen->second;
    }
    std::string text;
    for (const auto& [line, count] : counted)
        text += "\n  " + line + (count > 1 ? " (" + std::to_string(count) + " times)" : "");
    return text;
}

bool isTrue(CObject& object, const char* name)
{
    CAttrValue* value = object.attrs().findValue(CString(name));
    const CString* text = value ? value->readString() : nullptr;
    return text && *text == "true";
}

// The pop-up windows of the description: the run-time templates at its top
// level whose root is a window of its own. A probe object takes each
// template's attributes and goes again.
std::vector<std::string> windowTemplates(CObject& ui)
{
    std::vector<std::string> names;
    for (auto entry = ui.templates().begin(); entry; entry.next()) {
        const CObjectDefinition* definition = entry.value()->definition();
        CObject* probe = nullptr;
        if (!definition)
            continue;
        if (CError* error = ui.addChild(probe, CString("core:object"), CString("template-probe"), false)) {
            CError::logAndDelete(error);
            continue;
        }
        CError::logAndDelete(definition->applyAttributes(*probe));
        const bool isBase = listed(kWindowBases, narrowOf(entry.key()));
        if (isTrue(*probe, "is-root-view") && isTrue(*probe, "is-popup-window") && !isBase)
            names.push_back(narrowOf(entry.key()));
        probe->destroyTree();
    }
    return names;
}

// The product's editor at a UI scale ("" for none stored).
class ProductEditorResolveTest : public OpenProductEditorTest, public ::testing::WithParamInterface<const char*> {
protected:
    ProductEditorResolveTest() : OpenProductEditorTest(GetParam()) {}
    std::string pngName() const
    {
        const std::string scale = GetParam();
        return scale.empty() ? "product-editor.png" : "product-editor@" + scale + ".png";
    }
};

TEST_P(ProductEditorResolveTest, EverythingTheEditorNamesExists)
{
    {
        LogLines log;
        ASSERT_TRUE(openEditor()) << shownError();
        // The first frame draws every view, so every colour it looks up.
        EXPECT_TRUE(log.lines.empty()) << "logged while opening:" << lines(log.lines);
    }
    ASSERT_NE(renderer(), nullptr);
    CLinearBitmap picture;
    ASSERT_TRUE(editorWindowImage(*renderer(), picture));
    EXPECT_TRUE(test::PngWriter::write(picture, pngName()));

    LogLines log;
    TreeResolver resolver(*editor->uiRoot());
    resolver.walk(*editor->uiRoot());
    EXPECT_TRUE(resolver.problems.empty()) << "named and missing:" << lines(resolver.problems);
    EXPECT_TRUE(log.lines.empty()) << "logged while resolving:" << lines(log.lines);
    // The walk went through the whole tree, as far as the grip at its end.
    EXPECT_NE(find("ui.main-window.window-overlay.window-bottom-row.window-resize-handle-ctl"), nullptr);
}

// Each pop-up window opens from the main window as a view asks for it and
// names nothing it lacks either.
TEST_P(ProductEditorResolveTest, EveryPopupWindowOpensAndEverythingItNamesExists)
{
    ASSERT_TRUE(openEditor()) << shownError();
    CView* main = renderer()->rootView();
    auto* shared = dynamic_cast<CWindowSharedData*>(find("ui.window-shared-data"));
    ASSERT_NE(shared, nullptr);
    const std::vector<std::string> windows = windowTemplates(*find("ui"));
    // The error pop-up is one of them.
    EXPECT_NE(std::find(windows.begin(), windows.end(), "ui:win-error-message"), windows.end());
    for (const std::string& window : windows) {
        SCOPED_TRACE(window);
        CAttrMap toggle;
        toggle.findOrInsert("popup-tag")->setFromCString(CString(window.c_str()));
        LogLines log;
        ASSERT_EQ(firstLine(main->runEvent(CString("popup-toggle"), toggle)), "");
        auto* popup =
            dynamic_cast<CWindowRenderer*>(main->popupName.isEmpty() ? nullptr : main->findObject(main->popupName));
        ASSERT_NE(popup, nullptr) << "the window did not open" << lines(log.lines);
        EXPECT_EQ(firstLine(popup->render()), "");
        TreeResolver resolver(*editor->uiRoot());
        resolver.walk(*popup->parent());
        EXPECT_TRUE(resolver.problems.empty()) << "named and missing:" << lines(resolver.problems);
        if (!listed(kWindowsStillLogging, window)) {
            EXPECT_TRUE(log.lines.empty()) << "logged while opening:" << lines(log.lines);
        }
        // The same request again closes it.
        EXPECT_EQ(firstLine(main->runEvent(CString("popup-toggle"), toggle)), "");
        CWindowSystem::pumpMessages();
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, ProductEditorResolveTest, ::testing::Values("", "1.5"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).empty() ? std::string("ScaleOne")
                                                                    : std::string("ScaleOneAndAHalf");
                         });

} // namespace
} // namespace zul::vst_test

#endif
