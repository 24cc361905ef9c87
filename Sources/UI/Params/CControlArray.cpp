/*
 * Builds, refreshes and edits a row of child views whose values come from the elements of a
 * parameter or from one attribute of the array. Counts from the title list, the count parameter or
 * the attribute all pass through changeObjectCount, which grows or shrinks the row and queues a
 * layout. For display a stored value is turned into an item position through the value list, and
 * an edit turns the chosen position back into a value. The list is therefore bound and its texts
 * fetched before a growth or a refresh looks positions up. Value updates, list updates and edits
 * in attribute mode end in updateObjects.
 */
#include "UI/Params/CControlArray.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CStringList.h"
#include "Core/ParamRounding.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Params/CDynListValueList.h"
#include "UI/Params/CUIParam.h"

#include <cmath>

namespace zul {

namespace {

const CString kObjectValue("object-value");
const CString kObjectValueTitle("object-value-title");
const CString kUnknownTitle("?");
const CString kErrorState("error");
const CString kObjectIndex("object-index");
const CString kObjectId("object-id");

// Two parameter values within this are one value.
constexpr double kSameValue = 2.220446049250313e-16;

// The tolerance is absolute. Neighbouring doubles from 2 upwards are further apart than it, so two
// values of that size match only when they are exactly equal.
bool sameValue(double a, double b)
{
    return std::fabs(a - b) <= kSameValue;
}

// A null or unreadable value gives 0, so callers cannot tell it from a real 0.
int32_t intOf(CAttrValue* value)
{
    int32_t read = 0;
    return value && value->readInt(read) ? read : 0;
}

bool boolOf(CAttrValue& value)
{
    bool flag = false;
    return value.readBool(flag) && flag;
}

// Returns a reference, not a copy: the list and the fallback both have to outlive the use of the
// result. A null list and an index outside it, such as the -1 of an object without a value, give
// the fallback.
const CString& itemOr(const CStringList* items, int32_t index, const CString& fallback)
{
    return items && index >= 0 && index < items->count() ? *(*items)[index] : fallback;
}

CUIParamValue firstComponent(double value)
{
    CUIParamValue components;
    components[0] = value;
    return components;
}

} // namespace

CControlArray::~CControlArray() = default;

// The message names tie this class to itself as well: initChilds and bindValueList name the two
// list updates when they start listening, and shrinkObjects sends "release-object". Renaming one
// here alone would leave removed objects hidden but not destroyed, or list changes unnoticed.
void CControlArray::declareMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_ATTR_HANDLER(info, CControlArray, "element", attrElement);
    ZUL_ATTR_HANDLER(info, CControlArray, "selected-object", attrSelectedObject);
    ZUL_MESSAGE_HANDLER(info, CControlArray, "object-title-list-update", onObjectTitleListUpdate);
    ZUL_MESSAGE_HANDLER(info, CControlArray, "object-value-list-update", onObjectValueListUpdate);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CControlArray, "set-object-value-by-string", onSetObjectValueByString);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CControlArray, "toggle-default-value", onToggleDefaultValue);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CControlArray, "release-object", onReleaseObject);
}

// ---- life cycle

CError* CControlArray::init()
{
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_attrMode = getAttrBool(CString("is-attr-mode"), false);
    m_ignoreInactiveValues = getAttrBool(CString("is-ignore-inactive-values"), false);
    m_uniqueValuesOnly = getAttrBool(CString("is-unique-values-only"), false);
    // The tag has to be known before initChilds, which may create objects from it at once; an
    // empty one stops the initialisation.
    m_objectTag = getAttrStringCopy(CString("object-tag"));
    if (m_objectTag.isEmpty())
        return ZUL_ERROR(fullName(), "@zulstr_CControlArray_init_NoTag Object tag not defined.");
    return nullptr;
}

