/*
 * Shows the file sync form against two servers running inside the program: a REST server that
 * hands out a token and a share address, and the file share itself. openFileSync prepares the
 * session, the servers and the files for one kind of state, then opens the form. waitForTree waits
 * until the list has finished loading and can open the pictures folder. Servers and files are kept
 * from one state to the next, so each kind uses a folder of its own.
 */
#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "logic/file_sync/azure_sync.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "support/file_share_server.h"
#include "support/local_http_server.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/azure_blob_list.h"
#include "ui/simple_form_generator/gen/ui/control_widget/media_controls.h"

namespace neska {
namespace file_sync_states {

// The share and the REST server that hands it out live as long as the program.
struct Servers {
    test::LocalHttpServer rest;
    test::FileShareServer share;
};
// Made at the first call and not deleted, so no destructor stops the servers while the program
// exits.
Servers& servers() {
    static Servers* s = new Servers();
    return *s;
}

// The kind picks the folder, whether files are stored and which address the session uses: tree
// stores files, empty stores none, and error gets an address other than the REST server's.
enum class Kind { tree, empty, error };

// Nothing runs when this is called: it returns a closure that does the work when the state is
// opened. The kind is captured by value because the parameter is gone by then.
std::function<std::unique_ptr<QWidget>()> openFileSync(Kind kind) {
    return [kind]() -> std::unique_ptr<QWidget> {
        // Each state its own folder: the share and the documents folder live on across states.
        const std::string folder = kind == Kind::tree ? "demo" : kind == Kind::empty ? "empty" : "broken";
        if (std::string e = openFirstFolder(folder); !e.empty()) throw std::runtime_error("the folder: " + e);
        if (std::string e = SharedPref::set("isDeveloperMode", "true"); !e.empty()) throw std::runtime_error(e);
        Servers& s = servers();
        // The share starts first because its address goes into the REST server's answer. A later
        // state finds both running and skips this, so the route is registered once.
        if (!s.share.http.isRunning()) s.share.start();
        if (!s.rest.isRunning()) {
            const std::string body = "{\"token\":\"" + std::string(test::FileShareServer::kToken) +
                                     "\",\"shareUrl\":\"" + s.share.address() + "\"}";
            // The body is captured by value, as the handler answers requests after this block has
            // ended.
            s.rest.get("/cloudstorageprovider", [body](const httplib::Request&, httplib::Response& res) {
                res.status = 200;
                res.set_content(body, "application/json");
            });
            s.rest.start();
        }
        AzureSync::clear();
        SessionService::setBaseUrl(kind == Kind::error ? test::unusedPortUrl() : s.rest.baseUrl());
        // The access exists because the folder was opened above. It is copied, changed and set
        // again, which must happen before the page is built.
        CloudDbAccess served = *SessionService::apiParam().cloudDbAccess;
        served.dbType = "logistics";
        SessionService::setCloudDbAccess(served);
        // Below the documents folder the path repeats the one below "/share/"; equal relative
        // paths make a cloud file and a local file the same row.
        const std::string docs = FileTools::getDocumentsDir().string() + "/NESKA_01/DEMO/";
        if (kind == Kind::tree) {
            // The invoice is on both sides with different contents: 2048 bytes in the share, the
            // five bytes of "local" on disk. The logo is stored in the share alone.
            s.share.putFile("/share/NESKA_01/DEMO/invoice-2024-001.pdf", std::string(2048, 'x'));
            s.share.putFile("/share/NESKA_01/DEMO/cloud-only-logo.png", "png");
            s.share.putFile("/share/NESKA_01/DEMO/pictures/AB12-front.png", "png");
            // The pictures folder gets one file from each side: AB12-front.png from the share and
            // AB12-back.png from here.
            for (const char* f : {"invoice-2024-001.pdf", "local-only-notes.txt", "pictures/AB12-back.png"}) {
                if (std::string e = FileTools::stringToFile("local", docs + f); !e.empty()) throw std::runtime_error(e);
            }
        }
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1000, 800);
        GenFormArguments args;
        args.tableName = "FileSyncExample";
        args.title = "File Sync";
        args.hasTitleBar = true;
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

// The contents are not checked unless the pictures are to be opened, so the empty list and the
// error pass as soon as loading ends.
std::string waitForTree(QWidget& window, bool openPictures) {
    if (std::string e = waitForShownForm(window); !e.empty()) return e;
    auto* main = qobject_cast<MainPage*>(&window);
    auto* page = main ? qobject_cast<GenFormPage*>(main->pageStack()->currentWidget()) : nullptr;
    AzureBlobList* list = nullptr;
    // The control is looked up again at each poll because it may appear late. The list is kept
    // outside the lambda for the steps below, and ten seconds are allowed for the requests.
    if (!QTest::qWaitFor([&] {
            auto* control = page ? page->findChild<FileSyncControl*>() : nullptr;
            list = control ? control->list() : nullptr;
            return list && !list->isLoading();
        }, 10000))
        return "the file list did not load";
    if (openPictures) {
        Button* open = list->rowButton("NESKA_01/DEMO/pictures", "open");
        if (!open) return "no pictures folder: " + list->message();
        open->press();
        QTest::qWait(100);
        // The download button of a file inside the folder proves that its rows are there.
        if (!list->rowButton("NESKA_01/DEMO/pictures/AB12-front.png", "download")) return "the folder did not open";
    }
    QTest::qWait(150);
    return "";
}

}  // namespace file_sync_states

std::vector<ScreenState> fileSyncStates() {
    using namespace file_sync_states;
    // Building this table only makes the closures; the servers start when the first of these
    // states is opened.
    return {
        {"file-sync-tree",
         "the cloud and local files of a folder: one on both sides with four buttons, a cloud-only and a "
         "local-only one, the pictures sub-folder open",
         openFileSync(Kind::tree), [](QWidget& w) { return waitForTree(w, true); }},
        {"file-sync-empty", "the file list of a folder without files: \"No files found.\"", openFileSync(Kind::empty),
         [](QWidget& w) { return waitForTree(w, false); }},
        {"file-sync-error", "the file list when the share's credentials cannot be had: the error",
         openFileSync(Kind::error), [](QWidget& w) { return waitForTree(w, false); }},
    };
}

}  // namespace neska
