#include "UI/Views/CViewBaseState.h"

#include "Core/CError.h"
#include "Core/CLog.h"
#include "UI/Views/CRenderClock.h"
#include "UI/Views/CViewState.h"

#include <cmath>

namespace zul {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A fade hands over to the next look from this fraction on.
constexpr double kHandOver = 0.95;

bool isMorphed(const CString& name)
{
    return name == "opacity" || name == "width" || name == "height";
}

// What a state definition carries besides the attributes it gives the view.
bool isDefinitionOnly(const CString& name)
{
    return name == "name" || name == "state-name" || name == "full-name" || name == "duration" ||
           name == "morph-duration";
}

// 0 when absent or not a number.
double valueDouble(const CAttrMap& attrs, const char* name)
{
    double value = 0;
    CAttrValue* slot = attrs.findValue(CString(name));
    return slot && slot->readDouble(value) ? value : 0;
}

CString textOfValue(CAttrValue& value)
{
    const CString* text = value.readString();
    return text ? *text : CString();
}

// Number texts of morphs: an optional '-', digits, one optional '.' or ','
// and digits; anything else, and the empty text, is 0.
double morphNumber(const CString& text)
{
    double value = 0;
    return parseDecimalText(text, value) ? value : 0;
}

// A keyword ("compact", "full", "balanced") is no number to morph from or to;
// the empty text counts as 0.
bool isMorphNumber(const CString& text)
{
    double value = 0;
    return text.isEmpty() || parseDecimalText(text, value);
}

// The cosine ease from 0 at t = 0 to 1 at t = 1.
double eased(double t)
{
    return (1 + std::sin(kPi * t - kPi / 2)) / 2;
}

double progress(double start, double end)
{
    const double t = (CRenderClock::now() - start) / (end - start);
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}

} // namespace

CError* CViewBaseState::init()
{
    if (CError* error = CViewBasePlacement::init())
        return ZUL_ERROR_PASS(error, fullName());
    colorState = getAttrStringCopy(CString("color-state"));
    imageSetRange = getAttrStringCopy(CString("image-set-range"));
    shownLook = CViewLook{CString(), colorState, imageSetRange};
    targetLook = shownLook;
    queuedLook = shownLook;
    return nullptr;
}

CError* CViewBaseState::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(applyStates(false), fullName());
}

CString CViewBaseState::rendererName()
{
    CString window = rootPlacement ? rootPlacement->getAttrStringCopy(CString("window")) : CString();
    return window.isEmpty() ? window : resolveFullName(window);
}

// ---- messages

CError* CViewBaseState::onSetState(CAttrMap& attrs)
{
    CAttrValue* names = attrs.findValue(CString("state"));
    return names ? ZUL_ERROR_PASS(setState(textOfValue(*names), false), fullName()) : nullptr;
}

CError* CViewBaseState::onUnsetState(CAttrMap& attrs)
{
    CAttrValue* names = attrs.findValue(CString("state"));
    return names ? ZUL_ERROR_PASS(unsetState(textOfValue(*names), false), fullName()) : nullptr;
}

// The subscription ends before "state-ready" runs, so that an animation
// those commands start keeps the subscription it takes.
CError* CViewBaseState::onTimer()
{
    if (isLookFading)
        fadeStep();
    if (isMorphing) {
        if (CError* error = advanceMorphs())
            return ZUL_ERROR_PASS(error, fullName());
    }
    if (isLookFading || isMorphing)
        return nullptr;
    unlistenObject(rendererName(), CString("render"));
    return ZUL_ERROR_PASS(runCommands(CString("state-ready"), nullptr), fullName());
}

// ---- definitions and base values

