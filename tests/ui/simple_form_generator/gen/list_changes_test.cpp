#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/network_guard.h"
#include "model/om_api/doc.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

// A named namespace: the test files of this folder share one unit in the merged build.
namespace neska::list_changes_test {
namespace {

// The body the next "/host" route shows.
std::function<QWidget*()> changesHostBody;

std::optional<PageRoute> changesRoute(const RouteSettings& requested) {
    PageRoute route;
    route.settings = requested;
    auto* page = new QWidget();
    page->setObjectName(QString::fromStdString(requested.name));
    if (requested.name == "/host" && changesHostBody) {
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(changesHostBody());
    }
    route.page = page;
    route.ownsPage = true;
    return route;
}

// The test's own writes stand for a save made elsewhere: the guard of the window thread is off
// while it lasts.
class ElsewhereWrite {
public:
    ElsewhereWrite() { NetworkGuard::setFailOnWindowThreadForTest(false); }
    ~ElsewhereWrite() { NetworkGuard::setFailOnWindowThreadForTest(was_); }
    ElsewhereWrite(const ElsewhereWrite&) = delete;
    ElsewhereWrite& operator=(const ElsewhereWrite&) = delete;

private:
    bool was_ = NetworkGuard::failsOnWindowThreadForTest();
};

// A record of the screen's list, stored and later changed through the data layer: the local id
// and the text its card shows before and after.
struct ListRecord {
    // code: a code of the record's own (each case stores one more record in the folder).
    std::function<std::int64_t(const std::string& code)> store;
    std::function<void(std::int64_t id)> change;
};

ListRecord thirdParty(std::function<void(ThirdParty&)> role) {
    return {[role](const std::string& code) {
                ThirdParty t;
                t.thirdPartyId = code;
                t.thirdPartyCode = code;
                t.name = "Garage Dupont";
                t.sysUId = "uid-lct-" + code;
                role(t);
                EXPECT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
                return t.id;
            },
            [](std::int64_t id) {
                ThirdParty t = *test::must(ThirdPartyLDAO::get(id));
                t.name = "Garage Dupont and sons";
                EXPECT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
            }};
}

ListRecord item() {
    return {[](const std::string& code) {
                Item i = test::must(ItemLDAO::create());
                i.itemId = code;
                i.names = {"Garage Dupont"};
                EXPECT_EQ(ItemLDAO::justSaveSync(i), "");
                return i.id;
            },
            [](std::int64_t id) {
                Item i = *test::must(ItemLDAO::get(id));
                i.names = {"Garage Dupont and sons"};
                EXPECT_EQ(ItemLDAO::justSaveSync(i), "");
            }};
}

ListRecord document() {
    return {[](const std::string& code) {
                Journal j;
                j.journalId = "VF";
                j.name = "Journal VF";
                j.type = "CI";
                j.sysUId = "uid-lcj-vf";
                EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
                Doc d;
                d.docId = code;
                d.sysUId = "uid-lcd-" + code;
                d.journalId = "VF";
                d.journalType = "CI";
                d.number = 1;
                d.thirdPartyId = "C" + code;
                d.thirdPartyCode = "C" + code;
                d.thirdPartyName = "Garage Dupont";
                EXPECT_EQ(DocLDAO::justSaveSync(d), "");
                return d.id;
            },
            [](std::int64_t id) {
                Doc d = *test::must(DocLDAO::getSync(id));
                d.thirdPartyName = "Garage Dupont and sons";
                EXPECT_EQ(DocLDAO::justSaveSync(d), "");
            }};
}

class ListChangesTest : public test::FolderTest {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }

    void SetUp() override {
        test::FolderTest::SetUp();
        noAutomaticExport();
        GenListForm::clearRegisteredAll();
        RegisterGenListForm::folder();
        {
            // The point of sale's first drop-down lists the item families: their table exists
            // in a folder that has been used.
            ElsewhereWrite write;
            (void)LookupCodeLDAO("ARTFAMILY", false).getMap(true);
        }
        stack = std::make_unique<PageStack>(changesRoute);
        stack->resize(1000, 700);
        ASSERT_TRUE(stack->pushNamed("/base"));
    }

    void TearDown() override {
        stack.reset();
        QTest::qWait(0);
        changesHostBody = {};
        GenListForm::clearRegisteredAll();
        test::FolderTest::TearDown();
    }

    // The list page body of the screen, shown and loaded.
    CardListView* openList(const std::string& screen) {
        GenList::Args a;
        a.controller = std::make_shared<GenControllerImpl>();
        a.translation = std::make_shared<TranslationServiceImpl>();
        a.arguments.tableName = screen;
        a.onPreview = [](GenControls, std::int64_t) {};
        a.notifier = std::make_shared<CardRefreshNotifier>();
        changesHostBody = [this, a] {
            list = new GenList(a);
            return list;
        };
        if (!stack->pushNamed("/host")) return nullptr;
        stack->show();
        return list ? list->list()->cardView() : nullptr;
    }

    static QString textOf(CardListView* view, std::int64_t id) {
        CardListModel* model = view->cardModel();
        for (int row = 0; row < model->cardCount(); ++row) {
            const QModelIndex index = model->index(row);
            if (index.data(CardListModel::CardRole).toLongLong() == id) return index.data().toString();
        }
        return {};
    }

    std::unique_ptr<PageStack> stack;
    GenList* list = nullptr;
};

// Screens whose name is not the table they list: a save through the data layer refreshes the
// card shown (the screen whose name is its table, as a control).
TEST_F(ListChangesTest, ASaveThroughTheDataLayerRefreshesTheCardOfEveryListShowingTheRecord) {
    const auto customer = [](ThirdParty& t) { t.isCustomer = true; };
    const struct {
        const char* screen;
        ListRecord record;
    } cases[] = {
        {"Customer", thirdParty(customer)},
        {"CustomerPos", thirdParty(customer)},
        {"Supplier", thirdParty([](ThirdParty& t) { t.isSupplier = true; })},
        {"Warehouse", thirdParty([](ThirdParty& t) { t.warehouseCode = "W1"; })},
        {"ThirdParty", thirdParty(customer)},
        {"Pos", item()},
        {"Item", item()},
        {"NewDocument", document()},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // Each list on a page of its own over the one before.
        std::int64_t id = 0;
        {
            ElsewhereWrite write;
            id = c.record.store("LC" + std::to_string(++made));
        }
        ASSERT_GT(id, 0);
        CardListView* view = openList(c.screen);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return textOf(view, id).contains("Garage Dupont"); }, 3000))
            << textOf(view, id).toStdString();
        EXPECT_FALSE(textOf(view, id).contains("and sons"));

        {
            ElsewhereWrite write;
            c.record.change(id);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return textOf(view, id).contains("Garage Dupont and sons"); }, 3000))
            << textOf(view, id).toStdString();
    }
}

}  // namespace
}  // namespace neska::list_changes_test
