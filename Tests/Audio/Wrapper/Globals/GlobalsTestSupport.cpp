/*
 * Gives each test a fresh application over its own temporary folder, and the helpers that build
 * instances and read or change their parameters. SetUp points both stores at the folder before the
 * application is made, and TearDown takes everything down again, so no setting passes from one
 * test to the next. Values are read and changed under a parameter guard, as changes reach the
 * parameter from several threads in some tests.
 */
#include "GlobalsTestSupport.h"

#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamFirstElement.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Core/CApplication.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CObject.h"
#include "Core/CResourceIndex.h"
#include "Product/ProductCreators.h"
#include "globalsTestResources.h"

#include <random>
#include <thread>

namespace zul::globals_test {

int32_t TestWrapper::sizeWindow(int32_t width, int32_t height)
{
    bool lockFree = false;
    // The try runs on a second thread, so a lock held by the calling thread counts as taken even
    // if its owner could enter it again.
    std::thread probe([&] {
        lockFree = windowSizeParam->lock().tryEnter();
        if (lockFree)
            windowSizeParam->lock().leave();
    });
    probe.join();
    sizeCalls.push_back({width, height, lockFree});
    return 1;
}

ItemWrites::ItemWrites(CBridgeBase* store, const char* item) : m_item(item)
{
    // The address handed over is that of the member, which outlives the attachment: the destructor
    // detaches before m_item goes.
    attach(store, &m_item);
}

void GlobalsTest::SetUp()
{
    folder = std::filesystem::temp_directory_path() / ("globals-test-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder);
    forgetCachedItems();
    CApplicationParts parts;
    parts.creatorTables = kProductCreatorTables;
    parts.resources = globalsTestResources;
    CApplication::setParts(parts);
    m_holder = std::make_unique<CApplicationHolder>();
    CError* error = m_holder->takeError();
    ASSERT_EQ(error, nullptr);
    ASSERT_NE(CApplication::instance(), nullptr);
}

void GlobalsTest::TearDown()
{
    m_holder.reset();
    if (CObject* shared = CObject::sharedRoot())
        shared->destroyTree();
    CCreatorRegistry::clear();
    CResourceIndex::clear();
    CApplication::setParts(CApplicationParts());
    // With an error code, a folder that cannot be removed does not throw out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void GlobalsTest::forgetCachedItems()
{
    const CString root(folder.string().c_str());
    CLocalData::instance().setRoots(root, CString());
    CGlobalData::instance().setRoots(root, CString());
}

std::unique_ptr<TestWrapper> GlobalsTest::create()
{
    auto wrapper = std::make_unique<TestWrapper>();
    CError* error = wrapper->init();
    CString message;
    // The report is deleted by extractText.
    CError::extractText(error, message, false);
    EXPECT_EQ(text(message), "");
    if (!message.isEmpty())
        return nullptr;
    wrapper->start();
    return wrapper;
}

CAudioParam* GlobalsTest::param(CAudioWrapper& wrapper, const char* name)
{
    // "denorm-enable" is looked up as "plugin.modMain.denorm-enable".
    CString full("plugin.modMain.");
    full += name;
    return wrapper.collector->findRemappedParam(full);
}

double GlobalsTest::value(CAudioParam* param, int32_t element)
{
    CAudioParamGuard guard(*param, nullptr);
    return param->current().value(0, element);
}

void GlobalsTest::setValue(CAudioParam* param, double value, const void* sender)
{
    CAudioParamGuard guard(*param, nullptr);
    writeFirstElement(*param, value, true, sender, guard, nullptr);
}

void GlobalsTest::setValues(CAudioParam* param, const std::vector<double>& values, const void* sender)
{
    CAudioParamGuard guard(*param, nullptr);
    CAudioParamValueChange change;
    // The count is that of the given elements: {640.0} sends one, {800.5, 600.0} two.
    change.count = static_cast<int32_t>(values.size());
    change.replace = true;
    change.origin = sender;
    change.elementSize = 1;
    change.dataType = param->info().dataType;
    // Read under the guard taken above, as is the data type, so both belong to the state being
    // changed.
    change.revision = param->current().revision();
    change.values = values.data();
    param->applyChange(change, &guard, nullptr);
}

} // namespace zul::globals_test
