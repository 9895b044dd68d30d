#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "app/wiring/app_hooks.h"
#include "base/services/background_worker.h"
#include "base/services/http_client.h"
#include "base/services/session_service.h"
#include "base/services/timer_host.h"
#include "logic/business_logic/start_up/tasks_start_up.h"
#include "logic/services/login_service.h"
#include "logic/services/sync_service_import.h"
#include "model/dictionary/filter_grammar.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/cash_drawer_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "support/local_http_server.h"
#include "support/must.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/popup_form.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"
#include "ui/simple_form_generator/gen/ui/shared/title_bar.h"

namespace neska {
namespace demo_shop_keys_test {

using test::must;

QWidget* shopFocused() { return QApplication::focusWidget(); }

bool shopInside(QWidget* w, QWidget* r) { return w && r && (w == r || r->isAncestorOf(w)); }

void shopPress(Qt::Key key) {
    if (!shopFocused()) return;
    QTest::keyClick(shopFocused(), key);
    QApplication::processEvents();
}

// Bounds the waits for the stand-in program; far above what a start takes.
constexpr auto kProgramLimit = std::chrono::seconds(60);

// The demo shop as the README's command opens it: the REST server stand-in program started on
// 127.0.0.1 with its demo company, the folder put in the program's folder list by the stand-in,
// the program's window on it. A day at the till by the keyboard: the cashier's first login imports
// the company, an agent with a password, the drawer opened, a sale scanned with its quantity
// changed and paid in cash, a second one paid by card, the drawer closed; the export sends the
// day to the stand-in, which keeps it across its own restart, and a second start of the program
// finds the day's sales.
class DemoShopKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        TimerHost::install(std::make_shared<QtTimerHost>());
        port = std::stoi(test::unusedPortUrl().substr(std::string("http://127.0.0.1:").size()));
        data = (home.dir().path() / "server").string();
    }
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        BackgroundWorker::waitAll();
        LoginService::logout();
        GenListForm::clearRegisteredAll();
        TimerHost::install(nullptr);
        stopServer();
    }

    std::vector<std::string> serverArgs() const {
        const std::string assets = Assets::assetsDir();
        return {"neska_rest_server", "--data=" + data, "--account=" + assets + "/demo/shop_account.json",
                "--tables=" + assets + "/demo/shop_company.json"};
    }
    static pid_t run(std::vector<std::string> args) {
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(NESKA_REST_SERVER_PROGRAM, argv.data());
            _exit(127);
        }
        return pid;
    }
    // Whether the stand-in answers its availability check (asked from a thread of its own: the
    // window thread does not wait on the network).
    bool answers() const {
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/version";
        return std::async(std::launch::async, [url] {
                   try {
                       return HttpClient::get(url, {}, 2000).body == "1.0";
                   } catch (const std::exception&) {
                       return false;
                   }
               }).get();
    }
    void startServer() {
        std::vector<std::string> args = serverArgs();
        args.push_back("--port=" + std::to_string(port));
        server = run(args);
        const auto until = std::chrono::steady_clock::now() + kProgramLimit;
        while (!answers()) {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "the stand-in did not start";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    void stopServer() {
        if (server <= 0) return;
        kill(server, SIGTERM);
        int status = 0;
        waitpid(server, &status, 0);
        server = 0;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // The stand-in's own step of the command: the folder in the program's folder list.
    void listFolder() {
        std::vector<std::string> args = serverArgs();
        args.push_back("--list-folder");
        const pid_t pid = run(args);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // How many live records the stand-in answers for the table, asked with the folder's token
    // from a thread of its own.
    size_t held(const std::string& table) const {
        const std::optional<CloudDbAccess> folder = CloudDbAccessLDAO::getByDbNameLocal("shop");
        if (!folder) return 0;
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/" + table;
        const HttpHeaders headers = {{"dbToken", folder->dbToken}, {"dbName", folder->dbName}, {"logLevel", "0"}};
        return std::async(std::launch::async, [url, headers] {
                   try {
                       const nlohmann::json list = nlohmann::json::parse(HttpClient::get(url, headers, 5000).body);
                       return list.is_array() ? list.size() : size_t{0};
                   } catch (const std::exception&) {
                       return size_t{0};
                   }
               }).get();
    }

    PageStack* pages() const { return window->pageStack(); }
    std::string topTable() const { return test::topTableOf(pages()); }
    GenListPage* listPage() const { return qobject_cast<GenListPage*>(pages()->currentWidget()); }
    static GenListWidget* listOf(GenListPage* page) { return page && page->list() ? page->list()->list() : nullptr; }
    ControlRenderer* formField(const std::string& name) const { return test::topFormField(pages(), name); }
    ControlRenderer* inPreview(const std::string& name) const {
        GenListPage* page = listPage();
        return page && page->preview() && page->preview()->layoutWidget()
                   ? page->preview()->layoutWidget()->renderer(name)
                   : nullptr;
    }
    ControlRenderer* inListHeader(const std::string& name) const {
        GenListWidget* list = listOf(listPage());
        return list && list->header() ? list->header()->renderer(name) : nullptr;
    }
    // The ticket's row cards in the preview.
    std::vector<ControlRenderer*> rowCards() const {
        std::vector<ControlRenderer*> out;
        GenListPage* page = listPage();
        if (!page || !page->preview() || !page->preview()->layoutWidget()) return out;
        for (ControlRenderer* r : page->preview()->layoutWidget()->renderers()) {
            const std::string name = r && r->control() ? r->control()->fieldName : std::string();
            if (name.size() > 4 && name.rfind("card", 0) == 0 &&
                std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
                out.push_back(r);
        }
        return out;
    }
    bool idle() const {
        return QTest::qWaitFor([&] { return pages()->topHost() && !pages()->topHost()->actions().busy(); }, 10000);
    }
    static bool focusOn(const std::function<ControlRenderer*()>& find) {
        return QTest::qWaitFor(
            [&] {
                ControlRenderer* r = find();
                if (!r || !r->focusTarget() || !r->isVisible()) return false;
                if (!shopInside(shopFocused(), r)) r->focusTarget()->setFocus(Qt::TabFocusReason);
                return shopInside(shopFocused(), r);
            },
            10000);
    }
    static void typeText(const QString& text) {
        QTest::keyClick(shopFocused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(shopFocused(), text);
    }
    bool typeInto(const std::function<ControlRenderer*()>& find, const QString& text) const {
        if (!focusOn(find)) return false;
        typeText(text);
        shopPress(Qt::Key_Tab);
        return idle();
    }
    bool press(const std::function<ControlRenderer*()>& find) const {
        if (!focusOn(find)) return false;
        shopPress(Qt::Key_Space);
        return true;
    }
    static PopUpFormDialog* popup() { return qobject_cast<PopUpFormDialog*>(QApplication::activeModalWidget()); }
    static ControlRenderer* inPopup(const std::string& name) {
        PopUpFormDialog* p = popup();
        return p && p->form() ? p->form()->renderer(name) : nullptr;
    }

    // The window on the login page, the user's name and password typed, Enter.
    void logIn(const QString& user, const QString& password) {
        test::showProgramWindow(window);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(typeInto([&] { return formField("userName"); }, user));
        ASSERT_TRUE(focusOn([&] { return formField("password"); }));
        typeText(password);
        shopPress(Qt::Key_Return);
    }
    // The cashier's login: the first one imports the company; the agent selection, alone.
    void logInAsCashier() {
        logIn("CASHIER", "demo-till");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 1u && topTable() == "AgentSelect"; }, 120000))
            << topTable();
        ASSERT_TRUE(SessionService::isPos());
    }
    // ANNA's card, Enter, her password, Tab to " Ok ", Space: the till.
    void chooseAnna() {
        std::int64_t anna = 0;
        for (const AgentPos& a : must(AgentPosLDAO::getList()))
            if (a.agentPosId == "A1") anna = a.id;
        ASSERT_NE(anna, 0);
        GenListPage* list = listPage();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listOf(list) && listOf(list)->cardView()->cardModel()->cardCount() > 0; },
                                    10000));
        CardListView* cards = listOf(list)->cardView();
        cards->setFocus(Qt::TabFocusReason);
        cards->setCurrentIndex(cards->model()->index(0, 0));
        for (int row = 0; row < cards->cardModel()->cardCount() && cards->cardModel()->cardAt(row)->objectId != anna; ++row)
            shopPress(Qt::Key_Down);
        shopPress(Qt::Key_Return);
        const std::string password = "password" + std::to_string(anna);
        ASSERT_TRUE(focusOn([&] { return inPopup(password); }));
        typeText("1234");
        const std::string ok = "btnOk" + std::to_string(anna);
        for (int i = 0; i < 5 && inPopup(ok) && !shopInside(shopFocused(), inPopup(ok)); ++i) shopPress(Qt::Key_Tab);
        ASSERT_TRUE(shopInside(shopFocused(), inPopup(ok)));
        shopPress(Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 1u && topTable() == "Pos" && !popup(); }, 10000))
            << topTable();
        // The offscreen platform has no window manager to hand the activation back to the window.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(idle());
    }
    // The main menu's "Cashdrawer"; a button of its summary, the typed fields, Save: the till again.
    void drawer(const std::string& button, const std::string& form,
                const std::vector<std::pair<std::string, QString>>& typed) {
        test::openMenuEntryByKeys(pages(), "Cashdrawer");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == "CashDrawer" && formField(button); }, 10000))
            << topTable();
        ASSERT_TRUE(press([&] { return formField(button); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == form && formField("btnSave"); }, 10000)) << topTable();
        ASSERT_TRUE(idle());
        for (const auto& [name, text] : typed) ASSERT_TRUE(typeInto([&] { return formField(name); }, text)) << name;
        ASSERT_TRUE(press([&] { return formField("btnSave"); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 1u && topTable() == "Pos"; }, 10000))
            << topTable() << " " << GenListForm::getRegistered(form)->lastError;
        ASSERT_TRUE(idle());
    }
    // A barcode typed in the till's search, Enter: the ticket has that many rows.
    void scan(const QString& barcode, size_t rows) {
        ASSERT_TRUE(focusOn([&] { return inListHeader("search"); }));
        typeText(barcode);
        shopPress(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowCards().size() == rows; }, 10000))
            << rowCards().size() << " " << topTable() << " "
            << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "")
            << " " << (shopFocused() ? shopFocused()->metaObject()->className() : "");
        ASSERT_TRUE(idle());
    }
    // "Pay", the payment mode's button (it takes the balance), "Save": a new ticket.
    void pay(int mode) {
        ASSERT_TRUE(press([&] { return inPreview("btnPay"); }));
        const std::string button = "btnPay#" + std::to_string(mode);
        ASSERT_TRUE(QTest::qWaitFor([&] { return formField(button) != nullptr; }, 10000)) << topTable();
        ASSERT_TRUE(idle());
        ASSERT_TRUE(press([&] { return formField(button); }));
        ASSERT_TRUE(idle());
        ASSERT_TRUE(press([&] { return formField("btnSavePayment"); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 1u && topTable() == "Pos" && rowCards().empty(); },
                                    10000))
            << topTable();
        ASSERT_TRUE(idle());
    }
    // The sales of the day in the folder, oldest first.
    static std::vector<Doc> tillDocs() {
        std::vector<Doc> docs = must(DocListLDAO::getListFilter(0, SqlFilterMap{{"journalType", std::string("CD")}}));
        std::sort(docs.begin(), docs.end(), [](const Doc& a, const Doc& b) { return a.id < b.id; });
        return docs;
    }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
    int port = 0;
    std::string data;
    pid_t server = 0;
};

