/*
 * Saves documents, rows, payments and attachments through the LDAO classes, then checks the
 * control list that UiGenDocPreview builds from a document id. A test reads that list as text
 * lines, looks a control up by field name, or runs a control's command and looks at what reached
 * the host. The fixture's width and height steer the layout, while its host and its list of opened
 * files record the effects, so both are set or read around each preview. One test carries the rows
 * grid on into a workbook and reads the file back.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "doc_preview_fixture.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/attachment.h"
#include "model/om_api/doc_extension.h"
#include "model/om_api/item.h"
#include "model/om_api/size_grid.h"
#include "screens/simple_form_generator/grid_export.h"
#include "screens/simple_form_generator/sheet_viewer_rules.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/answer_of.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "support/xlsx_readback.h"

namespace neska {
namespace ui_gen_doc_preview_compose_test {

using doc_preview_fixture::DocPreviewTest;
using doc_screen_fixture::DocShape;
using test::must;
using Lines = std::vector<std::string>;

// Adds short builders for customers, rows and attachments to the preview fixture. Each of them
// saves what it builds, because the preview is given an id and has to find everything else in the
// store.
class DocPreviewComposeTest : public DocPreviewTest {
protected:
    // The output's PDF is made by a background job, which resumes its flow through the
    // application's event loop: there is one whatever ran before in the program.
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    // Passes on just the id of d, so a change made to d in memory shows up after it has been saved
    // and not before. The action comes first here and isSelect last, the reverse of the called
    // function, since tests vary the action far more.
    static GenControls preview(const Doc& d, std::optional<DocSelectAction> action = std::nullopt, bool isSelect = false) {
        return UiGenDocPreview::genPreviewGetControls(isSelect, d.id, action);
    }
    // Checks the save with EXPECT, not ASSERT: a gtest ASSERT returns without a value and does not
    // compile in a function that returns one. The two VAT parts are separate so that a test can
    // leave the country empty.
    static ThirdParty vatCustomer(const std::string& id, const std::string& country, const std::string& number) {
        ThirdParty t = thirdParty(id, "Client " + id);
        t.vatCountryCode = country;
        t.vatNumber = number;
        EXPECT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
        return t;
    }
    // Gives every row the same price of 12.5 and VAT code 21, which the tests expect back as
    // "12.50" and "21". The returned row can be changed further, but then needs another save
    // before the preview.
    static DocRow row(const Doc& d, int order, const std::string& itemId, double qty) {
        DocRow r = storeRow(d, order, itemId, qty);
        r.unitPrice = 12.5;
        r.vatCode = "21";
        EXPECT_EQ(DocRowLDAO::justSaveSync(r), "");
        return r;
    }
    // Keeps the order of the controls, so that positions in the result can be compared. Markers
    // and controls without a field name are left out, as they cannot be looked up by name.
    static std::vector<std::string> names(const GenControls& controls) {
        std::vector<std::string> out;
        for (const GenControlPtr& c : controls)
            if (!isMarker(*c) && !c->fieldName.empty()) out.push_back(c->fieldName);
        return out;
    }
    static bool has(const GenControls& controls, const std::string& name) {
        return Field::getControl(controls, name) != nullptr;
    }
    std::string attachDir() { return FileTools::getDbDataAttachDirSync(SessionService::dbName()).string(); }
    // Saves the attachment record alone and leaves the disk untouched, so a test can attach a path
    // that has no file or that leads out of the folder. The path is stored exactly as given. The
    // record finds its document through the table name and the key made by DocExtension. A failing
    // ASSERT here ends this helper, not the calling test.
    void attach(const Doc& d, const std::string& path, const std::string& name) {
        Attachment a = must(AttachmentLDAO::create());
        a.table = "DOCHEAD";
        a.key = DocExtension::keyAttachment(d);
        a.path = path;
        a.name = name;
        a.attachmentId = "att-" + name;
        ASSERT_EQ(AttachmentLDAO::justSaveSync(a), "");
    }
};

// Follows one invoice from top to bottom. No number is set, which gives the "# id" title, and the
// customer has a VAT number without a country, which gives the warning label in the header.
TEST_F(DocPreviewComposeTest, AnInvoiceShowsItsHeaderRowsTotalsAndButtonsInOrder) {
    vatCustomer("C7", "", "0477123456");
    DocShape s;
    s.thirdPartyId = "C7";
    s.thirdPartyName = "Client C7";
    s.yourReference = "PO-9";
    s.amountToPay = 25;
    Doc d = storeDoc(s);
    // The comment and due date are put on the document after its first save, so it is saved a
    // second time before the preview reads it.
    d.comment = "by the back door";
    d.dueDate = DateTime::local(2025, 4, 3, 0, 0);
    ASSERT_EQ(DocLDAO::justSaveSync(d), "");
    row(d, 1, "A1", 2);

    const GenControls controls = preview(stored(d.id));
    const Lines texts = shown(controls);
    // The record buttons, then the title: unnumbered, its local id after "# ".
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(Lines(texts.begin(), texts.begin() + 4),
              (Lines{"[Edit]", "[Delete]", "VF # " + std::to_string(d.id), "(Journal VF)"}));
    // Dates are written day first: the due date of 2025, month 4, day 3 becomes 03/04/2025.
    const Lines header{"Date|04/03/2025 10:00", "Due date|03/04/2025", "Customer|Client C7",
                       "No VAT country !!| 0477123456", "Reference|PO-9", "Comment|by the back door"};
    // Searches for the six lines as one unbroken run, so a line missing, moved or inserted between
    // them fails the test, while their place in the whole list stays free.
    auto at = std::search(texts.begin(), texts.end(), header.begin(), header.end());
    EXPECT_NE(at, texts.end()) << ::testing::PrintToString(texts);
    // Then the grid, the totals, output and flow rows, in that order.
    const std::vector<std::string> order = names(controls);
    // A name that is not in the list gets the position order.size(), behind every control that is
    // there.
    auto pos = [&](const std::string& n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    EXPECT_LT(pos("btnEdit"), pos("docRows"));
    EXPECT_LT(pos("docRows"), pos("btnOutput"));
    EXPECT_LT(pos("btnOutput"), pos("btnTransform"));
    EXPECT_EQ(Field::getControl(controls, "btnTransform")->label, "Credit note");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Total to pay|25.00"), texts.end());
    // A red refresh line only for a synchronisation error.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "refresh"), 0);
}

// Covers the short previews: an id of -1 gives no controls at all, an id that is not stored gives
// one error line that is also logged, and the two cash operations end right after their own header
// or table.
TEST_F(DocPreviewComposeTest, UnsavedUnknownAndCashDocumentsShowLittle) {
    EXPECT_TRUE(UiGenDocPreview::genPreviewGetControls(false, -1).empty());
    const GenControls unknown = UiGenDocPreview::genPreviewGetControls(false, 9999);
    EXPECT_EQ(shown(unknown), Lines{"ERROR genListPreview: the document id 9999 does not exist"});
    EXPECT_NE(logText().find("ERROR genListPreview: the document id 9999 does not exist"), std::string::npos);

    DocShape cash;
    cash.journalId = "POS";
    cash.journalType = "CD";
    cash.posOperation = "FC";
    cash.number = 3;
    cash.synchronizeError = "server said no";
    const Doc opening = storeDoc(cash);
    storePayment(opening, "CASH", 50);
    Lines texts = shown(preview(stored(opening.id)));
    // The header and nothing after it: no rows, totals, payments or output.
    ASSERT_FALSE(texts.empty());
    // Looking at the last line is what proves that nothing follows the header, although a payment
    // of 50 was stored with the document.
    EXPECT_EQ(texts.back(), "Amount|50.00");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "server said no"), texts.end());

    // The shape is reused, so the journal and its type carry over from the opening. The number
    // changes to keep the two documents apart, and the error is emptied.
    cash.posOperation = "CL";
    cash.number = 4;
    cash.synchronizeError = "";
    const Doc closing = storeDoc(cash);
    texts = shown(preview(closing));
    // The size is checked first because it is unsigned: with fewer than two lines, size() - 2
    // would wrap around to a huge index.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "Mode Expected Closing");
}

// Runs the same two rows through three documents. Color, batch and discount columns appear in the
// case whose row fills them, and the BO column appears for the order.
TEST_F(DocPreviewComposeTest, TheGridChoosesItsColumnsAndKeepsQuantityDecimals) {
    journal("CMD", "CO", false);
    struct Case {
        const char* name;
        std::string journal, type;
        std::string color, batch;
        double discount;
        Lines titles;
    };
    const std::vector<Case> cases{
        {"plain", "VF", "CI", "", "", 0, {"Item|Qty|Unit price|VAT"}},
        {"order", "CMD", "CO", "", "", 0, {"Item|Qty|BO|Unit price|VAT"}},
        {"everything", "VF", "CI", "RED", "LOT7", 5, {"Item|Color|Batch/serial|Qty|Unit price|%|VAT"}},
    };
    // Raised before each use, so the three documents get the numbers 101, 102 and 103.
    int n = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocShape s;
        s.journalId = c.journal;
        s.journalType = c.type;
        s.number = ++n;
        const Doc d = storeDoc(s);
        DocRow r = row(d, 1, "A1", 2.5);
        r.colorId = c.color;
        r.batchSerialNumber = c.batch;
        r.discountPc = c.discount;
        // One piece delivered out of 2.5 leaves 1.5, the value expected in the BO column of the
        // order.
        r.dlv = 1;
        ASSERT_EQ(DocRowLDAO::justSaveSync(r), "");
        // A second row with an empty item id and a quantity below one: rounding to whole pieces
        // would lose it, and its first column has to fall back on the name.
        DocRow small = row(d, 2, "", 0.4);
        const GenControls controls = preview(stored(d.id));
        GenControlPtr grid = Field::getControl(controls, "docRows");
        ASSERT_TRUE(grid);
        const Lines lines = sheetLines(*grid);
        EXPECT_EQ(lines.front(), c.titles.front());
        // 2.5 and 0.4 pieces stay what they are, as numbers of a decimal column; a row without
        // item shows its name.
        const size_t qty = std::find(grid->neskaSheet->titles().begin(), grid->neskaSheet->titles().end(), "Qty") -
                           grid->neskaSheet->titles().begin();
        // The column is looked up by its title because it moves: index 1 in the first two cases,
        // index 3 in the last, where color and batch stand before it.
        EXPECT_EQ(grid->neskaSheet->columnType(qty), SheetColumnType::Double);
        auto it = grid->neskaSheet->data().begin();
        ASSERT_TRUE((*it)[qty].isDouble());
        EXPECT_EQ((*it)[qty].asDouble(), 2.5);
        ++it;
        ASSERT_TRUE((*it)[qty].isDouble());
        EXPECT_EQ((*it)[qty].asDouble(), 0.4);
        EXPECT_EQ((*it)[0].asString(), "Name ");
        // The whole line is compared where a case adds columns: quantity and price with two
        // decimals, BO with one, and below, the discount of 5 as "5.0".
        if (c.type == "CO") EXPECT_EQ(lines[1], "A1|2.50|1.5|12.50|21");
        if (c.discount != 0) EXPECT_EQ(lines[1], "A1|RED|LOT7|2.50|12.50|5.0|21");
    }

    // Without rows there is no grid.
    DocShape empty;
    empty.number = 200;
    EXPECT_FALSE(Field::getControl(preview(storeDoc(empty)), "docRows"));
}

// A row of size "*" carries one quantity and one price per size of its item's grid. The expected
// lines are a total with the row's own price and VAT code, then a line for each size that has a
// quantity.
TEST_F(DocPreviewComposeTest, ASizedRowShowsItsTotalAndOneLinePerSizeWithAQuantity) {
    ASSERT_EQ(Use::save("SIZE", true), "");
    ASSERT_EQ(Count::saveSync("SIZE", 10), "");
    SizeGrid g = must(SizeGridLDAO::create());
    g.sizeGridId = "G3";
    g.names = {"Grid G3"};
    // Fills the first three sizes and stops earlier if the grid holds fewer, so the index stays
    // within g.sizes.
    for (size_t i = 0; i < 3 && i < g.sizes.size(); ++i) g.sizes[i] = std::vector<std::string>{"S", "M", "L"}[i];
    ASSERT_EQ(SizeGridLDAO::justSaveSync(g), "");
    Item item = must(ItemLDAO::create());
    item.itemId = "TEE";
    item.names = {"Tee"};
    item.sizeGridId = "G3";
    ASSERT_EQ(ItemLDAO::resize(item), "");
    ASSERT_EQ(ItemLDAO::justSaveSync(item), "");

    DocShape s;
    s.number = 5;
    const Doc d = storeDoc(s);
    DocRow r = row(d, 1, "TEE", 2);
    r.size = "*";
    // The positions match the sizes of the grid: 2 belongs to S, while M and L have 0 and get no
    // line. The size price of 9 differs from the row's 12.5, which shows that each line takes its
    // own.
    r.qtys = {2, 0, 0};
    r.unitPrices = {9, 9, 9};
    ASSERT_EQ(DocRowLDAO::justSaveSync(r), "");
    GenControlPtr grid = Field::getControl(preview(stored(d.id)), "docRows");
    ASSERT_TRUE(grid);
    EXPECT_EQ(sheetLines(*grid), (Lines{"Item|Size|Qty|Unit price|VAT", "TEE|Total|2.00|12.50|21", "|S|2.00|9.00|"}));
}

// Takes the grid through snapshot, export and reading back. Titles fill row 1 of the workbook, so
// items A1 to A4 land on rows 2 to 5, and quantities stand in column B.
TEST_F(DocPreviewComposeTest, TheRowsGridGoesToTheWorkbookWithItsQuantitiesAsNumbers) {
    // An order, so that the back-order column stands between the quantities and the prices.
    journal("CMD", "CO", false);
    DocShape s;
    s.journalId = "CMD";
    s.journalType = "CO";
    s.number = 7;
    const Doc d = storeDoc(s);
    row(d, 1, "A1", 3);
    row(d, 2, "A2", 2.5);
    row(d, 3, "A3", 0);
    row(d, 4, "A4", -1.25);
    GenControlPtr grid = Field::getControl(preview(stored(d.id)), "docRows");
    ASSERT_TRUE(grid && grid->neskaSheet);
    const NeskaSheet& sheet = *grid->neskaSheet;
    ASSERT_EQ(sheet.titles(), (std::vector<std::string>{"Item", "Qty", "BO", "Unit price", "VAT"}));

    // What the viewer's spreadsheet export takes of the grid and writes.
    test::TempDir dir;
    const std::string path = (dir.path() / "rows.xlsx").string();
    const GridSnapshot shot = SheetViewerRules::gridSnapshot(sheet, {}, sheet.columnsPixelWidths, false);
    const GridExportResult r = exportToExcel(shot, path);
    ASSERT_TRUE(r.written()) << r.error;
    const test::Workbook book = test::readWorkbook(path);
    ASSERT_EQ(book.xmlError, "");

    // Gives a missing cell the type "(none)", because an empty type already means a number cell
    // and the two must not be confused.
    auto cell = [&](const std::string& ref) {
        auto it = book.cells.find(ref);
        return it == book.cells.end() ? test::XlsxCell{"(none)", "", 0} : it->second;
    };
    EXPECT_EQ(cell("B1").value, "Qty");
    struct Quantity {
        const char* ref;
        double value;
    };
    double total = 0;
    // B4 is left out, as item A3 has a quantity of 0 and is checked on its own further down.
    for (const Quantity& q : {Quantity{"B2", 3}, Quantity{"B3", 2.5}, Quantity{"B5", -1.25}}) {
        const test::XlsxCell c = cell(q.ref);
        // A number cell has no type attribute; a text would be an inline string.
        EXPECT_EQ(c.type, "") << q.ref;
        double read = 0;
        // Parses without regard to the locale, so the decimal point is read the same everywhere.
        // from_chars stops at the first character it cannot use, hence the check that it reached
        // the end of the text.
        const auto [end, ec] = std::from_chars(c.value.data(), c.value.data() + c.value.size(), read);
        ASSERT_EQ(ec, std::errc()) << q.ref << " " << c.value;
        EXPECT_EQ(end, c.value.data() + c.value.size()) << q.ref << " " << c.value;
        // An exact comparison works here because 3, 2.5 and -1.25 have exact binary forms. Their
        // sum is 4.25.
        EXPECT_EQ(read, q.value) << q.ref;
        ASSERT_LT(static_cast<size_t>(c.style), book.styles.size()) << q.ref;
        // The grid gives its quantities no format of their own: the workbook's "0.00", on the right.
        EXPECT_EQ(book.styles[c.style].numberFormat, "0.00") << q.ref;
        EXPECT_EQ(book.styles[c.style].align, "right") << q.ref;
        total += read;
    }
    EXPECT_EQ(total, 4.25);
    // No quantity is no cell, as the grid shows it empty.
    EXPECT_EQ(cell("B4").type, "(none)");
    // The columns given as texts stay texts.
    EXPECT_EQ(cell("A2").type, "inlineStr");
    EXPECT_EQ(cell("A2").value, "A1");
    EXPECT_EQ(cell("D2").type, "inlineStr");
    EXPECT_EQ(cell("D2").value, "12.50");
}

// Checks the calculation by itself first, then that the preview applies it to the fixture's
// height.
TEST_F(DocPreviewComposeTest, TheGridShowsAtLeastThreeLinesAtEveryHeight) {
    struct Case {
        double height, rowHeight;
        int lines;
    };
    // The expected values fit the height less 500, divided by the row height and rounded down,
    // with a minimum of 3. So 1000 gives 500 / 30 = 16, 620 gives 120 / 30 = 4, and 530 gives 1,
    // raised to 3. A row height of 0 also gives 3.
    for (const Case& c : std::vector<Case>{{1000, 30, 16}, {500, 30, 3}, {0, 30, 3}, {501, 30, 3}, {529, 30, 3},
                                           {530, 30, 3}, {620, 30, 4}, {900, 0, 3}}) {
        EXPECT_EQ(UiGenDocPreview::computeMaxLines(c.height, c.rowHeight), c.lines) << c.height << " " << c.rowHeight;
    }
    DocShape s;
    s.number = 6;
    const Doc d = storeDoc(s);
    row(d, 1, "A1", 1);
    // The height is set before each preview, since maxLines is fixed when the controls are built.
    // The document stays the same, so the change from 3 to 16 comes from the height alone.
    height = 520;
    EXPECT_EQ(Field::getControl(preview(d), "docRows")->maxLines, 3);
    height = 1000;
    EXPECT_EQ(Field::getControl(preview(d), "docRows")->maxLines, 16);
}

TEST_F(DocPreviewComposeTest, ButtonsCarryIconsFromTwelveHundredPixelsAndFollowTheSelectionAction) {
    vatCustomer("C8", "BE", "0477123456");
    DocShape s;
    s.thirdPartyId = "C8";
    s.number = 7;
    const Doc invoice = storeDoc(s);
    // A delivery invoiced by it makes it a linked document.
    DocShape delivery;
    // The second journal and number of the delivery name the invoice, VF 7, and this is the link
    // the preview follows to offer btnLinked.
    delivery.journalId = "BL";
    delivery.journalType = "CD";
    delivery.number = 70;
    delivery.journalId2 = "VF";
    delivery.number2 = 7;
    storeDoc(delivery);

    // Takes the last width without icons and the first with them. The loop leaves width at 1200
    // for the checks after it.
    for (double w : {1199.0, 1200.0}) {
        width = w;
        const GenControls controls = preview(invoice);
        for (const char* name : {"btnOutput", "btnSendPeppol", "btnTransform", "btnLinked"}) {
            GenControlPtr c = Field::getControl(controls, name);
            ASSERT_TRUE(c) << name << " at " << w;
            EXPECT_EQ(c->icon.has_value(), w >= 1200) << name << " at " << w;
        }
        EXPECT_EQ(Field::getControl(controls, "btnEdit")->icon.has_value(), w >= 1200);
    }

    struct Case {
        std::optional<DocSelectAction> action;
        bool transform, linked, recordButtons;
    };
    // With no action, all three are shown. Any selection action removes the linked and record
    // buttons, and peppol removes the transform button too.
    for (const Case& c : std::vector<Case>{{std::nullopt, true, true, true},
                                           {DocSelectAction::peppol, false, false, false},
                                           {DocSelectAction::deliver, true, false, false},
                                           {DocSelectAction::invoice, true, false, false}}) {
        const GenControls controls = preview(invoice, c.action);
        SCOPED_TRACE(c.action ? static_cast<int>(*c.action) : -1);
        EXPECT_EQ(has(controls, "btnTransform"), c.transform);
        EXPECT_EQ(has(controls, "btnLinked"), c.linked);
        EXPECT_EQ(has(controls, "btnEdit"), c.recordButtons);
        // The output button looks like the list that shows it.
        const ButtonStyles& style = *Field::getControl(controls, "btnOutput")->buttonStyle;
        // The colors are ARGB with full opacity: a light blue background under a selection action,
        // white without one, and the same blue text in both.
        EXPECT_EQ(style.backColor.front(), c.action ? 0xFFE8F0FEu : 0xFFFFFFFFu);
        EXPECT_EQ(style.foreColor, 0xFF1967D2u);
    }
}

// Runs the commands behind the buttons and checks both the answer each returns and the effect it
// leaves on the host, the registered screen or the list of opened files.
TEST_F(DocPreviewComposeTest, OutputLinkedAndTransformAnswerTheirCommands) {
    DocShape s;
    s.number = 8;
    const Doc invoice = storeDoc(s);
    DocShape delivery;
    delivery.journalId = "BL";
    delivery.journalType = "CD";
    delivery.number = 80;
    delivery.journalId2 = "VF";
    delivery.number2 = 8;
    storeDoc(delivery);
    auto screen = std::make_shared<UiGenDoc>();
    // The screen has to be registered before btnLinked is pressed, because the command puts its
    // filter on this instance.
    GenListForm::registerForm(screen);
    const GenControls controls = preview(invoice);

    GenControlPtr output = Field::getControl(controls, "btnOutput");
    ASSERT_TRUE(output && output->expand);
    std::vector<std::string> keys;
    for (const GenExpandIcon& e : output->expandIcons) keys.push_back(e.iconTextKey + ":" + e.text);
    EXPECT_EQ(keys, (std::vector<std::string>{"pdf:PDF", "email:EMAIL", "labels:LABELS"}));
    EXPECT_EQ(output->label, "Output");
    EXPECT_EQ(press(controls, "btnOutput"), "");
    // The PDF entry says what it does before it starts.
    test::SharedAnswer<std::string> pdfAnswer;
    test::SharedAnswer<std::string> pdfFailed;
    // The toast is expected as soon as spawn returns, so the flow must reach it before it first
    // waits. The failure handler holds its own copy of pdfFailed, which shares the answer with the
    // one the test watches.
    spawn(test::keepAnswer(output->expandIcons[0].validate(controls, host.ref()), pdfAnswer),
          [pdfFailed](const std::string& error) { pdfFailed.emplace(error); });
    EXPECT_EQ(host.toasts, std::vector<std::string>{"Generating PDF..."});
    // Its PDF is made on a worker: the flow ends, and opens the file, before the test does (its
    // answer lives here, and the file opener is the fixture's).
    ASSERT_TRUE(QTest::qWaitFor([&] { return pdfAnswer || pdfFailed; }, 30000)) << "the PDF flow did not end";
    ASSERT_EQ(pdfFailed, std::nullopt);
    EXPECT_EQ(*pdfAnswer, "");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(std::filesystem::path(opened[0]).extension(), ".pdf");

    // The command answers with a refresh of everything and leaves one filter on the screen,
    // labelled with the journal and number of the invoice.
    EXPECT_EQ(press(controls, "btnLinked"), "{CMD:REFRESH_ALL}");
    ASSERT_EQ(screen->docFilters.size(), 1u);
    EXPECT_EQ(screen->docFilters.current()->label, "Linked to VF 8");

    EXPECT_EQ(press(controls, "btnTransform"), "{CMD:GO_BACK_REFRESH}");
    ASSERT_EQ(host.pushes.size(), 1u);
    // std::get throws if the push carries another kind of arguments, so reaching the next line
    // already shows that a form was pushed.
    const auto& form = std::get<GenFormArguments>(host.pushes[0].arguments);
    EXPECT_EQ(form.tableName, GenListForms::docTransform);
    EXPECT_EQ(form.objectId, invoice.id);
    // The registration outlives the local screen pointer, so it is cleared before the next test.
    GenListForm::clearRegisteredFolderSpecific();
}

// Attaches seven paths and expects two in the list. A listed file must exist directly in the
// attachment folder and really lie there once links are resolved.
TEST_F(DocPreviewComposeTest, OnlyPlainNamedFilesOfTheAttachmentFolderAreListedAndOpened) {
    DocShape s;
    s.number = 9;
    const Doc d = storeDoc(s);
    // No attachment, no separator.
    const Lines none = shown(preview(d));
    EXPECT_EQ(std::count(none.begin(), none.end(), "--Attachments--"), 0);

    const std::filesystem::path dir = attachDir();
    std::ofstream(dir / "order.pdf") << "pdf";
    std::ofstream(dir / "setup.sh") << "echo";
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "sub" / "inner.pdf") << "pdf";
    const std::filesystem::path outside = dir.parent_path() / "outside.pdf";
    std::ofstream(outside) << "pdf";
    // The link sits in the folder under a plain name, but its target is outside, so checking the
    // name alone would let it through.
    std::filesystem::create_symlink(outside, dir / "link.pdf");
    // Order and Script are listed. Gone has no file, Climb and Absolute name the file outside,
    // Inner sits in a subfolder, and Link resolves to the outside file.
    attach(d, "order.pdf", "Order");
    attach(d, "gone.pdf", "Gone");
    attach(d, "../outside.pdf", "Climb");
    attach(d, "sub/inner.pdf", "Inner");
    attach(d, "link.pdf", "Link");
    attach(d, (dir.parent_path() / "outside.pdf").string(), "Absolute");
    attach(d, "setup.sh", "Script");

    const GenControls controls = preview(d);
    Lines texts = shown(controls);
    auto sep = std::find(texts.begin(), texts.end(), "--Attachments--");
    ASSERT_NE(sep, texts.end());
    EXPECT_EQ(Lines(sep + 1, texts.end()), (Lines{"Order", "Script"}));

    GenControlPtr order, script;
    for (const GenControlPtr& c : controls) {
        if (c->label == "Order") order = c;
        if (c->label == "Script") script = c;
    }
    ASSERT_TRUE(order && script);
    EXPECT_EQ(test::answerOf(order->validate(controls, host.ref())), "");
    // The opener gets the canonical path, so the expected one is built from the canonical folder,
    // which can differ from dir when the temporary folder is itself reached through a link.
    EXPECT_EQ(opened, std::vector<std::string>{(std::filesystem::canonical(dir) / "order.pdf").string()});
    // A file that could run is opened only when the user says so.
    host.answerPopup("Cancel");
    EXPECT_EQ(test::answerOf(script->validate(controls, host.ref())), "");
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(host.popups.size(), 1u);
    EXPECT_NE(host.popups[0].message.find("setup.sh"), std::string::npos);
    host.answerPopup("Open");
    EXPECT_EQ(test::answerOf(script->validate(controls, host.ref())), "");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(std::filesystem::path(opened[1]).filename(), "setup.sh");

    struct Case {
        std::string name;
        bool executable;
    };
    // The extension decides, whatever its case: "a.EXE" counts as executable, and a name without
    // an extension does not.
    for (const Case& c : std::vector<Case>{{"a.EXE", true}, {"run.sh", true}, {"x.desktop", true}, {"note.pdf", false},
                                           {"photo.jpg", false}, {"README", false}})
        EXPECT_EQ(UiGenDocPreview::isExecutableName(c.name), c.executable) << c.name;
}

}  // namespace ui_gen_doc_preview_compose_test
}  // namespace neska