// A state naming an attribute that the view does not set gets the empty
// text as its base: a morph then runs from or to 0 and other attributes are
// emptied when the state ends. Such pairs are logged and kept. The look's
// colour state and range start empty in every view and are not flagged.
void CViewBaseState::registerState(const CString& name, CViewState* definition)
{
    statesByName.set(name, definition);
    for (auto it = definition->attrs().begin(); it != definition->attrs().end(); ++it) {
        if (it.key() == "name" || it.key() == "state-name")
            continue;
        const bool isLook = it.key() == "color-state" || it.key() == "image-set-range";
        if (!isDefinitionOnly(it.key()) && !isLook && !attrs().findValue(it.key())) {
            CString pair(name);
            pair.append("/");
            pair.append(it.key());
            m_unsetBases.add(pair);
            CString line("State attribute without a value of the view: ");
            line.append(pair);
            line.append(" // ");
            line.append(fullName());
            writeLogLine(line);
        }
        CAttrValue* slot = attrs().findValue(it.key());
        baseValues.findOrInsert(it.key())->setFromCString(slot ? textOfValue(*slot) : CString());
    }
}

void CViewBaseState::unregisterState(const CString& name)
{
    statesByName.erase(name);
}

void CViewBaseState::refreshBaseValue(const CString& name)
{
    CAttrValue* base = m_writingStates ? nullptr : baseValues.findValue(name);
    CAttrValue* current = attrs().findValue(name);
    if (base && current)
        base->setFromCString(textOfValue(*current));
}

CError* CViewBaseState::attrOpacity(CAttrValue& value)
{
    CError* error = CViewBasePlacement::attrOpacity(value);
    refreshBaseValue(CString("opacity"));
    return error;
}

CError* CViewBaseState::attrWidth(CAttrValue& value)
{
    CError* error = CViewBasePlacement::attrWidth(value);
    refreshBaseValue(CString("width"));
    return error;
}

CError* CViewBaseState::attrHeight(CAttrValue& value)
{
    CError* error = CViewBasePlacement::attrHeight(value);
    refreshBaseValue(CString("height"));
    return error;
}

// ---- setting states

CError* CViewBaseState::setState(const CString& names, bool immediate)
{
    return changeStates(names, true, immediate);
}

CError* CViewBaseState::unsetState(const CString& names, bool immediate)
{
    return changeStates(names, false, immediate);
}

CError* CViewBaseState::changeStates(const CString& names, bool active, bool immediate)
{
    if (names.isEmpty())
        return nullptr;
    CStringList pieces;
    names.split(pieces, ' ', true);
    for (int i = 0; i < pieces.count(); ++i) {
        if (active)
            activeStates.set(*pieces[i], 1);
        else
            activeStates.erase(*pieces[i]);
    }
    return ZUL_ERROR_PASS(applyStates(immediate), fullName());
}

CError* CViewBaseState::toggleState(const CString& text, bool immediate)
{
    if (text.isEmpty())
        return nullptr;
    return isStateActive(text) ? unsetState(text, immediate) : setState(text, immediate);
}

CString CViewBaseState::activeNames() const
{
    CString names;
    for (auto it = activeStates.begin(); it != activeStates.end(); ++it) {
        if (!names.isEmpty())
            names.append(" ");
        names.append(it.key());
    }
    return names;
}

// The base values, then every active definition in name order: the later
// name wins an attribute and both durations; colour states are joined.
CError* CViewBaseState::composeWork(CAttrMap& work, double& duration, double& morphDuration)
{
    duration = valueDouble(baseValues, "duration");
    morphDuration = valueDouble(baseValues, "morph-duration");
    for (auto active = activeStates.begin(); active != activeStates.end(); ++active) {
        CMap<CString, CViewState*>::Node* found = statesByName.find(active.key());
        if (!found || !found->value)
            continue;
        CAttrMap attrs(found->value->attrs());
        attrs.erase(CString("name"));
        duration = valueDouble(attrs, "duration");
        morphDuration = valueDouble(attrs, "morph-duration");
        for (auto it = attrs.begin(); it != attrs.end(); ++it) {
            if (it.key() == "full-name")
                continue;
            CAttrValue* slot = work.findOrInsert(it.key());
            if (!slot)
                return ZUL_ERROR(fullName(), "@zulstr_CView_init_NoMemory Out of memory.");
            if (it.key() != "color-state") {
                slot->assign(it.value());
                continue;
            }
            const CString v = textOfValue(it.value());
            CString composed = v.at(0) == '/' ? v.mid(1) : textOfValue(*slot);
            if (v.at(0) != '/')
                composed.append(v);
            slot->setFromCString(composed);
        }
    }
    return nullptr;
}

