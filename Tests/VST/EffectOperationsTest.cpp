/*
 * Sends a plug-in instance the calls a VST 2 host makes and checks the answers, the texts written
 * back and the state left in the wrapper object. Nearly all requests go through the fixture's
 * dispatch, whose arguments are the opcode, an index, an integer value, a pointer and a float.
 * Several tests depend on the order of their calls: a good setting goes in first, then a bad one,
 * and the checks show that the good one survived. Two local helpers build speaker arrangements and
 * turn string lists into comparable vectors.
 */
#include "Audio/Params/CAudioParamConverter.h"
#include "HostEffectSupport.h"
#include "VST/VSTEvents.h"
#include "VST/VSTSpeakers.h"

#include <cstdio>
#include <cstring>

namespace zul::vst_test {

namespace {

// Names the channels from zero, so (2, "Side") gives "Side0" and "Side1". Any count but 1 gets the
// stereo type, even 3, while numChannels keeps the count as given.
VstSpeakerArrangement arrangement(int32_t channels, const char* firstName)
{
    VstSpeakerArrangement result;
    std::memset(&result, 0, sizeof(result));
    result.type = channels == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
    result.numChannels = channels;
    // The structure holds eight speakers, so the second condition keeps larger counts inside the
    // array.
    for (int32_t i = 0; i < channels && i < 8; ++i) {
        std::snprintf(result.speakers[i].name, kVstSpeakerNameLength, "%s%d", firstName, i);
        result.speakers[i].type = i == 0 ? kSpeakerL : kSpeakerR;
    }
    return result;
}

std::vector<std::string> names(const CStringList& list)
{
    std::vector<std::string> result;
    for (int i = 0; i < list.count(); ++i)
        result.push_back(text(*list[i]));
    return result;
}

} // namespace

// Capabilities: exact, case-sensitive texts; everything else is 0.
TEST_F(HostEffectTest, CanDoAnswersItsThreeCapabilities)
{
    const struct {
        const char* capability;
        // The first expected answer is negative: 0xBEEF0000 as a signed 32-bit value is
        // -1091633152, and widening to a 64-bit VstIntPtr keeps the sign. An unsigned constant
        // would not compare equal there.
        VstIntPtr answer;
    } cases[] = {
        {"hasCockosExtensions", static_cast<VstInt32>(0xBEEF0000u)},
        {"receiveVstMidiEvent", 1},
        {"receiveVstTimeInfo", 1},
        {"receiveVstEvents", 0},
        {"sendVstMidiEvent", 0},
        {"hascockosextensions", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dispatch(effCanDo, 0, 0, const_cast<char*>(c.capability)), c.answer) << c.capability;
    // A host text without its end is read no further than the bound.
    std::vector<char> unending(300, 'r');
    EXPECT_EQ(dispatch(effCanDo, 0, 0, unending.data()), 0);
}

TEST_F(HostEffectTest, PlugCategoriesComeFromTheProjectAttribute)
{
    const struct {
        const char* text;
        VstInt32 answer;
    } cases[] = {
        {"kPlugCategEffect", 1},     {"kPlugCategSynth", 2}, {"kPlugSurroundFx", 7},
        {"kPlugCategGenerator", 11}, {"kPlugCategsynth", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAudioWrapperVST::plugCategoryOf(CString(c.text)), c.answer) << c.text;
    // The product's description.
    EXPECT_EQ(dispatch(effGetPlugCategory), 1);
}

// The identity the host shows.
TEST_F(HostEffectTest, TheEffectNamesItself)
{
    EXPECT_EQ(textOf(effGetEffectName), "TavelEQ");
    EXPECT_EQ(textOf(effGetVendorString), "Kestrun");
    EXPECT_EQ(textOf(effGetProductString), "Kestrun TavelEQ");
    // Version 1 sits in the upper 16 bits, which makes 65536.
    EXPECT_EQ(dispatch(effGetVendorVersion), 1 << 16);
    // What the host gets from the defaults.
    EXPECT_EQ(dispatch(effCanBeAutomated, 3), 1);
    // The plain opcode declines the text; the conversion is reached through effVendorSpecific, as
    // a later test shows.
    EXPECT_EQ(dispatch(effString2Parameter, 3, 0, const_cast<char*>("1")), 0);
    EXPECT_EQ(dispatch(effGetTailSize), 0);
    EXPECT_EQ(dispatch(effGetCurrentMidiProgram), -1);
    EXPECT_EQ(dispatch(effSetTotalSampleToProcess, 0, 4321), 4321);
}

// Channel names follow the input arrangement; without one they are IN1..INn.
TEST_F(HostEffectTest, SpeakerArrangementsNameTheChannels)
{
    EXPECT_EQ(names(object->channelNames), (std::vector<std::string>{"IN1", "IN2"}));
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
    // The getter returns pointers, so it is handed the addresses of two pointers: the input's
    // travels as the integer value, the output's as the pointer argument.
    EXPECT_EQ(dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out), 0);
    EXPECT_EQ(in, nullptr);

    VstSpeakerArrangement mono = arrangement(1, "Mono");
    VstSpeakerArrangement stereo = arrangement(2, "Side");
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&mono), &stereo), 1);
    EXPECT_EQ(names(object->channelNames), std::vector<std::string>{"Mono0"});
    // This has to be an ASSERT, because the next lines dereference both pointers.
    ASSERT_EQ(dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out), 1);
    EXPECT_EQ(in->numChannels, 1);
    EXPECT_EQ(out->numChannels, 2);
    EXPECT_EQ(std::string(out->speakers[1].name), "Side1");

    // Wider than announced, or a negative count: refused, the copies kept.
    VstSpeakerArrangement wide = arrangement(3, "Wide");
    VstSpeakerArrangement negative = arrangement(1, "Neg");
    negative.numChannels = -1;
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&wide), &stereo), 0);
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&stereo), &wide), 0);
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&negative), &stereo), 0);
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, 0, &stereo), 0);
    // One refused call paired a stereo input with the wide output. Had its input half been stored,
    // the names would now be "Side0" and "Side1", so a refusal must leave both sides alone.
    EXPECT_EQ(names(object->channelNames), std::vector<std::string>{"Mono0"});

    // The new counts take effect at the next resume.
    dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(object->hostInputCount, 1);
    EXPECT_EQ(object->hostOutputCount, 2);
    dispatch(effMainsChanged, 0, 0);
}

