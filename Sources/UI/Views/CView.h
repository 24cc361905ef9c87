#pragma once

#include "Core/CPtrArray.h"
#include "Core/CTarget.h"
#include "Graphics/CRectI.h"
#include "Platform/CWindowSystem.h"
#include "UI/CDisablable.h"
#include "UI/Views/CViewBase.h"
#include "UI/Views/CViewClip.h"
#include "UI/Views/CViewPoints.h"
#include "UI/Views/CWindowSharedData.h"

#include <cstdint>

namespace zul {

class CBrush;
class CBrushSet;
class CColor;
class CColorSlotTable;
class CImage;
class CImageLayer;
class CImageSet;
class CLinearBitmap;
class CWindowSharedData;
struct CFileDialogRequest;

// Tags ui:view and ui:knob-multichange-item: the base of everything visible
// in the editor. A view owns its area, its clips (clip 0 the visible Clip
// rectangle, clip 1 the Total rectangle) and its colour-slot table (or holds
// a reference to the one it shares), and registers itself in the window's
// sector map with every layout result. An update handler in registry mode
// disables its view through CDisablable.
class CView : public CViewBase, public CDisablable {
public:
    CView();
    ~CView() override;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* init() override;
    CError* createChilds() override;
    CError* initChilds() override;
    void removeFromParent() override;

    virtual CError* attrBrushSet(CAttrValue& value);
    virtual CError* attrColor(CAttrValue& value);
    virtual CError* attrImageSet(CAttrValue& value);
    virtual CError* attrImageSetRange(CAttrValue& value);
    virtual CError* attrIsGradientAnimated(CAttrValue& value);
    virtual CError* attrPalette(CAttrValue& value);
    virtual CError* onCloseWindow();
    virtual CError* onDynamicPaletteUpdated();
    virtual CError* onGradientTimer();
    virtual CError* onPreCloseWindow(CAttrMap& attrs);
    virtual CError* onPopupClosed();
    virtual CError* onPopupCreated(CAttrMap& attrs);
    virtual CError* onPopupToggle(CAttrMap& attrs);
    virtual CError* onPopupResult(CAttrMap& attrs);
    virtual CError* onRequestViewAreaUpdates();
    // Binds the palette that a root view's "palette" names; nothing in
    // other views.
    CError* updatePalette();
    // Draws the view's own pixels into the current tile; nothing here.
    virtual void draw() {}
    // Prepares drawing once per render pass.
    virtual bool prepareDraw() { return true; }

    // Layout results: clips re-cut, sector registration moved, listeners
    // and the window told.
    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;
    CError* updatePlacement() override;
    CError* setDisabled(bool disabled) override { return CViewBasePlacement::setDisabled(disabled); }
    CError* updateScroller();
    // Passes a wheel event on to the vertical scroller bar, when there is one.
    CError* forwardMouseWheel(CAttrMap& attrs);
    // Opens the error pop-up with the error's text (consumed); false when it
    // has none.
    bool showErrorMessage(CError* error, const CString& title, bool showCopyButton);
    void showErrorText(const CString& text, const CString& title, bool showCopyButton);
    // Answers the window closer's close request with the event's queue-id.
    CError* answerCloseRequest(CAttrMap& attrs, bool confirm);

    // The pointer and the window, for controls that drag. Screen pixels for
    // the record and setCursorPos, view pixels for the others. The window's
    // handle is the renderer's business (placing windows, tests); a view asks
    // for what it needs of the window through these.
    WindowHandle getWindowHandle();
    // Opens a file dialog at this view's window, its result sent in this
    // view's name (the request's requester and window are set here).
    CError* openFileDialog(const CFileDialogRequest& request);
    // A file dialog that this view or one below it asked for is open, or
    // about to open: its answer comes back into this view's window.
    bool hasOpenFileDialog();
    bool getCursorPos(double& x, double& y, bool relativeToClip);
    // Null (logged) when the window shared data cannot be found.
    CWindowSharedData::PointerRecord* getWindowPointerRecord();
    void setCursorPos(double x, double y, bool ignoreNextMove);
    void setCursorPosInView(double x, double y, bool ignoreNextMove);
    void setCursorVisible(bool visible);