// An attribute a state names whose text is no longer what the states wrote
// last was set from outside: that text is its new base. The morphed sizes
// and the opacity refresh theirs in their handlers, the look is the view's
// own.
void CViewBaseState::refreshChangedBaseValues()
{
    for (auto it = baseValues.begin(); it != baseValues.end(); ++it) {
        const CString& name = it.key();
        if (isMorphed(name) || name == "color-state" || name == "image-set-range")
            continue;
        CAttrValue* written = m_writtenValues.findValue(name);
        CAttrValue* current = attrs().findValue(name);
        const CString currentText = current ? textOfValue(*current) : CString();
        if (currentText != textOfValue(written ? *written : it.value()))
            it.value().setFromCString(currentText);
    }
}

// A write of the states can change them again: a state that disables the
// view ends its hover. That change is applied once this one is written,
// from the values it left, not in the middle of it, where it would take the
// values half written as set from outside.
CError* CViewBaseState::applyStates(bool immediate)
{
    if (state() < kChildsInitialized)
        return nullptr;
    if (m_isApplying) {
        m_isApplyPending = true;
        m_isPendingImmediate = m_isPendingImmediate || immediate;
        return nullptr;
    }
    // What the writes bring about settles within a pass or two (a disabling
    // ends the hover, and that is all); more passes would be a loop.
    constexpr int kMaxPasses = 4;
    m_isApplying = true;
    CError* error = nullptr;
    for (int pass = 0; pass < kMaxPasses && !error; ++pass) {
        m_isApplyPending = m_isPendingImmediate = false;
        error = applyStatesOnce(immediate);
        if (!m_isApplyPending)
            break;
        immediate = m_isPendingImmediate;
    }
    m_isApplying = m_isApplyPending = m_isPendingImmediate = false;
    return error;
}

CError* CViewBaseState::applyStatesOnce(bool immediate)
{
    refreshChangedBaseValues();
    CAttrMap work(baseValues);
    double duration = 0;
    double morphDuration = 0;
    if (CError* error = composeWork(work, duration, morphDuration))
        return error;
    if (immediate)
        duration = morphDuration = 0;
    ++m_writingStates;
    CError* error = applyWork(work, duration, morphDuration);
    --m_writingStates;
    return ZUL_ERROR_PASS(error, fullName());
}

CError* CViewBaseState::applyWork(CAttrMap& work, double duration, double morphDuration)
{
    CViewLook look{activeNames(), shownLook.colorState, shownLook.imageSetRange};
    bool lookChanged = false;
    for (auto it = work.begin(); it != work.end(); ++it) {
        const CString text = textOfValue(it.value());
        CError* error = nullptr;
        if (it.key() == "color-state") {
            look.colorState = text;
            lookChanged = true;
        } else if (it.key() == "image-set-range") {
            look.imageSetRange = text;
            lookChanged = true;
        } else if (isMorphed(it.key())) {
            CViewMorph& track = it.key() == "opacity" ? opacityMorph : (it.key() == "width" ? widthMorph : heightMorph);
            error = startMorph(track, it.key(), text, duration);
        } else {
            error = setAttrString(it.key(), text, true);
            CAttrValue* stored = attrs().findValue(it.key());
            m_writtenValues.findOrInsert(it.key())->setFromCString(stored ? textOfValue(*stored) : CString());
        }
        if (error)
            return ZUL_ERROR_PASS(error, fullName());
    }
    return lookChanged ? ZUL_ERROR_PASS(startLookFade(look, morphDuration), fullName()) : nullptr;
}

// ---- morphs

