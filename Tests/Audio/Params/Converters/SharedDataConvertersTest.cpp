/*
 * Builds the shared tree from the SharedData.xml resource and checks the parameter converters
 * found in it: their class, label, state names and the texts they show. The fixture fills the
 * resource index and builds the tree anew for each test, and the tests then look converters up by
 * path. A derived fixture first writes a stored list, so that the preset converter has something
 * to show. The last test goes one step further and checks that parameter definitions resolve their
 * converter attribute to the same objects.
 */
#include "Audio/Modules/Base/SharedTreeClasses.h"
#include "Audio/Params/CAudioParamDef.h"
#include "Audio/Params/Converters/CAudioParamConverterBW.h"
#include "Audio/Params/Converters/CAudioParamConverterEnum.h"
#include "Audio/Params/Converters/CAudioParamConverterFreq.h"
#include "Audio/Params/Converters/CAudioParamConverterGain.h"
#include "Audio/Params/Converters/CAudioParamConverterPercent.h"
#include "Audio/Params/Converters/CAudioParamConverterPreset.h"
#include "Audio/Params/Converters/CAudioParamConverterRatio.h"
#include "Audio/Params/Converters/CAudioParamConverterReal.h"
#include "Audio/Params/Converters/CAudioParamConverterText.h"
#include "Audio/Params/Converters/CAudioParamConverterTime.h"
#include "AudioTestSupport.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CResourceIndex.h"
#include "StoredListFolder.h"
#include "audioTestResources.h"

#include <functional>
#include <vector>

namespace zul {
namespace {

// The shared tree built from the product's own description.
class SharedDataConverters : public AudioTest {
protected:
    // The order matters: the classes have to be registered and the resource table added before the
    // tree is created from them. The log is cleared just before the build, so that afterwards it
    // holds what the build wrote, which the kind and label test relies on. If an assertion fails
    // here, GoogleTest skips the test body.
    void SetUp() override
    {
        AudioTest::SetUp();
        registerSharedTreeClasses();
        CResourceIndex::clear();
        ASSERT_TRUE(CResourceIndex::addTable(audioTestResources));
        m_log.clear();
        ASSERT_EQ(messageOf(CCompiledTreeBuilder::createFromResource(*m_shared, CString("SharedData.xml"), false)), "");
    }
    // The index is reached through static calls and outlives the fixture, so it is emptied here to
    // keep the table from reaching later tests.
    void TearDown() override
    {
        CResourceIndex::clear();
        AudioTest::TearDown();
    }

    // Constructed with the fixture and thus before SetUp(), which lets a derived fixture write
    // lists into it before the tree is built.
    StoredListFolder m_folder;

