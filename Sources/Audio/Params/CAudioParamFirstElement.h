#pragma once

#include <cstdint>

namespace zul {

class CAudioParam;
class CAudioParamGuard;
class CString;
struct CAudioParamChangeContext;

// Writes and reads of the first value of a parameter (group 0, element 0),
// the one that single-valued settings from outside the instance (mirrored
// application data, MIDI controllers) address. The caller holds the guard.

// Writes value as the first component of group 0, element 0; the element's
// other components keep their values. With replace the group ends after the
// element. False, nothing written, for a parameter without a float
// definition.
bool writeFirstElement(CAudioParam& param, double value, bool replace, const void* origin, CAudioParamGuard& guard,
                       const CAudioParamChangeContext* context);

// The display text (default style) of the first value; false when the
// parameter has no definition, no converter or no value there.
bool firstElementText(const CAudioParam& param, CString& text);

// The text to store for the first value: its display text, or, for a list of
// items whose display text would not read back (a value without an item of
// its own shows a placeholder), the index itself. False as firstElementText.
bool firstElementStoredText(const CAudioParam& param, CString& text);

// The value that text gives for the first element: the converter's reading,
// or for a list of items (which reads only indices) the item whose display
// name the text is, so that a stored display text reads back. False when the
// text gives no value.
bool firstElementFromText(const CAudioParam& param, const CString& text, double& value);

// The display text of the definition's default for the first value; false
// without a definition or converter.
bool firstDefaultText(const CAudioParam& param, CString& text);

} // namespace zul
