/*
 * Keeps a view's commands in a list per event name and runs them when the event is raised.
 * runCommands walks the list, and runCommand tests a command's state conditions before its
 * actions: raise an event, change states, set or toggle attributes, reset a shared attribute. An
 * action may remove the command or destroy the view, so each run puts a CommandRun from its own
 * stack frame at the head of m_commandRuns. The destructor marks those records, and the steps
 * consult them before going on.
 */
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CSharedAttribute.h"
#include "UI/Views/CViewBaseState.h"
#include "UI/Views/CViewCommand.h"
#include "UI/Views/ViewLog.h"

namespace zul {

// One run of the commands of an event. Commands act synchronously: one may
// destroy its own view, remove itself or raise the event it runs for
// again. A run therefore stops at once when its view is destroyed (the
// destructor marks every run under way), skips what is left of a command
// that has left the list, and the same event does not run again on the same
// view while its commands run.
struct CViewBaseState::CommandRun {
    CString eventName;
    // Once this is true no member of the view may be touched; the run can only unwind.
    bool isViewDestroyed = false;
    // The run that was already under way when this one began, necessarily for a different event
    // name.
    CommandRun* outer = nullptr;
};

namespace {

CString text(CObject& object, const char* name, const char* defaultText = "")
{
    return object.getAttrStringCopy(CString(name), CString(defaultText));
}

} // namespace

CViewBaseState::~CViewBaseState()
{
    // The records live in the stack frames of runCommands calls still in progress, so they outlive
    // the view and can carry the news back to them.
    for (CommandRun* run = m_commandRuns; run; run = run->outer)
        run->isViewDestroyed = true;
}

void CViewBaseState::addCommand(const CString& eventName, CViewCommand* command)
{
    CMap<CString, CommandList>::Node* entry = commandsByEvent.findOrInsert(eventName);
    // Adding the same command twice for one event leaves a single entry, so it runs once.
    if (entry && entry->value.indexOf(command) < 0)
        entry->value.add(command);
}

void CViewBaseState::removeCommand(const CString& eventName, CViewCommand* command)
{
    CMap<CString, CommandList>::Node* entry = commandsByEvent.find(eventName);
    if (!entry)
        return;
    const int index = entry->value.indexOf(command);
    if (index >= 0)
        entry->value.removeAt(index);
    // Dropping the empty list lets runCommands return early on its contains test.
    if (entry->value.isEmpty())
        commandsByEvent.erase(entry);
}

bool CViewBaseState::runsCommandsOf(const CString& eventName) const
{
    for (const CommandRun* run = m_commandRuns; run; run = run->outer) {
        if (run->eventName == eventName)
            return true;
    }
    return false;
}

bool CViewBaseState::commandStands(const CString& eventName, CViewCommand* command, const CommandRun& run) const
{
    // This test must come first, because commandsByEvent is gone with the view. The command is
    // only compared by address, so one that no longer exists can still be asked about.
    if (run.isViewDestroyed)
        return false;
    const CMap<CString, CommandList>::Node* entry = commandsByEvent.find(eventName);
    return entry && entry->value.indexOf(command) >= 0;
}

CError* CViewBaseState::runCommands(const CString& eventName, CAttrMap* eventAttrs)
{
    if (!commandsByEvent.contains(eventName))
        return nullptr;
    // Without this stop, a command whose action raises its own event would recurse without end.
    // Only this view's runs are searched, and a different event may nest.
    if (runsCommandsOf(eventName)) {
        CString line("Commands of '");
        line.append(eventName);
        line.append("' raised again while they run, not run // ");
        line.append(fullName());
        writeLogLine(line);
        return nullptr;
    }
    // Taken now because fullName() can't be called once a command has destroyed the view.
    const CString context = fullName();
    CommandRun run{eventName, false, m_commandRuns};
    m_commandRuns = &run;
    CError* error = nullptr;
    for (int i = 0; !error && !run.isViewDestroyed; ++i) {
        // The entry is looked up afresh on each turn, since a command may add or remove others or
        // empty the list. One appended during the run is still reached by it.
        CMap<CString, CommandList>::Node* entry = commandsByEvent.find(eventName);
        if (!entry || i >= entry->value.count())
            break;
        CViewCommand* command = entry->value[i];
        // If A in the list A, B, C removes itself at i = 0, B moves to index 0; i drops to -1 and
        // the loop's increment brings it back to 0, so B is not skipped.
        error = runCommand(*command, eventAttrs, run);
        // A command that left the list moved the later ones up by one.
        if (!run.isViewDestroyed && !commandStands(eventName, command, run))
            --i;
    }
    // The record is unlinked before its stack frame ends. With the view destroyed there is no
    // member left to write to.
    if (!run.isViewDestroyed)
        m_commandRuns = run.outer;
    return ZUL_ERROR_PASS(error, context);
}

// The actions of one command in their order; each later one only while the
// command is still the view's.
CError* CViewBaseState::runCommand(CViewCommand& command, CAttrMap* eventAttrs, CommandRun& run)
{
    // Sampled once, before any action. While a morph or look fade is under way, a command with
    // either condition is skipped even if its state matches; one without conditions runs
    // regardless.
    const bool busy = isMorphing || isLookFading;
    const CString mustBeSet = text(command, "condition-state-set");
    // The whole text is looked up as one state name, unlike set-state, which takes a list
    // separated by spaces.
    if (!mustBeSet.isEmpty() && (!isStateActive(mustBeSet) || busy))
        return nullptr;
    const CString mustBeUnset = text(command, "condition-state-unset");
    if (!mustBeUnset.isEmpty() && (isStateActive(mustBeUnset) || busy))
        return nullptr;
    if (CError* error = runEventAction(command, eventAttrs))
        return error;
    if (run.isViewDestroyed || !commandStands(run.eventName, &command, run))
        return nullptr;
    if (CError* error = stateActions(command, run))
        return error;
    if (run.isViewDestroyed || !commandStands(run.eventName, &command, run))
        return nullptr;
    return attrActions(command, run);
}

CError* CViewBaseState::runEventAction(CViewCommand& command, CAttrMap* eventAttrs)
{
    const CString eventName = text(command, "run-event");
    if (eventName.isEmpty())
        return nullptr;
    // The handler may destroy this view.
    const CString context = fullName();
    const CString targetPath = text(command, "run-event-target");
    CObject* target = findObject(targetPath);
    CAttrMap params;
    // The parameter source is searched from the command, the event target from the view. The
    // source's attributes are copied without its name, so the handler can't alter them through
    // params.
    if (CObject* source = command.findObject(text(command, "run-event-params"))) {
        params = source->attrs();
        params.erase(CString("name"));
    }
    const CString forwarded = text(command, "run-event-forward-params");
    if (!forwarded.isEmpty() && eventAttrs) {
        CStringList names;
        forwarded.split(names, ' ', true);
        for (int i = 0; i < names.count(); ++i) {
            // Forwarded attributes go in last and so replace parameters of the same name; names
            // the event doesn't carry are left out.
            if (CAttrValue* value = eventAttrs->findValue(*names[i]))
                params.findOrInsert(*names[i])->assign(*value);
        }
    }
    if (!target) {
        CString line("Target not found: '");
        line.append(targetPath);
        line.append("' (command ");
        line.append(command.getAttrStringCopy(CString("on-event")));
        line.append(")");
        writeObjectLogLine(line, *this);
        return nullptr;
    }
    if (command.getAttrBool(CString("is-run-event-bridged"), false)) {
        target->runEventBridged(fullName(), eventName, params);
        return nullptr;
    }
    return ZUL_ERROR_PASS(target->runEvent(eventName, params), context);
}

CError* CViewBaseState::stateActions(CViewCommand& command, CommandRun& run)
{
    // All three texts are read before the first action, as that action may already remove the
    // command.
    const CString setNames = text(command, "set-state");
    const CString unsetNames = text(command, "unset-state");
    const CString toggled = text(command, "toggle-state");
    if (setNames.isEmpty() && unsetNames.isEmpty() && toggled.isEmpty())
        return nullptr;
    const CString targetPath = text(command, "state-target", ".");
    const CString context = fullName();
    if (!setNames.isEmpty()) {
        if (auto* v = dynamic_cast<CViewBaseState*>(findObject(targetPath))) {
            if (CError* error = v->setState(setNames, false))
                return ZUL_ERROR_PASS(error, context);
        }
    }
    if (!unsetNames.isEmpty() && !run.isViewDestroyed && commandStands(run.eventName, &command, run)) {
        // The path is resolved again for each action, because the one before may have changed or
        // destroyed the target. A target that is not a view is passed over without an error.
        if (auto* v = dynamic_cast<CViewBaseState*>(findObject(targetPath))) {
            if (CError* error = v->unsetState(unsetNames, false))
                return ZUL_ERROR_PASS(error, context);
        }
    }
    if (!toggled.isEmpty() && !run.isViewDestroyed && commandStands(run.eventName, &command, run)) {
        if (auto* v = dynamic_cast<CViewBaseState*>(findObject(targetPath))) {
            if (CError* error = v->toggleState(toggled, false))
                return ZUL_ERROR_PASS(error, context);
        }
    }
    return nullptr;
}

// An attribute set by a command is a change from outside the states: a
// view whose states name it takes it as the new base value.
CError* CViewBaseState::attrActions(CViewCommand& command, CommandRun& run)
{
    const CString context = fullName();
    const CString setName = text(command, "set-attr");
    if (!setName.isEmpty()) {
        CObject* target = findObject(text(command, "set-attr-target"));
        // An unknown target falls back to this view, whereas an event without a target is logged
        // and dropped.
        target = target ? target : this;
        if (CError* error = target->setAttrString(setName, text(command, "set-attr-value"), true))
            return ZUL_ERROR_PASS(error, context);
        if (run.isViewDestroyed)
            return nullptr;
        if (auto* v = dynamic_cast<CViewBaseState*>(target))
            v->refreshBaseValue(setName);
    }
    const CString toggleName = text(command, "toggle-attr");
    if (!toggleName.isEmpty() && !run.isViewDestroyed && commandStands(run.eventName, &command, run)) {
        CObject* target = findObject(text(command, "toggle-attr-target"));
        target = target ? target : this;
        // An absent attribute counts as false, so the first toggle writes 1 and the next one 0.
        const bool wasSet = target->getAttrBool(toggleName, false);
        if (CError* error = target->setAttrInt(toggleName, wasSet ? 0 : 1, true))
            return ZUL_ERROR_PASS(error, context);
        if (run.isViewDestroyed)
            return nullptr;
        if (auto* v = dynamic_cast<CViewBaseState*>(target))
            v->refreshBaseValue(toggleName);
    }
    const CString sharedPath = text(command, "reset-shared-attr");
    if (sharedPath.isEmpty() || (run.isViewDestroyed || !commandStands(run.eventName, &command, run)))
        return nullptr;
    auto* shared = dynamic_cast<CSharedAttribute*>(findObject(sharedPath));
    if (!shared)
        return nullptr;
    // Resetting means storing the shared attribute's own "def-value" text as its value.
    return ZUL_ERROR_PASS(shared->storeValue(shared->getAttrStringCopy(CString("def-value"))), context);
}

} // namespace zul