    // Looks the path up in the shared tree. The cast gives null for an object that is not a
    // converter, so the table tests assert the pointer before they use it.
    CAudioParamConverter* converter(const std::string& path)
    {
        return dynamic_cast<CAudioParamConverter*>(m_shared->findObject(CString(path.c_str())));
    }
};

// Also true for a class derived from T. Each instance has the same signature, so that the case
// table can hold it as a Check.
template <class T> bool isKind(CAudioParamConverter* converter)
{
    return dynamic_cast<T*>(converter) != nullptr;
}

// An empty list gives an empty text. The separator is left out while the text is still empty, so
// empty names at the front leave no trace, and a semicolon inside a name looks just like a
// separator.
std::string joined(const CStringList& list)
{
    std::string text;
    for (const CString* item : list)
        text += (text.empty() ? "" : ";") + textOf(*item);
    return text;
}

TEST_F(SharedDataConverters, EveryConverterHasItsKindAndLabel)
{
    using Check = std::function<bool(CAudioParamConverter*)>;
    // The paths come in two spellings, with shared:: or with a leading slash, while other tests
    // use the bare path; the lookup has to accept all three.
    struct Case {
        const char* path;
        Check kind;
        const char* label;
    } cases[] = {
        {"shared::audio.paramcvt.gain", isKind<CAudioParamConverterGain>, "dB"},
        {"shared::audio.paramcvt.enum", isKind<CAudioParamConverterEnum>, ""},
        {"shared::audio.paramcvt.enum-enable", isKind<CAudioParamConverterEnum>, ""},
        {"shared::audio.paramcvt.enum-leveler-mode", isKind<CAudioParamConverterEnum>, ""},
        {"shared::audio.paramcvt.enum-blocksize", isKind<CAudioParamConverterEnum>, ""},
        {"shared::audio.paramcvt.freq", isKind<CAudioParamConverterFreq>, "Hz"},
        {"shared::audio.paramcvt.real", isKind<CAudioParamConverterReal>, ""},
        {"shared::audio.paramcvt.percent", isKind<CAudioParamConverterPercent>, "%"},
        {"shared::audio.paramcvt.time", isKind<CAudioParamConverterTime>, "ms"},
        {"shared::audio.paramcvt.time-sec", isKind<CAudioParamConverterTime>, "ms"},
        {"shared::audio.paramcvt.ratio", isKind<CAudioParamConverterRatio>, ""},
        {"shared::audio.paramcvt.text", isKind<CAudioParamConverterText>, ""},
        {"shared::audio.paramcvt.bw", isKind<CAudioParamConverterBW>, "Oct"},
        {"shared::audio.paramcvt.enum-filters-std", isKind<CAudioParamConverterEnum>, ""},
        {"shared::audio.paramcvt.enum-filters-hp1", isKind<CAudioParamConverterEnum>, ""},
        {"shared::audio.paramcvt.enum-filters-hbf-steep5", isKind<CAudioParamConverterEnum>, ""},
        {"shared::audio.paramcvt.enum-filters-hbf-soft", isKind<CAudioParamConverterEnum>, ""},
        {"shared::audio.paramcvt.enum-mscoder", isKind<CAudioParamConverterEnum>, ""},
        {"shared::audio.paramcvt.enum-mspairs", isKind<CAudioParamConverterEnum>, ""},
        {"shared::audio.paramcvt.enum-spectype", isKind<CAudioParamConverterEnum>, ""},
        {"shared::audio.paramcvt.enum-specsmoothing", isKind<CAudioParamConverterEnum>, ""},
        {"shared::audio.paramcvt.enum-oversampling", isKind<CAudioParamConverterEnum>, ""},
        {"shared::audio.paramcvt.enum-eqrange-switched", isKind<CAudioParamConverterEnum>, ""},
        {"shared::audio.paramcvt-dynmode", isKind<CAudioParamConverterPreset>, ""},
        {"/audio.paramcvt-tavelfilter", isKind<CAudioParamConverterEnum>, ""},
    };
    for (const Case& c : cases) {
        CAudioParamConverter* found = converter(c.path);
        ASSERT_NE(found, nullptr) << c.path;
        EXPECT_TRUE(c.kind(found)) << c.path;
        EXPECT_EQ(textOf(found->label()), c.label) << c.path;
    }
    // Every attribute a converter reads is written out: building logged nothing.
    // The description also holds the process graph's definitions, whose
    // classes this library does not register; everything else builds cleanly.
    std::vector<std::string> problems;
    // rfind() with position 0 tests for a prefix, so lines that start with the expected text are
    // skipped and the rest are collected. Comparing the whole list with an empty one makes a
    // failure print the lines themselves.
    for (const std::string& line : m_log)
        if (line.rfind("Creating CObject", 0) != 0)
            problems.push_back(line);
    EXPECT_EQ(problems, std::vector<std::string>());

    // With a scale of 1 the value is shown undivided, so 1.5 reads 1.50 here, whereas
    // paramcvt.time shows 0.25 as 250.
    auto* time = dynamic_cast<CAudioParamConverterTime*>(converter("audio.paramcvt.time-sec"));
    EXPECT_EQ(time->scale(), 1.0);
    EXPECT_FALSE(time->isLog() || time->isExact() || time->precise());
    // These decimals show up in the texts tested further down: -6.0 for gain, 3.14 for real and
    // 1:4.0 for ratio.
    EXPECT_EQ(dynamic_cast<CAudioParamConverterGain*>(converter("audio.paramcvt.gain"))->decimals(), 1);
    EXPECT_EQ(dynamic_cast<CAudioParamConverterReal*>(converter("audio.paramcvt.real"))->decimals(), 2);
    EXPECT_EQ(dynamic_cast<CAudioParamConverterRatio*>(converter("audio.paramcvt.ratio"))->decimals(), 1);
}

TEST_F(SharedDataConverters, EnumerationsCarryTheirStateNames)
{
    // The order of the names is part of the contract, because a value selects its name by position
    // from 0. In the two hbf lists the short names are the long ones cut to seven characters, so
    // -212/0.05 becomes -212/0. and -80/0.05 becomes -80/0.0; the other short names that differ
    // are abbreviations such as Lo-shlf.
    struct Case {
        const char* name;
        const char* longNames;
        const char* shortNames; // null: the same as the long ones
    } cases[] = {
        {"paramcvt.enum", "", nullptr},
        {"paramcvt.enum-enable", "Off;On", nullptr},
        {"paramcvt.enum-leveler-mode", "Maximum;Minimum", nullptr},
        {"paramcvt.enum-blocksize", "64;128;256;512;1024;2048;4096;8192;16384;32768", nullptr},
        {"paramcvt.enum-filters-std", "Off;Peaking;Lo-shelf;Hi-shelf;Lo-pass;Hi-pass",
         "Off;Peaking;Lo-shlf;Hi-shlf;Lo-pass;Hi-pass"},
        {"paramcvt.enum-filters-hp1", "Off;HP-6dB;HP-12dB", nullptr},
        {"paramcvt.enum-filters-hbf-steep5", "-212/0.05;-186/0.05;-159/0.05;-133/0.05;-106/0.05;-80/0.05;-53/0.05",
         "-212/0.;-186/0.;-159/0.;-133/0.;-106/0.;-80/0.0;-53/0.0"},
        {"paramcvt.enum-filters-hbf-soft", "-225/0.25;-171/0.25;-116/0.25;-62/0.25", "-225/0.;-171/0.;-116/0.;-62/0.2"},
        {"paramcvt.enum-mscoder", "Encoder;Decoder", nullptr},
        {"paramcvt.enum-mspairs", "---;MS1;MS2;MS3;MS4", nullptr},
        {"paramcvt.enum-spectype", "RT Avg;Max;Avg;RT Max", nullptr},
        {"paramcvt.enum-specsmoothing",
         "Off;1/6 oct;1/5 oct;1/4 oct;1/3 oct;1/2 oct;2/3 oct;3/4 oct;1 oct;1.5 oct;2 oct;2.5 oct", nullptr},
        {"paramcvt.enum-oversampling", "Auto;1x;2x;4x;8x", nullptr},
        {"paramcvt.enum-eqrange-switched", "3 dB;6 dB;9 dB;12 dB;15 dB;18 dB;24 dB;30 dB", nullptr},
        {"paramcvt-tavelfilter",
         "Off;Peaking;Peaking Inv;Peaking Hrm;Peaking Plain;Lo-shelf;Hi-shelf;Lo-pass 12;Hi-pass 12;Lo-pass 24;"
         "Hi-pass 24;Notch;Notch 4;Notch 8;Peaking 4;Peaking 8;Bandpass",
         "Off;Peaking;PeakInv;PeakHrm;PeakPln;Lo-shlf;Hi-shlf;LP12;HP12;LP24;HP24;Notch;Notch4;Notch8;Peak4;Peak8;"
         "BPass"},
    };
    for (const Case& c : cases) {
        auto* enumeration = dynamic_cast<CAudioParamConverterEnum*>(converter(std::string("audio.") + c.name));
        ASSERT_NE(enumeration, nullptr) << c.name;
        EXPECT_EQ(joined(enumeration->longNames()), c.longNames) << c.name;
        EXPECT_EQ(joined(enumeration->shortNames()), c.shortNames ? c.shortNames : c.longNames) << c.name;
    }
    // 17 names take the values 0 to 16, the range used for this converter in the text test below.
    EXPECT_EQ(dynamic_cast<CAudioParamConverterEnum*>(converter("audio.paramcvt-tavelfilter"))->itemCount(), 17);
    // The test's own stores hold no stored list.
    EXPECT_EQ(dynamic_cast<CAudioParamConverterPreset*>(converter("audio.paramcvt-dynmode"))->itemCount(), 0);
}

// The dynamics-mode selector lists the presets of the stored list
// "dynmode-presets" of the product's own store.
class SharedDataWithDynModeList : public SharedDataConverters {
protected:
    void SetUp() override
    {
        // Written before the base builds the tree, so the list is in place whenever the converter
        // reads it.
        m_folder.writeList(false, "dynmode-presets", {"y0au1:Slow;S", "y0au1:Fast"});
        SharedDataConverters::SetUp();
    }
};

TEST_F(SharedDataWithDynModeList, TheDynModeSelectorShowsTheStoredPresets)
{
    auto* dynmode = dynamic_cast<CAudioParamConverterPreset*>(converter("audio.paramcvt-dynmode"));
    ASSERT_NE(dynmode, nullptr);
    // There are two entries here, not three: value 1 shows Fast, so the first long name is the
    // whole of Slow;S. The part of a stored entry before the colon does not appear.
    EXPECT_EQ(joined(dynmode->longNames()), "Slow;S;Fast");
    CString out;
    EXPECT_EQ(textOf(dynmode->valueToText(out, rangeInfo(0, 7), 0, 1, nullptr, 0)), "Fast");
    // Style 2 asks for the short name, which for this entry is the part after the semicolon.
    EXPECT_EQ(textOf(dynmode->valueToText(out, rangeInfo(0, 7), 0, 0, nullptr, 2)), "S");
}

TEST_F(SharedDataConverters, ShippedConvertersShowAndReadTexts)
{
    // Gain is shown in decibels: 20 * log10(0.5) is about -6.02, hence -6.0, or -6 in style 1.
    // Enumerations count from 0, so value 3 of Auto, 1x, 2x, 4x, 8x is 4x, and style 2 picks the
    // short name. A value without a name shows Reserve, be it 17 in a list of 17 names or 0 in an
    // empty list. The dynmode list is empty because this fixture writes no stored list.
    struct Case {
        const char* name;
        double min, max, value;
        int style;
        const char* text;
    } cases[] = {
        {"paramcvt.gain", 0.0316, 31.6, 0.5, 0, "-6.0"},
        {"paramcvt.gain", 0.0316, 31.6, 0.5, 1, "-6"},
        {"paramcvt.freq", 20, 96000, 22050, 0, "22.1k"},
        {"paramcvt.freq", 20, 96000, 22050, 1, "22k"},
        {"paramcvt.time", 0.04, 1, 0.25, 0, "250"},
        {"paramcvt.time", 0.04, 1, 0.25, 1, "0.3*"},
        {"paramcvt.time-sec", 0.1, 10, 1.5, 0, "1.50"},
        {"paramcvt.ratio", 0.05, 20, 4, 0, "1:4.0"},
        {"paramcvt.ratio", 0.05, 20, 0.25, 1, "4.0:1"},
        {"paramcvt.bw", 0.05, 4, 1, 1, "1.00"},
        {"paramcvt.percent", 0, 1, 0.5, 0, "50.0"},
        {"paramcvt.real", 0, 10, 3.14159, 0, "3.14"},
        {"paramcvt.enum-oversampling", 0, 4, 3, 0, "4x"},
        {"paramcvt.enum-mspairs", 0, 4, 0, 0, "---"},
        {"paramcvt.enum-filters-std", 0, 5, 3, 2, "Hi-shlf"},
        {"paramcvt-tavelfilter", 0, 16, 9, 0, "Lo-pass 24"},
        {"paramcvt-tavelfilter", 0, 16, 9, 2, "LP24"},
        {"paramcvt-tavelfilter", 0, 16, 17, 0, "Reserve"},
        {"paramcvt.enum", 0, 1, 0, 0, "Reserve"},
        {"paramcvt-dynmode", 0, 7, 0, 0, "Reserve"},
    };
    for (const Case& c : cases) {
        CAudioParamConverter* found = converter(std::string("audio.") + c.name);
        ASSERT_NE(found, nullptr) << c.name;
        CString out;
        EXPECT_EQ(textOf(found->valueToText(out, rangeInfo(c.min, c.max), 0, c.value, nullptr, c.style)), c.text)
            << c.name << " " << c.value;
    }
}

TEST_F(SharedDataConverters, DefinitionsFindTheShippedConverters)
{
    // A plain object that serves as the parent of both definitions below.
    CObject* defs = build<CObject>({"core:object", "defs", {}, {}});
    auto* freq = build<CAudioParamDef>({"audio:param",
                                        "freq",
                                        {{"converter", "shared::audio.paramcvt.freq"},
                                         {"min-values", "20.0"},
                                         {"max-values", "96000"},
                                         {"def-values", "31,125,500,2000,8000"}},
                                        {}},
                                       defs);
    auto* dynmode = build<CAudioParamDef>(
        {"audio:param",
         "dynmode",
         {{"converter", "/audio.paramcvt-dynmode"}, {"min-values", "0"}, {"max-values", "7"}, {"def-values", "0"}},
         {}},
        defs);
    ASSERT_NE(freq, nullptr);
    ASSERT_NE(dynmode, nullptr);
    // The pointers themselves are compared: a definition has to refer to the converter in the
    // shared tree, not to an equal one of its own. The two attributes use different path
    // spellings, and both have to lead to the object found by the bare path.
    EXPECT_EQ(freq->info().converter(0), converter("audio.paramcvt.freq"));
    EXPECT_EQ(dynmode->info().converter(0), converter("audio.paramcvt-dynmode"));
    // The limit is given as the text 7 and has to arrive as a number.
    EXPECT_EQ(dynmode->info().maxValue(0), 7.0);
}

} // namespace
} // namespace zul
