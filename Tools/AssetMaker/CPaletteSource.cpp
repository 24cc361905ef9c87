/*
 * Builds a CPalette from a list of roles and a colour scheme. loadRoles sets which names the
 * palette gets, and loadScheme runs the scheme's lines in order, so a later line can replace or
 * tint what earlier ones stored. Both must have run before build, which joins them by name and
 * fails on a role without a base colour or a sequence without stops. Channels stay doubles on a 0
 * to 255 scale until addColor spreads each colour over its shades through rampValue.
 */
#include "CPaletteSource.h"

#include "TextLines.h"

#include "Core/CString.h"
#include "Graphics/CPalette.h"

#include <cmath>
#include <cstdlib>

namespace zul {

namespace {

double mixChannel(double from, double to, double amount)
{
    return from + (to - from) * amount;
}

// An amount of 0 keeps from and 1 gives to; 100 towards 200 by 0.25 is 125.
CPaletteSource::Rgb mix(const CPaletteSource::Rgb& from, const CPaletteSource::Rgb& to, double amount)
{
    return {mixChannel(from[0], to[0], amount), mixChannel(from[1], to[1], amount), mixChannel(from[2], to[2], amount)};
}

// Dark at shade 0 (a fifth of the colour), the colour itself at 128, then
// rising towards white; a band colour stays itself above 128, since the
// views fill bands at shade 255 and text drawn over them (at 255 too) must
// stand out from them.
uint8_t rampValue(double channel, int shade, bool isBand)
{
    const double lift = isBand ? 0.0 : 0.55;
    // Channel 100 gives 20 at shade 0, 60 at 64 and 100 at 128. At 255 it is 100 + 155 * 0.55,
    // rounded to 185, or still 100 for a band.
    const double value = shade <= 128 ? channel * (0.2 + 0.8 * shade / 128.0)
                                      : channel + (255.0 - channel) * lift * (shade - 128) / 127.0;
    // Amounts come unchecked from the files and may push a channel out of range, so it is clamped
    // before it becomes a byte.
    return static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, value))));
}

// "ActiveErrorHover" -> Active, Error, Hover.
std::vector<std::string> stateWords(const std::string& state)
{
    std::vector<std::string> words;
    for (char c : state) {
        // The first character opens a word even when it is no capital, so that back() has a word
        // to add to.
        if (words.empty() || (c >= 'A' && c <= 'Z'))
            words.emplace_back();
        words.back() += c;
    }
    return words;
}

} // namespace

bool CPaletteSource::loadRoles(const std::string& path, std::string& message)
{
    std::vector<TextLine> lines;
    if (!readTextLines(path, lines, message))
        return false;
    for (const auto& words : lines) {
        if (words[0] == "sequence" && words.size() == 3) {
            m_sequences.emplace_back(words[1], std::atoi(words[2].c_str()));
            continue;
        }
        Role role;
        role.name = words[0];
        for (size_t i = 1; i < words.size(); ++i) {
            // rfind at position 0 tests only the start of the word, and 8 is the length of
            // "opacity=". Words that are neither this nor "band" are taken as view states.
            if (words[i].rfind("opacity=", 0) == 0)
                role.opacity = std::atof(words[i].c_str() + 8);
            else if (words[i] == "band")
                role.isBand = true;
            else
                role.states.push_back(words[i]);
        }
        m_roles.push_back(role);
    }
    return true;
}

bool CPaletteSource::loadScheme(const std::string& folder, const std::string& scheme, std::string& message)
{
    std::vector<TextLine> lines;
    if (!readTextLines(folder + "/" + scheme + ".txt", lines, message))
        return false;
    for (const auto& words : lines)
        if (!parseSchemeLine(folder, words, message)) {
            // Each level puts its own name in front, so a fault in an inherited scheme names the
            // whole chain, the outer file first.
            message = scheme + ".txt: " + message;
            return false;
        }
    return true;
}

bool CPaletteSource::parseSchemeLine(const std::string& folder, const std::vector<std::string>& words,
                                     std::string& message)
{
    Rgb rgb{};
    if (words[0] == "inherit" && words.size() == 2)
        return loadScheme(folder, words[1], message);
    if (words[0] == "tint" && words.size() == 3 && parseRgb(words[1], rgb)) {
        const double amount = std::atof(words[2].c_str());
        // Changes only what is stored so far: colours and stops from later lines stay untinted,
        // and the rules are left alone. Black tinted by 0.25 towards white becomes 63.75 in each
        // channel, and the fraction is kept.
        for (auto& color : m_colors)
            color.second = mix(color.second, rgb, amount);
        for (auto& stops : m_stops)
            for (Rgb& stop : stops.second)
                stop = mix(stop, rgb, amount);
        return true;
    }
    if (words[0] == "state" && words.size() >= 4) {
        Rule rule;
        rule.lighten = words[2] == "lighten";
        rule.amount = std::atof(words.back().c_str());
        // Both forms end in the amount, but only mix has a colour to parse. A state line that fits
        // neither form reaches the message at the end.
        if (rule.lighten || (words[2] == "mix" && words.size() == 5 && parseRgb(words[3], rule.towards))) {
            m_rules[words[1]] = rule;
            return true;
        }
    }
    if (words[0] == "sequence" && words.size() >= 3) {
        // The stops are parsed into a local list first, so an unreadable colour leaves any earlier
        // stops of that name in place.
        std::vector<Rgb> stops(words.size() - 2);
        bool readable = true;
        for (size_t i = 2; i < words.size(); ++i)
            readable = readable && parseRgb(words[i], stops[i - 2]);
        if (readable) {
            m_stops[words[1]] = stops;
            return true;
        }
    }
    if (words.size() == 2 && parseRgb(words[1], rgb)) {
        m_colors[words[0]] = rgb;
        return true;
    }
    message = "cannot read the line beginning '" + words[0] + "'";
    return false;
}

