/*
 * Turns the text of an "if" into the condition groups of a state entry and ties each condition to
 * the UI parameter that watches its bridge. The text is split at '|', then '&', then '=', then
 * spaces, and the first error ends the reading. Once its values are read, a condition's bridge
 * text is replaced by the bridge's full name. That name is also the key under which
 * performRegisterUIParam files the parameter and uiParam finds it.
 */
#include "UI/Views/StateSwitch/CStateSwitch.h"

#include "Core/CError.h"
#include "Core/CStringList.h"
#include "UI/Params/CParamBridge.h"
#include "UI/Params/CUIParam.h"

namespace zul {

// ---- the "if" grammar

CError* CStateSwitch::buildExpression(const CString& text, CStateEntry& entry)
{
    CStringList groups;
    text.split(groups, '|', true);
    if (groups.count() == 0)
        return ZUL_ERROR(fullName(),
                         "@zulstr_CStateSwitch_buildExpression_CondGroupsEmpty The condition group list cannot be "
                         "empty: '%1'",
                         text);
    // "A=1 2&B!=3|C=4" gives two groups: the first holds the conditions on A (values 1 and 2) and
    // B (negated, value 3), the second the one on C.
    for (const CString* groupText : groups) {
        // The group joins the entry before its conditions are read, so an error further down
        // leaves the entry partly filled.
        auto* group = entry.groups.add(new CCondGroup);
        if (!group)
            return ZUL_ERROR(fullName(), "@zulstr_CStateSwitch_buildExpression_NoMemory Out of memory.");
        CStringList conditions;
        groupText->split(conditions, '&', true);
        if (conditions.count() == 0)
            return ZUL_ERROR(fullName(),
                             "@zulstr_CStateSwitch_buildExpression_CondsEmpty The condition list cannot be empty: '%1'",
                             *groupText);
        for (const CString* conditionText : conditions) {
            auto* condition = group->conditions.add(new CCondition);
            if (!condition)
                return ZUL_ERROR(fullName(), "@zulstr_CStateSwitch_buildExpression_NoMemory Out of memory.");
            if (CError* error = buildCondition(*conditionText, *condition))
                return ZUL_ERROR_PASS(error, fullName());
        }
    }
    return nullptr;
}

CError* CStateSwitch::buildCondition(const CString& text, CCondition& condition)
{
    CStringList pieces;
    text.split(pieces, '=', true);
    CString bridgePart;
    CString valuePart;
    // Without '=' the whole text is the value list; "A=1=2" gives three pieces and is refused.
    if (pieces.count() == 1) {
        if (m_defaultBridge.isEmpty())
            return ZUL_ERROR(fullName(),
                             "@zulstr_CStateSwitch_buildExpression_NoDefBridge Default bridge name is not set.");
        bridgePart = m_defaultBridge;
        valuePart = pieces[0]->trim();
    } else if (pieces.count() == 2) {
        bridgePart = pieces[0]->trim();
        valuePart = pieces[1]->trim();
    } else {
        return ZUL_ERROR(fullName(), "@zulstr_CStateSwitch_buildExpression_BadSyntax Invalid 'if' attribute syntax.");
    }
    // The '!' of "!=" is left at the end of the first piece: "Gain[2]!=5" splits into "Gain[2]!"
    // and "5". A default bridge goes through the same steps, so it may carry an offset too.
    if (!bridgePart.isEmpty() && bridgePart.at(bridgePart.length() - 1) == '!') {
        condition.negate = true;
        bridgePart = bridgePart.mid(0, bridgePart.length() - 1).trim();
    }
    const int open = bridgePart.find('[');
    // "Gain[2]" becomes the name "Gain" with offset 2. A '[' that is never closed stays part of
    // the name, and the offset remains 0.
    const int close = open < 0 ? -1 : bridgePart.find(']', open);
    if (close >= 0) {
        condition.elementOffset = bridgePart.mid(open + 1, close - open - 1).toInt(0);
        bridgePart = bridgePart.mid(0, open).trim();
    }
    // The flag is set, not flipped: "A!=!3" means the same as "A!=3".
    if (!valuePart.isEmpty() && valuePart.at(0) == '!') {
        condition.negate = true;
        valuePart = valuePart.mid(1).trim();
    }
    // createUIParam looks the bridge up by this text, so it must be stored first. The values are
    // read before that call, so a bad value creates no parameter for its condition.
    condition.bridge = bridgePart;
    if (CError* error = readValues(text, valuePart, condition))
        return error;
    return ZUL_ERROR_PASS(createUIParam(condition), fullName());
}

CError* CStateSwitch::readValues(const CString& conditionText, const CString& valuePart, CCondition& condition)
{
    CStringList values;
    valuePart.split(values, ' ', true);
    if (values.count() == 0)
        return ZUL_ERROR(fullName(),
                         "@zulstr_CStateSwitch_buildExpression_ValuesEmpty The value list cannot be empty: '%1'",
                         conditionText);
    for (const CString* value : values) {
        // buildCondition has already taken one leading '!', so this refuses a second one, as in
        // "!!3", or one before a later value, as in "1 !2".
        if (value->at(0) == '!')
            return ZUL_ERROR(fullName(),
                             "@zulstr_CStateSwitch_buildExpression_NotNotAllowed The '!' sign is only allowed before "
                             "the list of values: '%1'",
                             valuePart);
        bool ok = false;
        const int number = value->toInt(0, &ok);
        if (!ok)
            return ZUL_ERROR(fullName(), "@zulstr_CStateSwitch_buildExpression_InvalidValue Invalid integer value '%1'",
                             *value);
        condition.values.add(number);
    }
    return nullptr;
}

// ---- the UI parameters

// The bridge is named by its full name from here on, however the condition
// wrote it, so that conditions naming one bridge by different paths share
// its parameter and every condition finds it when it is evaluated.
CError* CStateSwitch::createUIParam(CCondition& condition)
{
    CParamBridge* bridge = nullptr;
    if (CError* error = findObjectChecked(bridge, condition.bridge))
        return ZUL_ERROR_PASS(error, fullName());
    condition.bridge = bridge->fullName();
    if (m_uiParams.contains(condition.bridge))
        return nullptr;
    CAttrMap attrs;
    attrs.findOrInsert("bridge")->setFromCString(bridge->fullName());
    attrs.findOrInsert("element")->setFromChars("{*/^ element}");
    attrs.findOrInsert("group-selector")->setFromCString(getAttrStringCopy(CString("group-selector")));
    CUIParam* param = nullptr;
    // The new child is not stored here: m_uiParams receives it in performRegisterUIParam.
    return ZUL_ERROR_PASS(
        createChild(param, CString("ui:ui-param"), CString("ui-param-dynamic"), true, &attrs, nullptr), fullName());
}

void CStateSwitch::performRegisterUIParam(CUIParam* param)
{
    // A parameter without a bridge has no name to be filed under and is left out.
    if (param && param->bridge())
        m_uiParams.set(param->bridge()->fullName(), param);
}

// Expects the full name that createUIParam wrote into the condition, not the path used in the
// "if"; null when no parameter is registered under it.
CUIParam* CStateSwitch::uiParam(const CString& bridgeFullName) const
{
    auto* node = m_uiParams.find(bridgeFullName);
    return node ? node->value : nullptr;
}

} // namespace zul