CError* CControlArray::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    m_titleList.bind(this, CString("object-title-list"), CString(), nullptr);
    m_titleList.listenEvent(CString("values-changed"), CString("object-title-list-update"));
    // A title list that resolves decides the first count, even when a count parameter is
    // registered. With only the parameter, nothing is created here and the count arrives through
    // updateParamState.
    if (CValueList* titles = m_titleList.resolve()) {
        if (CError* error = changeObjectCount(titles->texts().count()))
            return ZUL_ERROR_PASS(error, fullName());
    } else if (!m_countParam) {
        const int32_t count = getAttrInt(CString("object-count"), 0);
        // A count of -1 leaves the row as it is. It has to be caught here, since changeObjectCount
        // would bound it to 0 and log that.
        if (count != -1) {
            if (CError* error = changeObjectCount(count))
                return ZUL_ERROR_PASS(error, fullName());
        }
    }
    // Sent last, so that listeners find the objects created above already in place.
    return ZUL_ERROR_PASS(sendEvent(CString("control-array-ready"), false), fullName());
}

// ---- the objects

int32_t CControlArray::boundedCount(int32_t count) const
{
    if (count >= 0 && count <= kMaxObjects)
        return count;
    const int32_t bounded = count < 0 ? 0 : kMaxObjects;
    writeLogLine(CString("Object count ")
                     .append(CString::fromInt(count))
                     .append(" bounded to ")
                     .append(CString::fromInt(bounded))
                     .append(" // ")
                     .append(fullName()));
    return bounded;
}

CError* CControlArray::changeObjectCount(int32_t count)
{
    // Bounding comes before the comparison: a repeated request for 300 objects equals the 256
    // already there and causes no further growth or layout.
    count = boundedCount(count);
    if (count == m_objects.count())
        return nullptr;
    CError* error = count > m_objects.count() ? growObjects(count) : shrinkObjects(count);
    if (error)
        return ZUL_ERROR_PASS(error, fullName());
    queueLayout();
    return nullptr;
}

void CControlArray::queueLayout()
{
    // Before the array has an area there is no store to queue in, and the request is dropped.
    if (area)
        area->store().queueRelayout(area);
}

CError* CControlArray::growObjects(int32_t count)
{
    CValueList* titleList = m_titleList.resolve();
    const CStringList* titles = titleList ? &titleList->texts() : nullptr;
    if (m_valuesParam)
        m_valuesParam->isActive();
    if (CError* error = bindValueList())
        return error;
    CStringList valueTitles;
    // Fetched once before the loop, because the fetch also records the item values by which each
    // new object's position is then looked up.
    const bool hasValueTitles = fetchValueTexts(valueTitles, true, true);
    for (int32_t i = m_objects.count(); i < count; ++i) {
        if (CError* error = createObject(i, titles, hasValueTitles ? &valueTitles : nullptr))
            return error;
    }
    return nullptr;
}

int32_t CControlArray::objectAttrs(int32_t index, const CStringList* titles, const CStringList* valueTitles,
                                   CAttrMap& attrs)
{
    // The "object-value" an object receives is an item position, while the array's own attribute
    // of that name holds a value. The two differ as soon as the list records values other than its
    // positions.
    const int32_t value = getObjectValue(index);
    attrs.findOrInsert(kObjectIndex)->setInt(index);
    attrs.findOrInsert("object-index-incr")->setInt(index + 1);
    attrs.findOrInsert("object-title")->setFromCString(itemOr(titles, index, kUnknownTitle));
    attrs.findOrInsert(kObjectValue)->setInt(value);
    attrs.findOrInsert(kObjectValueTitle)->setFromCString(itemOr(valueTitles, value, kUnknownTitle));
    if (CDynListObject* list = m_valueList.resolve())
        attrs.findOrInsert("object-value-list")->setFromCString(list->fullName());
    return value;
}

