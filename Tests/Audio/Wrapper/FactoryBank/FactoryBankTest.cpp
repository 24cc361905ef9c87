/*
 * Starts the product application with its real resources and checks the factory bank of a running
 * wrapper instance. The current parameters are stored to a preset whose keys serve as the
 * reference for the first factory preset, then each preset is made current in turn while the log
 * is watched. The instance lives in an inner block so that it is gone before the application is
 * stopped.
 */
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Audio/Wrapper/CAudioWrapper.h"
#include "Core/CError.h"
#include "Support/AppDataFolder.h"
#include "Support/LogLines.h"
#include "Support/ProductApplication.h"
#include "factoryBankTestResources.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

namespace zul {
namespace {

// The host callbacks do nothing, as no host listens here.
class BankInstance : public CAudioWrapper {
public:
    void updateDisplay() override {}
    void beginEdit(int32_t) override {}
    void endEdit(int32_t) override {}
    void automate(int32_t, double) override {}
};

// Only keys are kept, so presets are compared by which parameters they hold and not by their
// values.
std::set<std::string> keysOf(const CAudioPreset& preset)
{
    std::set<std::string> keys;
    for (auto entry = preset.entries().begin(); entry; ++entry)
        keys.insert(test::text(entry.key()));
    return keys;
}

// Ten presets named for the master registry, the first "Default" with every
// stored parameter; every preset applies without a complaint.
TEST(FactoryBank, TenPresetsTheFirstWithEveryStoredParameter)
{
    test::AppDataFolder folder("factory-bank-");
    auto holder = test::startProductApplication(factoryBankTestResources);
    ASSERT_EQ(holder->takeError(), nullptr);
    {
        BankInstance instance;
        ASSERT_EQ(instance.init(), nullptr);
        instance.start();
        CAudioParamRegistry& registry = *instance.registry;
        const CAudioPresetBank* bank = registry.factoryBank();
        ASSERT_NE(bank, nullptr);
        EXPECT_EQ(test::text(bank->name()), "Factory ROM");
        ASSERT_EQ(bank->presetCount(), 10);
        EXPECT_EQ(test::text(bank->preset(0)->name()), "y0au:Default");
        CAudioPreset stored;
        {
            CAudioParamRegistry::Scope scope(registry, false);
            registry.storeParamsToPreset(stored, false, false, -1);
        }
        // The dynamics' times are the list preset's that the stored mode
        // chooses: the factory presets hold the mode alone.
        std::set<std::string> storedKeys = keysOf(stored);
        // A match at position 0 is a prefix test. Erasing invalidates the iterator, so the loop
        // goes on from the one that erase returns.
        for (auto it = storedKeys.begin(); it != storedKeys.end();)
            it = it->rfind("modTavelEQ.dyn-params.", 0) == 0 ? storedKeys.erase(it) : std::next(it);
        EXPECT_EQ(keysOf(*bank->preset(0)), storedKeys);
        std::set<std::string> names;
        for (int32_t i = 0; i < bank->presetCount(); ++i) {
            const std::string name = test::text(bank->preset(i)->name());
            EXPECT_EQ(name.rfind("y0au:", 0), 0u) << name;
            names.insert(name);
            // A fresh log for each preset ties a complaint to the preset that caused it.
            test::LogLines log;
            registry.setCurrentPreset(i, nullptr);
            EXPECT_TRUE(log.lines.empty()) << name << ": " << log.lines.front();
        }
        // A set drops duplicates, so ten names here means that no two presets share one.
        EXPECT_EQ(names.size(), 10u);
    }
    test::stopProductApplication(holder);
}

} // namespace
} // namespace zul