// When only one of the two texts is a percentage there is nothing to
// interpolate: the track holds the target, in the target's form, until its
// end, so the target is written and the track ends like any other.
CError* CViewBaseState::startMorph(CViewMorph& track, const CString& attr, const CString& target, double duration)
{
    const double now = CRenderClock::now();
    track.attribute = attr;
    track.startTime = now;
    track.isFinished = false;
    track.endTime = now + duration;
    CString from = getAttrStringCopy(attr);
    CString to = target;
    track.isPercent = from.matchWildcard(CString("*%"));
    track.isTargetPercent = to.matchWildcard(CString("*%"));
    if (track.isPercent)
        from = from.mid(0, from.length() - 1);
    if (track.isTargetPercent)
        to = to.mid(0, to.length() - 1);
    track.fromValue = morphNumber(from);
    track.toValue = morphNumber(to);
    if (track.isPercent != track.isTargetPercent || !isMorphNumber(from)) {
        track.fromValue = track.toValue;
        track.isPercent = track.isTargetPercent;
    }
    if (!isMorphNumber(to)) {
        // A keyword target is written as it stands, at once.
        track.isFinished = true;
        if (CError* error = setAttrString(attr, target, true))
            return ZUL_ERROR_PASS(error, fullName());
    }
    isMorphing = true;
    if (CError* error = advanceMorphs())
        return ZUL_ERROR_PASS(error, fullName());
    return animationStarted();
}

// Still animating: the view follows the window's render passes; else the
// animation is over already and "state-ready" runs now.
CError* CViewBaseState::animationStarted()
{
    if (isMorphing || isLookFading) {
        listenToRender();
        return nullptr;
    }
    return ZUL_ERROR_PASS(runCommands(CString("state-ready"), nullptr), fullName());
}

void CViewBaseState::listenToRender()
{
    listenObject(rendererName(), CString("render"), CString("timer"));
}

CError* CViewBaseState::advanceMorphs()
{
    isMorphing = false;
    for (CViewMorph* track : {&opacityMorph, &widthMorph, &heightMorph}) {
        if (CError* error = advanceMorph(*track))
            return ZUL_ERROR_PASS(error, fullName());
    }
    return nullptr;
}

// The ease runs both ways: a track going down eases down as one going up
// eases up.
CError* CViewBaseState::advanceMorph(CViewMorph& track)
{
    if (track.isFinished)
        return nullptr;
    const double span = track.endTime - track.startTime;
    const double target =
        span > 0 ? track.fromValue + eased(progress(track.startTime, track.endTime)) * (track.toValue - track.fromValue)
                 : track.toValue;
    if (CRenderClock::now() > track.endTime) {
        track.value = track.toValue;
        track.isFinished = true;
    } else {
        track.value = target;
        isMorphing = true;
    }
    return writeMorph(track);
}

CError* CViewBaseState::writeMorph(CViewMorph& track)
{
    ++m_writingStates;
    CError* error = nullptr;
    if (track.isPercent) {
        CString text = CString::fromDouble(track.value, 4);
        text.append("%");
        error = setAttrString(track.attribute, text, true);
    } else {
        error = setAttrDouble(track.attribute, track.value, true);
    }
    --m_writingStates;
    return ZUL_ERROR_PASS(error, fullName());
}

// ---- look fades

// A look under the names already shown (another colour state or range for
// the same states) replaces the shown look at once, so that it is seen.
CError* CViewBaseState::startLookFade(const CViewLook& look, double duration)
{
    const double now = CRenderClock::now();
    if (shownLook.names == targetLook.names) {
        targetLook = look;
        lookFadeStart = now;
        lookFadeEnd = now + duration;
        if (look.names == shownLook.names)
            shownLook = look;
    }
    queuedLook = look;
    lookFadeDuration = duration;
    isLookFading = true;
    fadeStep();
    return animationStarted();
}

void CViewBaseState::fadeStep()
{
    if (shownLook.names != targetLook.names) {
        lookFade = lookFadeEnd - lookFadeStart <= 0 ? 1 : eased(progress(lookFadeStart, lookFadeEnd));
        if (lookFade > kHandOver) {
            shownLook = targetLook;
            targetLook = queuedLook;
            lookFade = 0;
            lookFadeStart = CRenderClock::now();
            lookFadeEnd = lookFadeStart + lookFadeDuration;
        }
    } else {
        isLookFading = false;
    }
    invalidate();
}

} // namespace zul
