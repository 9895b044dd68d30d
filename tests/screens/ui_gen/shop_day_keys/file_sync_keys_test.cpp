#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main/main_page.h"
#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "logic/file_sync/azure_sync.h"
#include "logic/services/login_service.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "support/file_share_server.h"
#include "support/folder_test.h"
#include "support/local_http_server.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/azure_blob_list.h"
#include "ui/simple_form_generator/gen/ui/control_widget/media_controls.h"

namespace neska {
namespace {

class FileSyncKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override { test::prepareProgramStart(); }
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        LoginService::logout();
        GenListForm::clearRegisteredAll();
        rest.stop();
        share.stop();
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    static void press(Qt::Key key) {
        if (!focused()) return;
        QTest::keyClick(focused(), key);
        QApplication::processEvents();
    }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
    test::LocalHttpServer rest;
    test::FileShareServer share;
};

// The file list of a cloud folder: Tab to the Download of a file only the share holds, Enter:
// the file is in the documents folder and its row shows both dates.
TEST_F(FileSyncKeysTest, ACloudOnlyFileIsDownloadedByTheKeyboard) {
    test::chooseLocalOnlyFolder("files", "FI");
    if (HasFatalFailure()) return;
    test::showProgramWindow(window);
    if (HasFatalFailure()) return;
    test::logInByKeys(*window, "first-Secret-1");
    if (HasFatalFailure()) return;

    // The folder is taken for a server's one whose REST server hands out the share.
    share.start();
    AzureSync::clear();
    const std::string credentials = "{\"token\":\"" + std::string(test::FileShareServer::kToken) +
                                    "\",\"shareUrl\":\"" + share.address() + "\"}";
    rest.get("/cloudstorageprovider", [credentials](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        res.set_content(credentials, "application/json");
    });
    rest.start();
    SessionService::setBaseUrl(rest.baseUrl());
    CloudDbAccess served = *SessionService::apiParam().cloudDbAccess;
    served.dbType = "logistics";
    SessionService::setCloudDbAccess(served);
    test::FolderTest::noAutomaticExport();

    share.putFile("/share/NESKA_01/FILES/cloud-only.txt", "from the share");
    const std::string localOnly = FileTools::getDocumentsDir().string() + "/NESKA_01/FILES/local-only.txt";
    ASSERT_EQ(FileTools::stringToFile("mine", localOnly), "");

    // The sample screen is a developer's.
    ASSERT_EQ(SharedPref::set("isDeveloperMode", "true"), "");
    PageStack* pages = window->pageStack();
    GenFormArguments args;
    args.tableName = "FileSyncExample";
    args.title = "File Sync";
    args.hasTitleBar = true;
    ASSERT_TRUE(pages->pushNamed("/gen_form", args));

    AzureBlobList* list = nullptr;
    const std::string name = "NESKA_01/FILES/cloud-only.txt";
    ASSERT_TRUE(QTest::qWaitFor([&] {
        GenFormPage* form = test::topFormPage(pages);
        auto* control = form ? form->findChild<FileSyncControl*>() : nullptr;
        list = control ? control->list() : nullptr;
        return list && !list->isLoading() && list->rowButton(name, "download");
    }, 10000)) << (list ? list->message() : std::string("no list ")) << test::topTableOf(pages) << " "
               << (test::topFormPage(pages) ? "form" : "not a form") << " "
               << (test::topFormField(pages, "fileSyncField") ? test::topFormField(pages, "fileSyncField")->metaObject()->className() : "no field");
    EXPECT_EQ(list->rowButton(name, "upload"), nullptr);
    EXPECT_NE(list->rowButton("NESKA_01/FILES/local-only.txt", "upload"), nullptr);
    EXPECT_EQ(list->datesShown(name), "AZURE: " + fileDateText(*FileSync::parseHttpDate(test::FileShareServer::kLastModified)));

    // From the view's first button, Tab to the Download of the cloud-only file.
    list->tabChain().front()->setFocus(Qt::TabFocusReason);
    QWidget* download = list->rowButton(name, "download");
    for (int i = 0; i < 30 && focused() != download; ++i) press(Qt::Key_Tab);
    ASSERT_EQ(focused(), download);
    press(Qt::Key_Return);

    const std::string onDisk = FileTools::getDocumentsDir().string() + "/" + name;
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->datesShown(name).find("LOCAL: ") != std::string::npos; }, 10000))
        << list->datesShown(name);
    EXPECT_EQ(FileTools::fileToString(onDisk).first, "from the share");
    EXPECT_EQ(list->datesShown(name).rfind("AZURE: ", 0), 0u) << list->datesShown(name);
    EXPECT_NE(list->rowButton(name, "deleteLocal"), nullptr);
    EXPECT_EQ(share.requestsWithoutToken(), 0);
}

}  // namespace
}  // namespace neska
