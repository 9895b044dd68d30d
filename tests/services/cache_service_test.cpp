/*
 * Checks how far one CacheService::clear reaches and which state belongs to a single thread.
 * Settings, table ids, payment modes and folder screens are filled and must all be gone after the
 * clear, while a screen common to all folders stays. The threaded tests compare a worker's view
 * with that of the test's own thread, and shared or session state is put back at the end.
 */
#include "services/base/cache_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "dao_client/lookup_codes/payment_mode_ldao.h"
#include "services/base/session_service.h"
#include "simple_form_generator/gen_list_form.h"

namespace neska {
namespace {

// The smallest form that can be registered: its two overrides return what the constructor was
// given, so a test can choose whether the screen belongs to a folder.
class Screen : public GenListForm {
public:
    Screen(std::string name, bool folderSpecific) : name_(std::move(name)), folderSpecific_(folderSpecific) {}
    std::string tableName() const override { return name_; }
    bool isFolderSpecific() const override { return folderSpecific_; }

private:
    std::string name_;
    bool folderSpecific_;
};

TEST(CacheServiceTest, OneClearReachesEveryPerFolderCache) {
    const std::vector<std::string> names = CacheService::registeredClears();
    // Looks for each name separately, so an additional registered cache does not fail the test,
    // but a missing one does and is named.
    for (const char* expected :
         {"dictionary", "counts", "fieldSizes", "options", "duplicateTests", "paymentModes", "posDropdowns", "screens"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;

    CacheService::putSetting("COMPANY_NAME", DynValue(std::string("Acme")));
    CacheService::putTableId("PAYMODE", 7);
    // An empty list still counts as cached, so has_value() below tells "cleared" apart from
    // "loaded but empty".
    PaymentModeLDAO::paymentModes() = std::vector<PaymentMode>{};
    GenListForm::registerForm(std::make_shared<Screen>("FolderScreen", true));
    GenListForm::registerForm(std::make_shared<Screen>("CommonScreen", false));

    CacheService::clear();

    EXPECT_FALSE(CacheService::getSetting("COMPANY_NAME"));
    EXPECT_FALSE(CacheService::getTableId("PAYMODE"));
    EXPECT_FALSE(PaymentModeLDAO::paymentModes().has_value());
    EXPECT_EQ(GenListForm::getRegistered("FolderScreen"), nullptr);
    EXPECT_NE(GenListForm::getRegistered("CommonScreen"), nullptr);
    // The common screen outlived the clear, so the whole registry is emptied here to keep it out
    // of later tests.
    GenListForm::clearRegisteredAll();
}

TEST(CacheServiceTest, CachesArePerThreadAndTheScreenRegistryIsShared) {
    CacheService::putSetting("K", DynValue(int64_t{1}));
    std::thread worker([] {
        // A worker starts with empty caches and fills its own.
        EXPECT_FALSE(CacheService::getSetting("K"));
        CacheService::putSetting("K", DynValue(int64_t{2}));
        GenListForm::registerForm(std::make_shared<Screen>("FromWorker", true));
        CacheService::clear();
    });
    // Joined before the checks, so the worker's clear has surely run: its own K of 2 is gone, and
    // the 1 stored here must remain.
    worker.join();
    ASSERT_TRUE(CacheService::getSetting("K"));
    EXPECT_EQ(CacheService::getSetting("K")->asInt(), 1);
    // The worker's clear emptied the process-wide registry it shares with this thread.
    EXPECT_EQ(GenListForm::getRegistered("FromWorker"), nullptr);
    CacheService::clear();
}

TEST(SessionServiceSetters, ChangeOnlyThisThreadsSession) {
    SessionService::setLanguage("F");
    SessionService::setDbReady(true);
    std::thread worker([] {
        EXPECT_EQ(SessionService::language(), "E");
        EXPECT_FALSE(SessionService::isDbReady());
    });
    worker.join();
    EXPECT_EQ(SessionService::language(), "F");
    // The test's thread goes on to run other tests, so the language and the flag go back to the
    // values the worker saw as its defaults.
    SessionService::setLanguage("E");
    SessionService::setDbReady(false);
}

}  // namespace
}  // namespace neska
