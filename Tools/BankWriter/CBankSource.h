#pragma once

#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CPtrArray.h"

#include <cstdint>
#include <string>

namespace pugi {
class xml_node;
}

namespace zul {

class CError;
class COutputStream;

// A bank, a stored preset list or a single preset read from its readable
// form (README.md), written as the compressed block that the registries and
// the application-data stores read: 'abnk', 'alst' or 'aprs'.
class CBankSource {
public:
    enum class Kind { Bank, PresetList, Preset };

    CBankSource() = default;
    CBankSource(const CBankSource&) = delete;
    CBankSource& operator=(const CBankSource&) = delete;

    // False with a message naming the file and line when the document is not
    // a valid source.
    bool load(const std::string& path, std::string& message);
    CError* write(COutputStream& stream) const;

    Kind kind() const { return m_kind; }
    const CPtrArray<CAudioPresetBank>& banks() const { return m_banks; }
    const CAudioPreset& preset() const { return m_preset; }

private:
    bool readBank(const pugi::xml_node& node, CAudioPresetBank& bank);
    bool readPreset(const pugi::xml_node& node, CAudioPreset& preset);
    bool readEntry(const pugi::xml_node& node, CAudioPreset& preset);
    bool fail(const pugi::xml_node& node, const std::string& what);
    CError* writeBody(COutputStream& stream) const;

    Kind m_kind = Kind::Bank;
    CPtrArray<CAudioPresetBank> m_banks;
    CAudioPreset m_preset;
    std::string m_path;
    std::string m_source;
    std::string m_message;
};

} // namespace zul