CError* CControlArray::createObject(int32_t index, const CStringList* titles, const CStringList* valueTitles)
{
    CAttrMap attrs;
    const int32_t value = objectAttrs(index, titles, valueTitles, attrs);
    CObject* created = nullptr;
    const CString name = CString("object").append(CString::fromInt(index));
    // The attributes go in with the creation, so the object has its index, title and value from
    // the start instead of being refreshed afterwards.
    if (CError* error = createChild(created, m_objectTag, name, true, &attrs, nullptr))
        return error;
    auto* view = dynamic_cast<CView*>(created);
    if (!view)
        return ZUL_ERROR(fullName(), "@zulstr_CControlArray_changeObjectCount_NotView Object is not a view.");
    // Only created objects enter the array: a growth that stops keeps the
    // ones made so far and no empty slot.
    if (!m_objects.add(view))
        return ZUL_ERROR(fullName(), "@zulstr_CControlArray_changeObjectCount_NoMemory Out of memory.");
    // A position without an item text shows the error state at once. That covers -1, a position
    // past the last item, and an array with no value list.
    if (value < 0 || !valueTitles || value >= valueTitles->count())
        return showError(*view, true, true);
    return nullptr;
}

// Removes at the same index until the count fits: going from 5 objects to 3 takes out object3,
// then object4, which has moved up to index 3.
CError* CControlArray::shrinkObjects(int32_t count)
{
    while (m_objects.count() > count) {
        CView* removed = m_objects[count];
        // Hidden while still in the array, so that a failure here leaves the object a regular
        // member of the row.
        if (CError* error = removed->setAttrInt(CString("is-hidden"), 1, true))
            return error;
        // It must leave the array before the event is run, because onReleaseObject refuses to
        // destroy a view that is still listed.
        m_objects.removeAt(count);
        CAttrMap attrs;
        attrs.findOrInsert(kObjectId)->setInt(removed->objectId());
        runEventBridged(removed->fullName(), CString("release-object"), attrs);
    }
    return nullptr;
}

CError* CControlArray::onReleaseObject(CAttrMap& attrs)
{
    const int32_t id = attrs.intAt("object-id");
    for (int i = 0; i < childCount(); ++i) {
        CObject* child = childAt(i);
        // An id of -1 names no object and so matches no child.
        if (child->objectId() != id || id == -1)
            continue;
        // A child that is still part of the row is left alone, whatever the message asks for.
        for (int k = 0; k < m_objects.count(); ++k) {
            if (m_objects[k] == child)
                return nullptr;
        }
        child->destroyTree();
        return nullptr;
    }
    return nullptr;
}

// A missing or empty path, one that finds nothing and one that leads to something other than a
// view all fall back to the object itself.
CView* CControlArray::stateView(CView& object)
{
    const CString pathAttr("object-state-path");
    const CString path = object.hasAttr(pathAttr) ? object.getAttrStringCopy(pathAttr) : CString();
    auto* named = path.isEmpty() ? nullptr : dynamic_cast<CView*>(object.findObject(path));
    return named ? named : &object;
}

CError* CControlArray::showError(CView& object, bool isError, bool immediate)
{
    CView* view = stateView(object);
    return isError ? view->setState(kErrorState, immediate) : view->unsetState(kErrorState, immediate);
}

// ---- values

bool CControlArray::fetchValueTexts(CStringList& texts, bool shortTexts, bool emptyEntryFirst)
{
    CDynListObject* list = m_valueList.resolve();
    if (!list)
        return false;
    texts.clear();
    if (emptyEntryFirst)
        list->clearListEntry(0);
    list->setShortTexts(shortTexts);
    // A failed fetch is only logged and the result is still true; callers work with the texts that
    // were delivered and check each position against their count.
    CError::logAndDelete(list->getListItems(0, texts));
    return true;
}

int32_t CControlArray::valuePosition(int32_t value)
{
    CDynListObject* list = m_valueList.resolve();
    return list ? list->findItemByValue(0, value) : value;
}

// The reverse of valuePosition. A list answer of -1 is taken as no recorded value, so the position
// itself serves as the value.
int32_t CControlArray::positionValue(int32_t position)
{
    CDynListObject* list = m_valueList.resolve();
    const int32_t value = list ? list->getItemValue(0, position) : -1;
    return value == -1 ? position : value;
}