TEST_F(DemoShopKeysTest, ATillDayByTheKeyboardReachesTheStandInAndIsFoundAtTheNextStart) {
    startServer();
    if (HasFatalFailure()) return;
    listFolder();
    if (HasFatalFailure()) return;
    test::prepareProgramStart();
    if (HasFatalFailure()) return;
    TasksStartUp::registerAll();
    AppHooks::install();
    SessionService::setBaseUrl("http://127.0.0.1:" + std::to_string(port) + "/");

    logInAsCashier();
    if (HasFatalFailure()) return;
    EXPECT_EQ(SessionService::apiParam().cloudDbAccess->dbName, "shop");
    // The login brought the codes, settings, users and journals; the rest of the company follows
    // in the background, barcodes among them.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return !SyncServiceImport::isInitialImportRunning() && BarcodeLDAO::countAll().valueOr(int64_t{0}) == 4; }, 60000));
    chooseAnna();
    if (HasFatalFailure()) return;

    drawer("btnCashOpen", "CashOpen", {{"amount", "100"}});
    if (HasFatalFailure()) return;

    // Coffee scanned, its row opened from the ticket: two of them; tea scanned too; paid in cash.
    scan("5400000000017", 1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(press([&] { return rowCards().empty() ? nullptr : rowCards().front(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return formField("rowQty") != nullptr; }, 10000)) << topTable();
    ASSERT_TRUE(idle());
    ASSERT_TRUE(typeInto([&] { return formField("rowQty"); }, "2"));
    ASSERT_TRUE(press([&] { return formField("btnSave"); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 1u && topTable() == "Pos"; }, 10000)) << topTable();
    ASSERT_TRUE(idle());
    scan("5400000000024", 2);
    if (HasFatalFailure()) return;
    pay(0);
    if (HasFatalFailure()) return;

    // The mug, by card.
    scan("5400000000031", 1);
    if (HasFatalFailure()) return;
    pay(1);
    if (HasFatalFailure()) return;

    // The day's closing: what was counted, the cash (100 + 16.20) and the card slips.
    drawer("btnCashClose", "CashClose", {{"amount", "116.2"}, {"real#1.CARD", "9.95"}});
    if (HasFatalFailure()) return;
    EXPECT_FALSE(must(CashDrawerLDAO::cashDrawerIsOpen()));

    std::vector<Doc> docs = tillDocs();
    ASSERT_EQ(docs.size(), 4u);
    const std::vector<std::string> operations{docs[0].posOperation, docs[1].posOperation, docs[2].posOperation,
                                              docs[3].posOperation};
    EXPECT_EQ(operations, (std::vector<std::string>{"FC", "", "", "CL"}));
    EXPECT_DOUBLE_EQ(docs[1].amountToPay, 16.2);
    EXPECT_DOUBLE_EQ(docs[2].amountToPay, 9.95);
    for (const Doc& d : docs) EXPECT_EQ(d.agentCode, "ANNA");
    const auto modes = [](const Doc& d) {
        std::vector<std::pair<std::string, double>> out;
        for (const DocPayment& p : must(DocPaymentLDAO::getListByDocSync(d))) out.emplace_back(p.paymentModeCode, p.amount);
        std::sort(out.begin(), out.end());
        return out;
    };
    using Modes = std::vector<std::pair<std::string, double>>;
    EXPECT_EQ(modes(docs[1]), (Modes{{"CASH", 16.2}}));
    EXPECT_EQ(modes(docs[2]), (Modes{{"CARD", 9.95}}));

    // The sync button of the title bar, Enter: "Export now", Space; the four documents reach the
    // stand-in with their rows and payments.
    auto* page = qobject_cast<GenPage*>(pages()->currentWidget());
    ASSERT_NE(page, nullptr);
    QWidget* sync = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sync = page->scaffold()->titleBar() ? page->scaffold()->titleBar()->findChild<QWidget*>("syncStatus") : nullptr;
        return sync && sync->isVisible();
    }, 10000));
    sync->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sync, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inListHeader("exportNow") != nullptr; }, 10000)) << topTable();
    ASSERT_TRUE(idle());
    // An export is refused while an import runs (the one each save starts, say): pressed again
    // then, as the cashier would once told so.
    bool reached = false;
    for (int attempt = 0; attempt < 4 && !reached; ++attempt) {
        ASSERT_TRUE(QTest::qWaitFor([] {
            return !SynchronizationLDAO::isSynchronizationRunning(0, false).valueOr(true) &&
                   !SynchronizationLDAO::isSynchronizationRunning(1, false).valueOr(true);
        }, 30000));
        ASSERT_TRUE(press([&] { return inListHeader("exportNow"); })) << attempt;
        reached = QTest::qWaitFor([&] { return held("dochead") == 4u; }, 15000);
    }
    ASSERT_TRUE(reached) << held("dochead") << " " << SyncServiceImport::lastSyncMessage() << " " << [] {
        std::string runs;
        for (const Synchronization& r : must(SynchronizationLDAO::getList(0, 3)))
            for (const std::string& line : SynchronizationLDAO::getListText(r)) runs += line + "\n";
        return runs;
    }();
    BackgroundWorker::waitAll();
    EXPECT_EQ(held("docdet"), 3u);
    // The opening, the two sales, and the closing's cash and card.
    EXPECT_EQ(held("docpay"), 5u);

    // Both programs stop; the stand-in starts again on its file, and so does the program.
    window.reset();
    QTest::qWait(0);
    LoginService::logout();
    stopServer();
    startServer();
    if (HasFatalFailure()) return;
    EXPECT_EQ(held("dochead"), 4u);
    test::prepareProgramStart();
    if (HasFatalFailure()) return;
    logInAsCashier();
    if (HasFatalFailure()) return;
    chooseAnna();
    if (HasFatalFailure()) return;
    docs = tillDocs();
    ASSERT_EQ(docs.size(), 4u);
    EXPECT_DOUBLE_EQ(docs[1].amountToPay + docs[2].amountToPay, 26.15);
    for (const Doc& d : docs) EXPECT_GT(d.externalIntId, 0) << d.docId;
    // The drawer's summary finds it closed, with the day's card sale counted.
    test::openMenuEntryByKeys(pages(), "Cashdrawer");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == "CashDrawer" && formField("btnCashOpen"); }, 10000))
        << topTable();
}

}  // namespace demo_shop_keys_test
}  // namespace neska
