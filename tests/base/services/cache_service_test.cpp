/*
 * Checks how far one clear reaches and where it stops: it empties the caches kept for a folder,
 * leaves the registered screens alone and doesn't touch another thread's values. The tests fill
 * caches, clear them here or in a worker, and look at what is left.
 */
#include "base/services/cache_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "base/services/session_service.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"

namespace neska {
namespace {

TEST(CacheServiceTest, OneClearReachesEveryPerFolderCache) {
    const std::vector<std::string> names = CacheService::registeredClears();
    // Only these names are required; further registered caches don't break the test.
    for (const char* expected :
         {"dictionary", "counts", "fieldSizes", "options", "duplicateTests", "paymentModes", "posDropdowns",
          "emailProviders", "fileShare"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;

    CacheService::putSetting("COMPANY_NAME", DynValue(std::string("Acme")));
    CacheService::putTableId("PAYMODE", 7);
    // An empty list still counts as a cached value, so the clear must remove the list itself.
    PaymentModeLDAO::paymentModes() = std::vector<PaymentMode>{};
    GenListForm::registerForm(std::make_shared<GenListForm>("FolderScreen"));

    CacheService::clear();

    EXPECT_FALSE(CacheService::getSetting("COMPANY_NAME"));
    EXPECT_FALSE(CacheService::getTableId("PAYMODE"));
    EXPECT_FALSE(PaymentModeLDAO::paymentModes().has_value());
    // The screens are not a cache: only the window's start-up and a login change them.
    EXPECT_NE(GenListForm::getRegistered("FolderScreen"), nullptr);
    GenListForm::clearRegisteredAll();
}

TEST(CacheServiceTest, CachesArePerThreadAndAWorkerNeverReachesTheScreens) {
    GenListForm::registerForm(std::make_shared<GenListForm>("FolderScreen"));
    CacheService::putSetting("K", DynValue(int64_t{1}));
    std::thread worker([] {
        // A worker starts with empty caches and fills its own.
        EXPECT_FALSE(CacheService::getSetting("K"));
        // Both threads use the same key with different values, so a shared cache would show 2 in
        // the check after the join.
        CacheService::putSetting("K", DynValue(int64_t{2}));
        GenListForm::registerForm(std::make_shared<GenListForm>("FromWorker"));
        GenListForm::clearRegisteredAll();
        CacheService::clear();
    });
    // The checks below need the worker to have finished its clears.
    worker.join();
    ASSERT_TRUE(CacheService::getSetting("K"));
    EXPECT_EQ(CacheService::getSetting("K")->asInt(), 1);
    // The worker's registration and clears were refused.
    EXPECT_EQ(GenListForm::getRegistered("FromWorker"), nullptr);
    EXPECT_NE(GenListForm::getRegistered("FolderScreen"), nullptr);
    GenListForm::clearRegisteredAll();
    CacheService::clear();
}

TEST(SessionServiceSetters, ChangeOnlyThisThreadsSession) {
    // A value other than the default "E", so the worker would notice if it shared the session.
    SessionService::setLanguage("F");
    SessionService::setDbReady(true);
    std::thread worker([] {
        EXPECT_EQ(SessionService::language(), "E");
        EXPECT_FALSE(SessionService::isDbReady());
    });
    worker.join();
    EXPECT_EQ(SessionService::language(), "F");
    // Later tests run on this same thread, so its session is put back.
    SessionService::setLanguage("E");
    SessionService::setDbReady(false);
}

}  // namespace
}  // namespace neska