int32_t CControlArray::getObjectValue(int32_t index)
{
    // The attribute holds a value, as the parameter's elements do, so both
    // modes map it to its item's position the same way.
    if (m_attrMode)
        return valuePosition(getAttrInt(kObjectValue, 0));
    if (!m_valuesParam)
        return -1;
    // The list counts from the parameter's minimum: with a minimum of 1, a stored 3 is looked up
    // as 2. Both numbers are rounded before subtracting, and writeParamValue adds the same rounded
    // minimum back.
    const double value = m_valuesParam->getValue(index, -1)[0];
    const int32_t relative = roundToInt32(value) - roundToInt32(m_valuesParam->getMinValue(0));
    return valuePosition(relative);
}

CError* CControlArray::bindValueList()
{
    // An array without a value list names none; looking for one on every
    // refresh would only fill the log.
    if (!hasAttr(CString("object-value-list")))
        return nullptr;
    // A binding that still resolves is kept. One whose target no longer resolves falls through and
    // is looked up again.
    if (m_valueList.owner()) {
        if (m_valueList.resolve())
            return nullptr;
    }
    return ZUL_ERROR_PASS(CDynListValueList::resolveList(*this, m_valueList, CString("object-value-list"),
                                                         CString("object-value-list-update")),
                          fullName());
}

CError* CControlArray::updateObjects()
{
    // Updates that arrive before the array is complete are dropped without an error.
    if (state() < kComplete)
        return nullptr;
    if (CError* error = bindValueList())
        return ZUL_ERROR_PASS(error, fullName());
    // With this option the objects keep their last shown values while the parameter is missing or
    // inactive.
    if (m_ignoreInactiveValues && (!m_valuesParam || !m_valuesParam->isActive()))
        return nullptr;
    // One fetch serves every object: the texts and the values recorded with
    // them are the same for each, and a fetch per object would make the
    // refresh grow with objects times items.
    CStringList texts;
    const bool listed = fetchValueTexts(texts, true, true);
    for (int32_t i = 0; i < m_objects.count(); ++i) {
        if (CError* error = refreshObject(i, listed ? &texts : nullptr))
            return ZUL_ERROR_PASS(error, fullName());
    }
    return nullptr;
}

CError* CControlArray::refreshObject(int32_t index, const CStringList* texts)
{
    CView& object = *m_objects[index];
    const int32_t value = getObjectValue(index);
    // A read-only object keeps its "object-value", but its title and error state below still
    // follow the current value.
    if (!object.isReadOnly()) {
        if (CError* error = object.setAttrInt(kObjectValue, value, true))
            return error;
    }
    CString title = kUnknownTitle;
    if (texts && value >= 0 && value < texts->count())
        title = setNAPrefix(*(*texts)[value], true);
    if (CError* error = showError(object, title == kUnknownTitle, false))
        return error;
    return object.setAttrString(kObjectValueTitle, title, true);
}

CError* CControlArray::onObjectTitleListUpdate()
{
    CValueList* titleList = m_titleList.owner() ? m_titleList.resolve() : nullptr;
    if (!titleList)
        return nullptr;
    const CStringList& titles = titleList->texts();
    // The count is adjusted first, then every title is set, because growth gives titles only to
    // the new objects and those already there may have been renamed.
    if (CError* error = changeObjectCount(titles.count()))
        return ZUL_ERROR_PASS(error, fullName());
    for (int32_t i = 0; i < m_objects.count(); ++i) {
        if (CError* error =
                m_objects[i]->setAttrString(CString("object-title"), itemOr(&titles, i, kUnknownTitle), true))
            return ZUL_ERROR_PASS(error, fullName());
    }
    return nullptr;
}

CError* CControlArray::onObjectValueListUpdate()
{
    if (m_attrMode)
        return ZUL_ERROR_PASS(updateObjects(), fullName());
    // In parameter mode the list change is handled as if the values themselves had changed, which
    // refreshes all objects against the new items.
    if (!m_valuesParam)
        return nullptr;
    return ZUL_ERROR_PASS(updateParamState(m_valuesParam, 0, 0), fullName());
}

