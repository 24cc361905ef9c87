#pragma once

#include "Core/CArray.h"
#include "Core/CObject.h"
#include "UI/Params/CUIParamValue.h"

namespace zul {

class CAudioParamInfo;
class CDataBlock;

// The editor's view of one audio parameter: what UI parameters, undo groups
// and the group controller read and write. Values are plain (the parameter's
// unit) or normalized (0..1 through the component's converter); a group of
// -1 reads the defaults. Writes never change what the bridge reads: the audio
// side applies them and sends them back.
class CParamBridge : public CObject {
public:
    virtual double normToValue(double normalized, int component) = 0;
    virtual CString& normToText(CString& out, double normalized, int component, int style) = 0;
    virtual double valueToNorm(double value, int component) = 0;
    virtual CString& valueToText(CString& out, double value, int component, int style) = 0;
    virtual void copyGroup(int sourceGroup, int targetGroup, int transactionId) = 0;
    virtual void commitChange() = 0;
    virtual void getNormalizedValues(int group, int element, double* out) = 0;
    virtual double getDefaultNormalized(int element, int component) = 0;
    virtual double getDefaultValue(int element, int component) = 0;
    virtual int getDefaultTextStyle() = 0;
    virtual CString& getDefaultText(CString& out, int element, int component, int style) = 0;
    virtual int getElementCount(int group) = 0;
    virtual int getComponentCount() = 0;
    virtual bool isChanged() = 0;
    virtual double getMaxValue(int component) = 0;
    virtual double getMinValue(int component) = 0;
    virtual const CAudioParamInfo& getParamInfo() = 0;
    virtual void getValues(int group, int element, double* out) = 0;
    virtual void getValueText(int group, int element, int component, CString& out, int style) = 0;
    virtual const CDataBlock& getDataItem(int group, int element, int component) = 0;
    virtual bool isActive() = 0;
    virtual bool isDiscrete() = 0;
    virtual bool isSingleGroup() = 0;
    virtual void reset(int group, int element, int transactionId, bool createUndo, bool useFirstElement) = 0;
    virtual void setNormalizedValue(int group, int element, CUIParamValue normalized) = 0;
    virtual void setNormalizedValues(int group, int firstElement, int count, const CUIParamValue* values,
                                     bool replace) = 0;
    virtual void setValue(int group, int element, CUIParamValue value) = 0;
    virtual void setValueText(int group, int element, int component, const CString& text) = 0;
    virtual void setDataItem(int group, int element, int component, const CDataBlock& data) = 0;
    // Takes over a transaction of the caller (-1: lets it go).
    virtual void attachTransaction(int transactionId) = 0;
    // Opens the bridge's own transaction, named after the parameter and the
    // groups (groups, when it lists any, else group).
    virtual void beginChange(int group, bool mergeable, int mergeKey, const CArray<int>* groups) = 0;
};

} // namespace zul
