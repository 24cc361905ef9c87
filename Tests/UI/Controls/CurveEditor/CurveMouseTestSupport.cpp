/*
 * Drives an equalizer curve editor with synthetic mouse events and reads back what they changed.
 * SetUp registers the global settings and the marker images, which must exist before buildEq names
 * them in the editor's attributes. A successful buildEq fills the bridges and the surface pointer,
 * and the other event, marker and selection helpers dereference that pointer. Failures travel as
 * strings, with "" for success, so a chain of steps can stop at the first error.
 */
#include "UI/Controls/CurveEditor/CurveMouseTestSupport.h"

#include "Graphics/CImageSet.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Views/CGlobalSettings.h"

#include <cmath>
#include <memory>

namespace zul::curve_test {

// A logarithmic axis of three decades: 20 Hz gives 0, 200 Hz gives log 10 / log 1000 = 1/3, and
// 20000 Hz gives 1. The frequency must be above zero.
double normOfFrequency(double hz)
{
    return std::log(hz / 20.0) / std::log(1000.0);
}

void CurveMouseTest::SetUp()
{
    CurveEditorTest::SetUp();
    settings = dynamic_cast<CGlobalSettings*>(views_test::addObject(*m_ui, "ui:global-settings", "global-settings"));
    ASSERT_NE(settings, nullptr);
    // The point images of the four kinds, plain and hovered.
    auto images = std::make_unique<CImageSet>(1.0);
    for (int32_t index : {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33})
        ASSERT_TRUE(images->setImage(index, solidImage(index, 10, 10)));
    auto* imageSet = dynamic_cast<CImageSetObject*>(views_test::addObject(*m_shared, "imageset", "mouse-images"));
    ASSERT_NE(imageSet, nullptr);
    imageSet->adoptDataSet(std::move(images));
}

void CurveMouseTest::TearDown()
{
    // Takes back the placeholder handle set by buildEq before the base class tears the renderer
    // down, since it names no real window.
    m_renderer->setWindowHandle(nullptr);
    CurveEditorTest::TearDown();
}

std::string CurveMouseTest::buildEq(int bands, Attrs attrs, Attrs layerAttrs, std::vector<CodeNode> siblings)
{
    bridges = addEqBridges(bands);
    attrs.insert(
        attrs.end(),
        {{"image-set", "shared::mouse-images"}, {"placement", "overlay"}, {"width", "full"}, {"height", "full"}});
    std::string built = buildEditor(attrs, {eqLayer(layerAttrs)}, std::move(siblings));
    if (!built.empty())
        return built;
    if (CError* error = m_renderer->render())
        return linesOf(error).front();
    surface = editor();
    // The pointer is read only for a renderer with a window (see the
    // readout tests).
    m_renderer->setWindowHandle(reinterpret_cast<WindowHandle>(uintptr_t(1)));
    // Drops what building and the first frame logged, so that a test compares only the effects of
    // its own events.
    takeUndoTexts();
    takeWarps();
    m_journal.clear();
    return "";
}

std::string CurveMouseTest::mouse(const char* name, double x, double y, Attrs attrs)
{
    setPointer(x, y);
    CAttrMap map;
    map.findOrInsert("x")->setDouble(x);
    map.findOrInsert("y")->setDouble(y);
    // Applied after x and y, so an entry with one of those names replaces the value set above.
    for (const auto& [key, value] : attrs)
        map.findOrInsert(CString(key.c_str()))->setFromCString(CString(value.c_str()));
    CError* error = surface->runEvent(CString(name), map);
    return error ? linesOf(error).front() : "";
}

std::string CurveMouseTest::drag(double x, double y, Attrs attrs)
{
    // Put in front, so that an entry of the same name from the caller is applied later and wins.
    attrs.insert(attrs.begin(), {{"is-button-l", "1"}, {"button", "76"}});
    return mouse("mouse-move", x, y, attrs);
}

std::string CurveMouseTest::pressDragRelease(CPointD from, std::vector<CPointD> path, Attrs modifiers)
{
    // The first error ends the sequence and is returned, in which case no release is sent. The
    // release lands on the last point of the path, or on the press point if the path is empty, and
    // carries no modifiers.
    std::string result = mouse("mouse-press", from.x, from.y, modifiers);
    for (const CPointD& to : path)
        if (result.empty())
            result = drag(to.x, to.y, modifiers);
    const CPointD end = path.empty() ? from : path.back();
    return result.empty() ? mouse("mouse-release", end.x, end.y) : result;
}

CPointD CurveMouseTest::centreOf(int32_t point) const
{
    for (const CSPointMarker* marker : surface->markers)
        if (marker->point == CSPointRef{0, point})
            return CPointD{marker->centreX, marker->centreY};
    // A non-fatal failure: the test goes on with a position outside the view.
    ADD_FAILURE() << "no marker of point " << point;
    return CPointD{-1, -1};
}

CSPoint& CurveMouseTest::pointAt(int32_t point) const
{
    return surface->layerAt(0)->getPoint(point);
}

void CurveMouseTest::select(std::vector<int32_t> points)
{
    surface->selectionList.clear();
    for (int32_t point : points)
        surface->addToSelection(CSPointRef{0, point}, true);
}

std::vector<int32_t> CurveMouseTest::selectedPoints() const
{
    std::vector<int32_t> points;
    // A point of another layer appears as -1, so it cannot pass for a point of layer 0 with the
    // same index.
    for (const CSPointRef& ref : surface->selectionList)
        points.push_back(ref.layer == 0 ? ref.point : -1);
    return points;
}

void CurveMouseTest::expectWarps(const std::vector<std::string>& expected, int line)
{
    // Taken on every platform, so the log is emptied even where it is not compared.
    const std::vector<std::string> warps = takeWarps();
#ifndef _WIN32
    EXPECT_EQ(warps, expected) << "line " << line;
#else
    (void)expected;
    (void)line;
#endif
}

std::string CurveMouseTest::warpTo(double x, double y)
{
    // lround takes halves away from zero: 100.5 becomes 101.
    return "SetCursorPos " + std::to_string(std::lround(x)) + "," + std::to_string(std::lround(y));
}

} // namespace zul::curve_test