// ---- UI parameters

void CControlArray::performRegisterUIParam(CUIParam* param)
{
    const CString name = param->getAttrStringCopy(CString("name"));
    if (name == "ui-param-count")
        m_countParam = param;
    else if (name == "ui-param-selected-object")
        m_selectedObjectParam = param;
    else if (name == "ui-param-values")
        m_valuesParam = param;
}

// Runs the array's own "is-disabled" through attrIsDisabled again, since the outcome also depends
// on the parameters' activity. Without the attribute, 0 stands in for it. Deactivation takes the
// same path, and errors are logged because this method cannot return them.
void CControlArray::performActivateUIParam(CUIParam*)
{
    CAttrValue* disabled = attrs().findValue(CString("is-disabled"));
    CAttrValue zero;
    zero.setInt(0);
    CError::logAndDelete(attrIsDisabled(disabled ? *disabled : zero));
}

void CControlArray::performDeactivateUIParam(CUIParam* param)
{
    performActivateUIParam(param);
}

CError* CControlArray::updateParamState(CUIParam* param, int32_t, int32_t)
{
    if (!param)
        return nullptr;
    // Parameters are told apart by the pointers kept at registration; an unknown one is ignored.
    if (param == m_countParam)
        return ZUL_ERROR_PASS(changeObjectCount(roundToInt32(param->getValue(0, -1)[0])), fullName());
    if (param == m_selectedObjectParam) {
        m_selectedIndex = roundToInt32(param->getValue(0, -1)[0]);
        return nullptr;
    }
    if (param == m_valuesParam)
        return ZUL_ERROR_PASS(updateObjects(), fullName());
    return nullptr;
}

CError* CControlArray::attrIsDisabled(CAttrValue& value)
{
    bool disabled = false;
    // One inactive parameter is enough to disable the whole array, even when the attribute says
    // otherwise; unregistered ones do not count.
    for (CUIParam* param : {m_countParam, m_selectedObjectParam, m_valuesParam}) {
        if (param && !param->isActive()) {
            disabled = true;
            break;
        }
    }
    return ZUL_ERROR_PASS(setDisabled(disabled || boolOf(value)), fullName());
}

CError* CControlArray::attrElement(CAttrValue& value)
{
    m_element = intOf(&value);
    return nullptr;
}

CError* CControlArray::attrSelectedObject(CAttrValue& value)
{
    // Once a selection parameter is registered it alone sets the index, and the attribute is
    // ignored.
    if (!m_selectedObjectParam)
        m_selectedIndex = intOf(&value);
    return nullptr;
}

// ---- editing

CError* CControlArray::setOwnObjectValue(int32_t value)
{
    return ZUL_ERROR_PASS(setAttrInt(kObjectValue, value, true), fullName());
}

CError* CControlArray::onPopupResult(CAttrMap& attrs)
{
    CAttrValue* source = attrs.findOrInsert("source");
    const CString* path = source ? source->readString() : nullptr;
    CObject* object = path && !path->isEmpty() ? findObject(*path) : nullptr;
    if (!object)
        return nullptr;
    // The source must carry an object index; a view without one gives -1 and the result is
    // ignored.
    const int32_t index = object->getAttrInt(kObjectIndex, -1);
    if (index < 0)
        return nullptr;
    // The pop-up reports an item position; what gets stored is the value behind it.
    const int32_t value = positionValue(intOf(attrs.findOrInsert("index")));
    if (m_attrMode) {
        if (CError* error = setOwnObjectValue(value))
            return error;
        if (CError* error = updateObjects())
            return ZUL_ERROR_PASS(error, fullName());
        CStringList texts;
        fetchValueTexts(texts, false, false);
        attrs.findOrInsert(kObjectValue)->setInt(value);
        // The stored value is mapped back to its position to pick the text, because texts are
        // ordered by position and not by value.
        attrs.findOrInsert("object-value-string")
            ->setFromCString(itemOr(&texts, valuePosition(value), CString::emptyString()));
        if (CError* error = runCommands(CString("popup-result"), &attrs))
            return ZUL_ERROR_PASS(error, fullName());
    }
    if (m_valuesParam)
        return ZUL_ERROR_PASS(writeParamValue(index, value), fullName());
    return nullptr;
}

