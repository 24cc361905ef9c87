/*
 * Builds the built-in skin and colour swatches as object subtrees below a given parent. startChild
 * opens an object, and its caller closes it with initChilds once the grandchildren are in, because
 * fonts and swatches read their children in that step. addGroup makes a holder with one resource
 * object per name; addFonts and addSwatch fill their objects with marked plain children instead.
 * The first error skips the remaining steps and is returned, with the objects attached before it
 * left in place.
 */
#include "UI/Resources/SkinTree.h"

#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace zul {

const char* const kSkinPaletteTreeOrder[5] = {"Military", "Default", "Red", "Blue", "Green"};
const char* const kSkinPaletteNameOrder[5] = {"Blue", "Default", "Green", "Military", "Red"};
// The length is repeated in the header and as the count given to addGroup. A name added without
// raising that count would not be loaded.
const char* const kSkinImageSets[30] = {
    "autoscroll",  "button",      "buttonreal",  "buttonab",     "checkbox", "close",        "csurface", "csurfacebg",
    "editbox",     "frame",       "globallight", "groupcaption", "history",  "instancename", "knob",     "levelmeter",
    "listoutline", "multichange", "palicon",     "popup",        "popup2",   "ruler",        "scroller", "shadow",
    "shadowhard",  "shadowknob",  "statusbar",   "texture",      "kestrun",  "winresize"};
const char* const kSkinFonts[5] = {"base", "micro", "micro-sm", "small", "title"};

namespace {

using Attrs = std::initializer_list<std::pair<const char*, std::string>>;

// Attaches a child and takes it through init and createChilds, which applies
// its attributes; the caller adds grandchildren and then runs initChilds.
CError* startChild(CObject& parent, const char* tag, const std::string& name, Attrs attrs, CObject*& child)
{
    CString childName;
    childName.assignUtf8(name.c_str());
    // After an error the caller must not use child, so the callers below test the error before
    // they dereference it.
    if (CError* error = parent.addChild(child, CString(tag), childName, false))
        return error;
    for (const auto& [attr, value] : attrs) {
        CString text;
        text.assignUtf8(value.c_str());
        child->setAttrString(CString(attr), text, false);
    }
    CError* error = child->init();
    return error ? error : child->createChilds();
}

// For objects without children of their own: all steps run in one go.
CError* addChild(CObject& parent, const char* tag, const std::string& name, Attrs attrs)
{
    CObject* child = nullptr;
    CError* error = startChild(parent, tag, name, attrs, child);
    return error ? error : child->initChilds();
}

CError* addFont(CObject& fonts, const std::string& name)
{
    CObject* font = nullptr;
    const std::string folder = "../../../Gfx/Fonts/";
    // The font is only opened here. Its initChilds has to come last, since that is where
    // CFontObject looks for the style children added below. The name "small" loads "small.fnt" as
    // regular and "small_b.fnt" as bold.
    CError* error = startChild(fonts, "font", name, {}, font);
    if (!error)
        error = addChild(*font, "core:object", "regular",
                         {{"is-font-style", "true"}, {"name", "regular"}, {"file", folder + name + ".fnt"}});
    if (!error)
        error = addChild(*font, "core:object", "bold",
                         {{"is-font-style", "true"}, {"name", "bold"}, {"file", folder + name + "_b.fnt"}});
    // Only "base" gets a superscript style, and it borrows the regular file of "small". The other
    // fonts leave that slot empty.
    if (!error && name == "base")
        error = addChild(*font, "core:object", "superscript",
                         {{"is-font-style", "true"}, {"name", "superscript"}, {"file", folder + "small.fnt"}});
    return error ? error : font->initChilds();
}

// A plain object holding one resource object per name.
CError* addGroup(CObject& parent, const char* group, const char* tag, const char* const* names, int count,
                 const std::string& prefix, const std::string& suffix)
{
    CObject* holder = nullptr;
    CError* error = startChild(parent, "core:object", group, {}, holder);
    // The name serves both as object name and as file name: "Red" in the palette group loads
    // "../../../Gfx/Palettes/Red.pal".
    for (int i = 0; i < count && !error; ++i)
        error = addChild(*holder, tag, names[i], {{"file", prefix + names[i] + suffix}});
    return error ? error : holder->initChilds();
}

CError* addFonts(CObject& parent)
{
    CObject* fonts = nullptr;
    CError* error = startChild(parent, "core:object", "font", {}, fonts);
    // Once an error is set, the remaining names pass through without work, so fonts is not
    // dereferenced after a failed start.
    for (const char* name : kSkinFonts)
        error = error ? error : addFont(*fonts, name);
    return error ? error : fonts->initChilds();
}

CError* addSwatch(CObject& parent, const char* name, std::initializer_list<const char*> colors)
{
    CObject* swatch = nullptr;
    CError* error = startChild(parent, "ui:color-swatch", name, {}, swatch);
    int index = 0;
    // The place in the list becomes the index, counted from 0. The children share the name
    // "color", so the index is what tells them apart.
    for (const char* color : colors)
        error = error ? error
                      : addChild(*swatch, "core:object", "color",
                                 {{"is-color", "true"}, {"index", std::to_string(index++)}, {"color", color}});
    return error ? error : swatch->initChilds();
}

} // namespace

CError* buildSkinTree(CObject& parent)
{
    // The brush set is a group of one, so its object ends up as "bs.brushes".
    const char* const brushes[] = {"brushes"};
    CError* error = addGroup(parent, "bs", "brushset", brushes, 1, "../../../Gfx/Brushes/", ".bs");
    if (!error)
        error = addGroup(parent, "pal", "palette", kSkinPaletteTreeOrder, 5, "../../../Gfx/Palettes/", ".pal");
    if (!error)
        error = addFonts(parent);
    if (!error)
        error = addGroup(parent, "is", "imageset", kSkinImageSets, 30, "../../../Gfx/Imagesets/", ".is");
    return ZUL_ERROR_PASS(error, CString("buildSkinTree"));
}

CError* buildSkinSwatches(CObject& parent)
{
    // Views pick these colours by number, with "Custom1" at 0. Inserting or reordering names would
    // change the colours behind existing numbers; new ones belong at the end.
    CError* error = addSwatch(parent, "color-swatch", {"Custom1", "Custom2", "Custom3", "Custom4", "Custom5"});
    if (!error)
        error = addSwatch(parent, "color-swatch-spectrum",
                          {"CustomSpec1", "CustomSpec2", "CustomSpec3", "CustomSpec4", "CustomSpec5", "CustomSpec6",
                           "CustomSpec7", "CustomSpec8", "CustomSpec9", "CustomSpec10", "CustomSpec11", "CustomSpec12",
                           "CustomSpec13", "CustomSpec14", "CustomSpec15", "CustomSpec16"});
    // Index 2 reuses "Custom2" from the general colours, between the control surface names.
    if (!error)
        error = addSwatch(parent, "color-swatch-csurface", {"CSPointOff", "CSPoint", "Custom2", "CSPointUnderlay"});
    if (!error)
        error = addSwatch(parent, "cs-color-swatch", {"CSSliderBar"});
    return ZUL_ERROR_PASS(error, CString("buildSkinSwatches"));
}

} // namespace zul