bool CPaletteSource::parseRgb(const std::string& text, Rgb& rgb)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str() + 1, &end, 16);
    // Text left after the hex digits means a bad colour. "#3366CC" gives 51, 102 and 204.
    if (*end)
        return false;
    rgb = {static_cast<double>(value >> 16 & 0xFF), static_cast<double>(value >> 8 & 0xFF),
           static_cast<double>(value & 0xFF)};
    return true;
}

CPaletteSource::Rgb CPaletteSource::stateColor(const Rgb& base, const std::string& state) const
{
    Rgb color = base;
    // Each rule works on the result of the one before, so the order of words counts. Channel 100
    // lightened by 0.2 is 131, then halfway to black 65.5; the other way round it is 91. A word
    // without a rule changes nothing.
    for (const std::string& word : stateWords(state)) {
        const auto rule = m_rules.find(word);
        if (rule == m_rules.end())
            continue;
        color = mix(color, rule->second.lighten ? Rgb{255.0, 255.0, 255.0} : rule->second.towards, rule->second.amount);
    }
    return color;
}

CPaletteSource::Rgb CPaletteSource::sequenceColor(const std::vector<Rgb>& stops, double t) const
{
    if (stops.size() == 1)
        return stops[0];
    const double at = t * static_cast<double>(stops.size() - 1);
    // With three stops, t 0.75 gives at 1.5, halfway between stops 1 and 2. At t 1, at is 2 and
    // the index is held at 1, so that index + 1 stays inside the list. The list must not be empty,
    // which build checks.
    const size_t index = std::min(stops.size() - 2, static_cast<size_t>(at));
    return mix(stops[index], stops[index + 1], at - static_cast<double>(index));
}

bool CPaletteSource::addColor(CPalette& palette, const std::string& name, const Rgb& rgb, double opacity, bool isBand)
{
    CColor color;
    color.opacity = opacity;
    for (int shade = 0; shade < CColor::kShades; ++shade) {
        color.red[shade] = rampValue(rgb[0], shade, isBand);
        color.green[shade] = rampValue(rgb[1], shade, isBand);
        color.blue[shade] = rampValue(rgb[2], shade, isBand);
    }
    CString key;
    key.assignUtf8(name.c_str());
    return palette.setColor(key, color);
}

bool CPaletteSource::build(CPalette& palette, std::string& message) const
{
    for (const Role& role : m_roles) {
        const auto base = m_colors.find(role.name);
        if (base == m_colors.end()) {
            message = "no base colour for the role " + role.name;
            return false;
        }
        addColor(palette, role.name, base->second, role.opacity, role.isBand);
        for (const std::string& state : role.states) {
            // A colour the scheme gives for this very state wins over the one worked out from the
            // rules.
            const auto given = m_colors.find(role.name + "_" + state);
            addColor(palette, role.name + "_" + state,
                     given != m_colors.end() ? given->second : stateColor(base->second, state), role.opacity,
                     role.isBand);
        }
    }
    for (const auto& sequence : m_sequences) {
        const auto stops = m_stops.find(sequence.first);
        if (stops == m_stops.end() || stops->second.empty() || sequence.second < 1) {
            message = "no colour stops for the sequence " + sequence.first;
            return false;
        }
        for (int k = 0; k < sequence.second; ++k) {
            // Five steps get t 0, 0.25, 0.5, 0.75 and 1, so the first and last stops are met
            // exactly. A single step takes the first stop, as the division would be by zero.
            const double t = sequence.second > 1 ? static_cast<double>(k) / (sequence.second - 1) : 0.0;
            // The steps are stored as separate colours named "<sequence>|<k>", counted from 0, and
            // setSequence below records how many there are.
            addColor(palette, sequence.first + "|" + std::to_string(k), sequenceColor(stops->second, t), 1.0, false);
        }
        CString name;
        name.assignUtf8(sequence.first.c_str());
        palette.setSequence(name, sequence.second);
    }
    // Runs last, when every role and sequence colour has been handed to the palette, and its
    // result is the result of build.
    return palette.updateDefaultColor();
}

} // namespace zul