CError* CControlArray::writeParamValue(int32_t index, int32_t value)
{
    const double minimum = double(roundToInt32(m_valuesParam->getMinValue(0)));
    const double written = double(value) + minimum;
    // The write and the resets it causes sit inside one begin and end pair, so that they belong to
    // a single change.
    m_valuesParam->beginChange(false, -1, nullptr);
    m_valuesParam->setValue(index, firstComponent(written), -1);
    if (m_uniqueValuesOnly) {
        // Only elements that have an object are compared. With a minimum of 0, writing 3 to
        // element 1 while element 2 holds 3 sends element 2 to 0.
        for (int32_t i = 0; i < m_objects.count(); ++i) {
            // The element giving up the value goes to the parameter's lowest
            // value, which always lies in its range.
            if (i != index && sameValue(m_valuesParam->getValue(i, -1)[0], written))
                m_valuesParam->setValue(i, firstComponent(minimum), -1);
        }
    }
    m_valuesParam->endChange();
    return nullptr;
}

CError* CControlArray::onSetObjectValueByString(CAttrMap& attrs)
{
    CAttrValue* text = attrs.findOrInsert("string");
    const CString* wanted = text ? text->readString() : nullptr;
    if (!m_valueList.resolve()) {
        if (CError* error = bindValueList())
            return ZUL_ERROR_PASS(error, fullName());
    }
    CStringList texts;
    if (!fetchValueTexts(texts, false, true))
        return nullptr;
    // The first item with exactly this text wins. Without a match the own value stays as it was,
    // and the objects are refreshed all the same.
    for (int32_t j = 0; wanted && j < texts.count(); ++j) {
        if (*texts[j] == *wanted) {
            if (CError* error = setOwnObjectValue(positionValue(j)))
                return error;
            break;
        }
    }
    return ZUL_ERROR_PASS(updateObjects(), fullName());
}

CControlArray::IndexValues& CControlArray::rememberedFor(int32_t element, int32_t upToIndex)
{
    static IndexValues s_none;
    auto* node = m_rememberedValues.findOrInsert(element);
    if (!node)
        return s_none;
    // Keys run from 0 without gaps, so the count is also the next index to fill: with 2 entries
    // and an index of 4, entries 2, 3 and 4 get their defaults. The caller must have checked that
    // the values parameter exists.
    for (int32_t j = node->value.count(); j <= upToIndex; ++j)
        node->value.set(j, m_valuesParam->getDefaultValue(j, 0));
    return node->value;
}

CError* CControlArray::onToggleDefaultValue(CAttrMap& attrs)
{
    const int32_t index = intOf(attrs.findOrInsert(kObjectIndex));
    // Only an element of an object is toggled: the remembered values are
    // filled up to the index, so an index from anywhere else is ignored.
    if (!m_valuesParam || index < 0 || index >= m_objects.count())
        return nullptr;
    const double current = m_valuesParam->getValue(index, -1)[0];
    IndexValues& remembered = rememberedFor(m_element, index);
    const double defaultValue = m_valuesParam->getDefaultValue(index, 0);
    auto* kept = remembered.find(index);
    // At the default, the toggle brings back the remembered value. With a default of 0 and a
    // current 5, the first toggle stores 5 and writes 0, and the next writes 5 again. An element
    // toggled for the first time while at its default has only that default remembered and does
    // not change.
    if (sameValue(current, defaultValue)) {
        m_valuesParam->setValue(index, firstComponent(kept ? kept->value : defaultValue), -1);
        return nullptr;
    }
    remembered.set(index, current);
    m_valuesParam->setValue(index, firstComponent(defaultValue), -1);
    return nullptr;
}

} // namespace zul