// Precision 0 and 1 only.
TEST_F(HostEffectTest, OnlySingleAndDoublePrecisionAreTaken)
{
    EXPECT_EQ(dispatch(effSetProcessPrecision, 0, kVstProcessPrecision64), 1);
    EXPECT_TRUE(object->inputDouble);
    // Tried while double precision is on, so that a refusal which fell back to single would show
    // in the flags checked next.
    EXPECT_EQ(dispatch(effSetProcessPrecision, 0, 2), 0);
    EXPECT_TRUE(object->doublePrecision);
    EXPECT_TRUE(object->outputDouble);
    EXPECT_EQ(dispatch(effSetProcessPrecision, 0, kVstProcessPrecision32), 1);
    EXPECT_FALSE(object->outputDouble);
}

// Vendor requests: text to value for a host parameter, the whole "%f" form
// of the normalized value; value to text, cut to a parameter text.
TEST_F(HostEffectTest, VendorRequestsConvertParameterTexts)
{
    defineHostParams();
    const int freq = indexOf("1Freq1");
    CAudioExtParam* host = hostParam(freq);
    char buffer[64];
    // The vendor request's opcode travels as the index, the host parameter as the value and the
    // normalized value as the float. Filling the buffer with '#' first makes each byte the effect
    // leaves untouched recognisable; the input text must fit in 64 bytes with its terminator.
    auto request = [&](VstInt32 index, VstIntPtr value, const char* in, float opt) {
        std::memset(buffer, '#', sizeof(buffer));
        std::strcpy(buffer, in);
        return dispatch(effVendorSpecific, index, value, buffer, opt);
    };
    // Text that can't be read as a number yields the parameter's default, so the expected value is
    // that default in normalized form.
    const double fallback = host->param()->info().converter(0)->valueToNorm(host->param()->info(), 0,
                                                                            *host->param()->current().defaultFor(0));
    char expected[32];
    std::snprintf(expected, sizeof(expected), "%f", fallback);
    EXPECT_EQ(request(effString2Parameter, freq, "not a number", 0.0f), 0xBEEF);
    EXPECT_EQ(std::string(buffer), expected);
    // A value from 0 to 1 printed with "%f" has one digit, the point and six decimals.
    EXPECT_EQ(std::strlen(expected), 8u);
    char maximum[32];
    std::snprintf(maximum, sizeof(maximum), "%g", host->param()->info().maxValue(0));
    EXPECT_EQ(request(effString2Parameter, freq, maximum, 0.0f), 0xBEEF);
    EXPECT_EQ(std::string(buffer), "1.000000");
    // Eight characters fill bytes 0 to 7 and the terminator byte 8, so byte 9 is the first that
    // must be untouched.
    EXPECT_EQ(buffer[9], '#');

    EXPECT_EQ(request(effGetParamDisplay, freq, "", 0.5f), 0xBEEF);
    // A parameter text has room for 8 bytes: at most seven characters and the terminator, which
    // leaves byte 8 alone.
    EXPECT_EQ(std::string(buffer), text(host->getDisplayTextFor(0.5)).substr(0, 7));
    EXPECT_EQ(buffer[8], '#');

    // Unknown parameters get the empty text; a null pointer or an unknown
    // request gets 0 and nothing written.
    EXPECT_EQ(request(effString2Parameter, 999, "1", 0.0f), 0xBEEF);
    EXPECT_EQ(std::string(buffer), "");
    EXPECT_EQ(request(effGetParamDisplay, -1, "x", 0.5f), 0xBEEF);
    EXPECT_EQ(std::string(buffer), "");
    // Sent without the helper, which would always pass its buffer.
    EXPECT_EQ(dispatch(effVendorSpecific, effString2Parameter, freq, nullptr, 0.0f), 0);
    EXPECT_EQ(dispatch(effVendorSpecific, effGetParamDisplay, freq, nullptr, 0.0f), 0);
    EXPECT_EQ(request(12345, freq, "keep", 0.0f), 0);
    EXPECT_EQ(std::string(buffer), "keep");
    // The editor's wheel while the editor is closed.
    EXPECT_EQ(request(0x73744341, 0x57686565, "", 1.0f), 0);
}

// MIDI is taken and not used; the answer is 1.
TEST_F(HostEffectTest, EventsAreAccepted)
{
    VstMidiEvent note;
    std::memset(&note, 0, sizeof(note));
    note.type = kVstMidiType;
    note.byteSize = sizeof(note);
    // Status 0x91 is a note-on for the second MIDI channel. The cast is needed because the value
    // exceeds a signed char.
    note.midiData[0] = static_cast<char>(0x91);
    note.midiData[1] = 60;
    // MIDI data bytes end at 127, so this velocity is out of range, and the list must be accepted
    // all the same.
    note.midiData[2] = static_cast<char>(0xFF);
    VstEvent other;
    std::memset(&other, 0, sizeof(other));
    other.type = kVstSysExType;
    VstEvents events;
    // VstEvents declares room for two event pointers, so this list needs no extra allocation.
    events.numEvents = 2;
    events.reserved = 0;
    events.events[0] = reinterpret_cast<VstEvent*>(&note);
    events.events[1] = &other;
    EXPECT_EQ(dispatch(effProcessEvents, 0, 0, &events), 1);
}

} // namespace zul::vst_test
