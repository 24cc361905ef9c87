#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

namespace zul {

class CPalette;

// The readable form of the palettes (Gfx/Palettes): Roles.txt names every
// colour (roles, their view states and opacities, the colour sequences and
// their step counts); a scheme file gives base colours. Scheme lines:
//   inherit <Scheme>               start from that scheme's colours and rules
//   tint #RRGGBB <amount>          mix every colour given so far towards it
//   state <Word> lighten <amount>  how a state word changes a role's colour
//   state <Word> mix #RRGGBB <amount>
//   <Role> #RRGGBB                 a role's base colour
//   <Role>_<State> #RRGGBB         one state's colour, in place of the rules
//   sequence <Name> #RRGGBB ...    colour stops, first to last step
// A state's colour applies its words' rules in order (ActiveHover: Active,
// then Hover). Every colour becomes a ramp from dark at shade 0 through the
// colour at 128 to bright at 255; a role marked "band" in Roles.txt (a fill
// behind text) keeps its colour from 128 up.
class CPaletteSource {
public:
    using Rgb = std::array<double, 3>;

    bool loadRoles(const std::string& path, std::string& message);
    bool loadScheme(const std::string& folder, const std::string& scheme, std::string& message);
    bool build(CPalette& palette, std::string& message) const;

private:
    struct Role {
        std::string name;
        std::vector<std::string> states;
        double opacity = 1.0;
        bool isBand = false;
    };
    struct Rule {
        bool lighten = true;
        Rgb towards{};
        double amount = 0.0;
    };

    bool parseSchemeLine(const std::string& folder, const std::vector<std::string>& words, std::string& message);
    Rgb stateColor(const Rgb& base, const std::string& state) const;
    Rgb sequenceColor(const std::vector<Rgb>& stops, double t) const;
    static bool parseRgb(const std::string& text, Rgb& rgb);
    static bool addColor(CPalette& palette, const std::string& name, const Rgb& rgb, double opacity, bool isBand);

    std::vector<Role> m_roles;
    std::vector<std::pair<std::string, int>> m_sequences;
    std::map<std::string, Rgb> m_colors;
    std::map<std::string, Rule> m_rules;
    std::map<std::string, std::vector<Rgb>> m_stops;
};

} // namespace zul
