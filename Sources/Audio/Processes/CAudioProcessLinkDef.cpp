#include "Audio/Processes/CAudioProcessLinkDef.h"

#include "Core/CError.h"
#include "Core/CStringList.h"

namespace zul {

CError* CAudioProcessLinkDef::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    // Both ends must be given before either is taken apart.
    const CString& src = getAttrString("src");
    if (src.isEmpty())
        return ZUL_ERROR(fullName(), "@zulstr_CAudioProcessLinkDef_init_NoSrc No 'src' attribute defined.");
    const CString& dst = getAttrString("dst");
    if (dst.isEmpty())
        return ZUL_ERROR(fullName(), "@zulstr_CAudioProcessLinkDef_init_NoDst No 'dst' attribute defined.");
    if (CError* error = readEnd("src", m_srcName, m_srcPort))
        return error;
    if (CError* error = readEnd("dst", m_dstName, m_dstPort))
        return error;
    if (CError* error = readStateId())
        return error;
    readBypassStateIds();
    return nullptr;
}

bool CAudioProcessLinkDef::splitEnd(const CString& text, CString& name, int32_t& port, bool& portError)
{
    // Only the first '/' splits and nothing is trimmed: blanks or a second
    // '/' stay in the port text, which then is no number.
    int slash = text.find('/');
    port = 0;
    if (slash >= 0) {
        bool ok = false;
        int value = text.mid(slash + 1).toInt(0, &ok);
        port = ok ? value : -1;
    }
    name = slash >= 0 ? text.mid(0, slash) : text;
    portError = port < 0;
    return !portError && !name.isEmpty();
}

CError* CAudioProcessLinkDef::readEnd(const char* attrName, CString& name, int32_t& port)
{
    const CString& text = getAttrString(attrName);
    bool portError = false;
    if (splitEnd(text, name, port, portError))
        return nullptr;
    bool isSrc = attrName[0] == 's';
    if (portError)
        return isSrc ? ZUL_ERROR(fullName(),
                                 "@zulstr_CAudioProcessLinkDef_init_SrcPortError Invalid port in the 'src' attribute "
                                 "value '%1' specified.",
                                 text)
                     : ZUL_ERROR(fullName(),
                                 "@zulstr_CAudioProcessLinkDef_init_DstPortError Invalid port in the 'dst' attribute "
                                 "value '%1' specified.",
                                 text);
    return isSrc ? ZUL_ERROR(fullName(),
                             "@zulstr_CAudioProcessLinkDef_init_SrcNameError Invalid process in the 'src' attribute "
                             "value '%1' specified.",
                             text)
                 : ZUL_ERROR(fullName(),
                             "@zulstr_CAudioProcessLinkDef_init_DstNameError Invalid process in the 'dst' attribute "
                             "value '%1' specified.",
                             text);
}

// A text that is no number leaves the link always active.
CError* CAudioProcessLinkDef::readStateId()
{
    const CString& text = getAttrString("state-id");
    bool ok = false;
    int value = text.toInt(0, &ok);
    if (ok)
        m_stateId = value;
    if (m_stateId < -1)
        return ZUL_ERROR(fullName(),
                         "@zulstr_CAudioProcessLinkDef_init_StateError Invalid state identifier '%1' specified.", text);
    return nullptr;
}

// Pieces that are no id of 0 or more are skipped without a report.
void CAudioProcessLinkDef::readBypassStateIds()
{
    CStringList pieces;
    getAttrString("bypass-state-id").split(pieces, ' ', true);
    for (const CString* piece : pieces) {
        bool ok = false;
        int id = piece->toInt(0, &ok);
        if (ok && id >= 0)
            m_bypassStateIds.add(id);
    }
}

} // namespace zul
