#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/must.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {
namespace invoice_list_sizes_keys_test {

// Counts the resizes the widgets of one window take, while it is installed.
class ResizeCounter : public QObject {
public:
    ResizeCounter() { qApp->installEventFilter(this); }
    ~ResizeCounter() override { qApp->removeEventFilter(this); }
    int resizes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched->isWidgetType()) ++resizes;
        return QObject::eventFilter(watched, event);
    }
};

class InvoiceListSizesKeysTest : public test::LocalFolderWindowTest {
protected:
    InvoiceListSizesKeysTest() : LocalFolderWindowTest("sizes", "SZ") {}
    GenListPage* listPage() const { return qobject_cast<GenListPage*>(pages()->currentWidget()); }

    // A customer and an invoice of the folder's invoice journal, with rows and a long description.
    static void storeInvoice() {
        const std::vector<Journal> journals = test::must(JournalLDAO::getJournalsOfTypesSync({"CI"}));
        ASSERT_FALSE(journals.empty());
        const Journal& journal = journals.front();
        ThirdParty t;
        t.thirdPartyId = "C1";
        t.thirdPartyCode = "C1";
        t.name = "Garage Dupont et fils, carrosserie et mecanique generale";
        t.sysUId = "uid-sizes-tp";
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
        Doc invoice;
        invoice.docId = "SIZES-1";
        invoice.sysUId = "uid-sizes-doc";
        invoice.journalId = journal.journalId;
        invoice.journalType = "CI";
        invoice.number = 1;
        invoice.date = DateTime::local(2026, 12, 30, 21, 19);
        invoice.thirdPartyId = "C1";
        invoice.thirdPartyCode = "C1";
        invoice.thirdPartyName = t.name;
        ASSERT_EQ(DocLDAO::justSaveSync(invoice), "");
        for (int i = 1; i <= 6; ++i) {
            DocRow row;
            row.doc_id = invoice.id;
            row.journalId = journal.journalId;
            row.journalType = "CI";
            row.number = 1;
            row.date = invoice.date;
            row.rowOrder = i;
            row.itemId = "COF" + std::to_string(i);
            row.name = i == 1 ? std::string(180, 'w') : "Coffee beans, roasted, bag " + std::to_string(i);
            row.qty = i == 2 ? 1.5 : 2;
            row.unitPrice = 12.5;
            row.docRowId = "SIZES-1-R" + std::to_string(i);
            row.sysUId = "uid-sizes-row-" + std::to_string(i);
            ASSERT_EQ(DocRowLDAO::justSaveSync(row), "");
        }
    }
};

// The invoice list opened from the side menu at the sizes users have, its first card's preview
// shown, then the window taken through the other sizes with the list open: the program stays up
// (a fit and its scroll area that drive each other end in a stack overflow) and every size settles
// in a bounded number of resizes.
TEST_F(InvoiceListSizesKeysTest, TheInvoiceListAndItsPreviewSettleAtEverySize) {
    if (HasFatalFailure()) return;
    storeInvoice();
    if (HasFatalFailure()) return;

    const std::vector<std::pair<int, int>> sizes = {{1280, 800}, {1280, 720}, {400, 800},  {800, 600},
                                                    {1024, 768}, {1366, 768}, {1920, 1080}};
    window->resize(sizes.front().first, sizes.front().second);
    QTest::qWait(50);
    ResizeCounter counter;
    test::openMenuEntryByKeys(pages(), "Invoices & credit notes");
    if (HasFatalFailure()) return;
    CardListView* cards = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        GenListPage* list = listPage();
        GenListWidget* widget = list && list->list() ? list->list()->list() : nullptr;
        cards = widget ? widget->cardView() : nullptr;
        return cards && cards->cardModel()->cardCount() == 1;
    }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listPage() && listPage()->preview(); }, 10000));
    QTest::qWait(200);

    for (const auto& [w, h] : sizes) {
        counter.resizes = 0;
        // The preview kept from the size before (laid out again at this one) counts on from there.
        QPointer<ControlsToWidget> before = listPage() ? listPage()->preview() : nullptr;
        const int fitsBefore = before && before->layoutWidget() ? before->layoutWidget()->fitCount() : 0;
        window->resize(w, h);
        QTest::qWait(300);
        const int settled = counter.resizes;
        ASSERT_NE(listPage(), nullptr) << w << "x" << h;
        ControlsToWidget* preview = listPage()->preview();
        const int fits = preview && preview->layoutWidget() ? preview->layoutWidget()->fitCount() : 0;
        QTest::qWait(300);
        EXPECT_EQ(counter.resizes, settled) << w << "x" << h << " keeps resizing";
        EXPECT_LT(settled, 2000) << w << "x" << h;
        // The preview's boxes settle after a few fits; a page drawn again starts a new count.
        if (preview && preview == listPage()->preview()) EXPECT_EQ(preview->layoutWidget()->fitCount(), fits);
        if (preview) EXPECT_LE(fits - (preview == before.data() ? fitsBefore : 0), 8) << w << "x" << h;
    }
}

}  // namespace invoice_list_sizes_keys_test
}  // namespace neska