    // Clips beyond the main clip belong to the view class.
    int addClip();
    void setClipRect(int index, const CRectD& r);
    void clearClipRect(int index);
    CViewClip* clip(int index) const;
    // The clip's part of the tile being painted, in tile pixels; false when
    // nothing of it is to be drawn there.
    bool clipPartOfTile(int index, CRectI& part) const;
    // The smallest rectangle of the tile being painted that holds every
    // clip's part of it; empty when no clip reaches the tile.
    CRectI partOfTileInClips() const;
    void invertClip(int index);
    void fillClip(int index, const CColor& color, int32_t shade);
    // Image helpers: image numbers count from the start of the view's image
    // range when useRange is set (the state's range before the view's own).
    void drawImage(int32_t image, bool useRange, CPointI position, int clipIndex, double opacity, bool repeatX,
                   bool repeatY);
    void drawImageLayer(const CImageLayer& layer, CPointI position, int clipIndex, const CColor& color, double opacity,
                        bool textColor);
    // Alignment 0 centres, 1 puts the image at the right (bottom) edge, any
    // other value at the left (top) edge of the clip's requested rectangle.
    void getAlignedImageCoords(int32_t image, bool useRange, int32_t alignH, int32_t alignV, int clipIndex,
                               CPointI& out);
    void getImageSize(int32_t image, bool useRange, double& width, double& height);
    void getImageColor(int32_t image, bool useRange, const CColor*& color, int32_t& shade);
    // Curves in the main clip. With xAscending the points are one per pixel
    // column and only those that can reach the tile are drawn.
    void drawCurve(const CPointList& points, const CColor& color, int32_t shade, double opacity, bool xAscending,
                   bool filled);
    void strokeCurve(const CPointList& points, double opacity, const CColor& color, int32_t shade, bool xAscending);

    // Sets the paint context for one tile of the window.
    void beginTile(CLinearBitmap* target, int column, int row, const CRectI& tileClip);

    // Painting into the window's tiles: prepareDraw at most once per render
    // pass (pass numbers start at 1), then drawSector for each dirty sector
    // the view is registered in. drawSector skips views too small or too
    // transparent, paints through an opacity layer below 0.999 and
    // cross-fades the shown and the target look while a look fade runs.
    bool prepareDrawOnce(int32_t pass);
    void drawSector(CLinearBitmap& tile, int32_t sectorIndex, const CRectI& tileClip);

    // For the sector map's hit test.
    bool isShownInWindow() const;
    bool clipHolds(double x, double y) const;
    CView* hitTestTarget();

    CTarget<CWindowSharedData*> windowSharedData;
    CTarget<CView*> redirectGetViewAt;
    CTarget<CView*> scrollerBarH;
    CTarget<CView*> scrollerBarV;
    CPtrArray<CViewClip> clips;
    int32_t mainClipIndex = 0;
    CColorSlotTable* colorSlotTable = nullptr;
    bool hasSharedColorSlots = false;
    CLinearBitmap* scratchBitmaps[3] = {nullptr, nullptr, nullptr};
    CLinearBitmap* paintTarget = nullptr;
    int32_t sectorColumn = 0;
    int32_t sectorRow = 0;
    int32_t tileOriginX = 0;
    int32_t tileOriginY = 0;
    int32_t sectorWidth = 128;
    int32_t sectorHeight = 128;
    CRectI paintClip;
    bool drawDisabled = false;
    bool preparedResult = false;
    bool isAutoRatio = false;
    bool isDebugInvertArea = false;
    bool isWindowDraggable = false;
    bool wantsViewAreaUpdates = false;
    CString popupName;
    bool isPopupOpen = false;
    bool isForwardingPopupResult = false;
    CRectD lastClip;
    CRectD lastTotal;
    CView* parentView = nullptr;
    CView* rootView = nullptr;
    CString stateImageRange;
    CString imageRange;
    const CBrushSet* brushSet = nullptr;
    const CBrush* brush = nullptr;
    double brushWidth = 1.0;
    const CImageSet* imageSet = nullptr;
    bool isGradientAnimated = false;
    double gradientStart = 0.0;

private:
    CError* initColorSlotTable();
    CError* initRootPalette();
    void chooseBrush();
    CError* setGradientOnChildren(bool animated);
    void dirtyAllTables();
    void initOwnColorSlots();
    CError* updateClips(const CRectD& total, const CRectD& clip);
    void updateClip(int index);
    CError* tellWindowBounds();
    CError* keepScrollRatios();
    void releaseColorSlotTable();
    CObject* windowRenderer();
    // Whether a press on this view closed its pop-up in the click under way.
    bool isPopupClosedByThisClick();
    CError* requestPopup(CAttrMap& attrs, const CString& closedPopup);
    void fillPopupPlacement(CAttrMap& popup, CAttrMap& event, CObject& renderer);
    CError* forwardPopupResult(CAttrMap& attrs);
    void movePointer(double x, double y, bool ignoreNextMove);
    bool hasScratchFor(bool layered) const;
    const CImage* findImage(int32_t image, bool useRange) const;
    const CColor* layerColor(const CImageLayer& layer);
    const CColor& drawingColor(const CColor& color, bool textColor);
    bool visiblePoints(const CPointList& points, const CRectI& part, int32_t before, int32_t after, int32_t& first,
                       int32_t& count) const;
    void paintLooks();
    void paintLook(const CViewLook& look);
    void invertMainClipForDebug();
};

} // namespace zul
