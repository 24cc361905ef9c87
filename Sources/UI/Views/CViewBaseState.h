#pragma once

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CStringList.h"
#include "UI/Views/CViewBasePlacement.h"
#include "UI/Views/CViewLook.h"
#include "UI/Views/CViewMorph.h"

#include <cstdint>

namespace zul {

class CViewCommand;
class CViewState;

// The visual-state and command part of every view. Named states, defined
// by ui:view-state children, compose the view's attributes from the values
// the view had before any state touched them (its base values): opacity,
// width and height morph over the definition's duration, a change of colour
// state or image range cross-fades the look, everything else is set at once;
// when all animation has ended the commands bound to "state-ready" run.
// ui:view-command children bind actions to the view's event names.
class CViewBaseState : public CViewBasePlacement {
public:
    using CommandList = CArray<CViewCommand*>;

    ~CViewBaseState() override;

    CError* init() override;
    CError* initChilds() override;

    virtual CError* onSetState(CAttrMap& attrs);
    virtual CError* onTimer();
    virtual CError* onUnsetState(CAttrMap& attrs);

    // The morphed attributes take a change from outside as their new base.
    CError* attrOpacity(CAttrValue& value) override;
    CError* attrWidth(CAttrValue& value) override;
    CError* attrHeight(CAttrValue& value) override;

    // ---- states

    void registerState(const CString& name, CViewState* definition);
    void unregisterState(const CString& name);
    // Space-separated names (repeated spaces ignored); then the states are
    // applied, at once when immediate.
    CError* setState(const CString& names, bool immediate);
    CError* unsetState(const CString& names, bool immediate);
    // The whole text as one name: set when absent, unset when present.
    CError* toggleState(const CString& text, bool immediate);
    CError* applyStates(bool immediate);
    bool isStateActive(const CString& name) const { return activeStates.contains(name); }
    // Takes the attribute's current text as its base value, when a state
    // names it and the change did not come from the states themselves.
    void refreshBaseValue(const CString& name);
    // "state/attribute" for every state attribute the view had no value of
    // when the state was registered (its base is then the empty text).
    const CStringList& unsetBaseValues() const { return m_unsetBases; }

    // ---- commands

    void addCommand(const CString& eventName, CViewCommand* command);
    void removeCommand(const CString& eventName, CViewCommand* command);
    // Runs the commands bound to the event, in registration order; the
    // first failing action stops the run.
    CError* runCommands(const CString& eventName, CAttrMap* eventAttrs);

    // The full name of the window renderer named by the root view's
    // "window", whose "render" event drives the view's animations.
    CString rendererName();

    CMap<CString, CommandList> commandsByEvent;
    CMap<CString, uint8_t> activeStates;
    CAttrMap baseValues;
    bool isLookFading = false;
    bool isMorphing = false;
    // The look fade that painting shows: the shown look at weight
    // 1 - lookFade, the target look at weight lookFade.
    CViewLook shownLook;
    double lookFade = 0.0;
    CViewLook targetLook;
    CViewLook queuedLook;
    double lookFadeDuration = 0.0;
    double lookFadeStart = 0.0;
    double lookFadeEnd = 0.0;
    CViewMorph opacityMorph;
    CViewMorph widthMorph;
    CViewMorph heightMorph;
    CMap<CString, CViewState*> statesByName;

private:
    struct CommandRun;

    CError* changeStates(const CString& names, bool active, bool immediate);
    CError* composeWork(CAttrMap& work, double& duration, double& morphDuration);
    void refreshChangedBaseValues();
    CError* applyWork(CAttrMap& work, double duration, double morphDuration);
    CError* startMorph(CViewMorph& track, const CString& attr, const CString& target, double duration);
    CError* advanceMorphs();
    CError* advanceMorph(CViewMorph& track);
    CError* writeMorph(CViewMorph& track);
    CError* startLookFade(const CViewLook& look, double duration);
    void fadeStep();
    CError* applyStatesOnce(bool immediate);
    CError* animationStarted();
    void listenToRender();
    CString activeNames() const;

    bool runsCommandsOf(const CString& eventName) const;
    CError* runCommand(CViewCommand& command, CAttrMap* eventAttrs, CommandRun& run);
    CError* runEventAction(CViewCommand& command, CAttrMap* eventAttrs);
    CError* stateActions(CViewCommand& command, CommandRun& run);
    CError* attrActions(CViewCommand& command, CommandRun& run);
    bool commandStands(const CString& eventName, CViewCommand* command, const CommandRun& run) const;

    // Set while the states write the view's attributes.
    int m_writingStates = 0;
    // An application of the states is under way; a change of the states it
    // brings about is pending, and whether that one is immediate.
    bool m_isApplying = false;
    bool m_isApplyPending = false;
    bool m_isPendingImmediate = false;
    // The text each attribute had after the states last wrote it (all but
    // the morphed ones and the look).
    CAttrMap m_writtenValues;
    CStringList m_unsetBases;
    // The runs of commands under way on this view, innermost first; the
    // destructor tells them the view is gone.
    CommandRun* m_commandRuns = nullptr;
};

} // namespace zul
