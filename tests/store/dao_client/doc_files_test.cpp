/*
 * Checks how documents become files and payment references: file names and folders, the structured
 * communication, the choice of layout, and the PDF itself. The fixture swaps the two output hooks
 * for recorders, so a test can read which layout text createPdf picked without making a real PDF.
 * Tests save journals and layouts first, then call DocLDAO and compare the recorded text with the
 * built-in templates. The hooks and the receipt printer are static, so whatever a test replaces
 * has to be put back. The last test restores the real hooks and reads the words back out of the
 * PDF.
 */
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "store/dao_client/doc_ldao.h"
#include "logic/layout/receipt_print.h"
#include "store/dao_client/doc_pdf_hooks.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_sqlite/journal_sdao.h"
#include "model/om_api/journal.h"
#include "base/services/file_tools.h"
#include "logic/services/settings/settings.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/pdf_readback.h"
#include "base/tools/date_time.h"

namespace neska {
namespace {

namespace fs = std::filesystem;
using test::must;

// What the document output was asked to make.
struct DocFilesRender {
    std::string layoutText;
    std::string filledText;
    // Stays empty until renderPdf is called with this record's filled text, so a layout that was
    // filled but never written can be told apart.
    std::string path;
};

class DocFilesTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        // The real hooks are kept before they are replaced; TearDown and the real-output test both
        // need them.
        savedFill = DocPdfHooks::fillLayout;
        savedRender = DocPdfHooks::renderPdf;
        // The list is static and outlives each fixture object, so records of an earlier test would
        // otherwise still be in it.
        renders.clear();
        DocPdfHooks::fillLayout = [](const Doc& doc, const std::string& text) -> Result<std::string> {
            // A layout text containing BROKEN stands for one that cannot be filled. It fails
            // before anything is recorded, so renders stays empty.
            if (text.find("BROKEN") != std::string::npos) return failure("unexpected token");
            // The filled text carries the journal id and the layout, for example
            // "filled:FAC:{...}", which lets renderPdf recognise the record it belongs to.
            renders.push_back({text, "filled:" + doc.journalId + ":" + text, ""});
            return renders.back().filledText;
        };
        DocPdfHooks::renderPdf = [](const std::string& filled, const std::string& path) -> std::string {
            if (!renders.empty() && renders.back().filledText == filled) renders.back().path = path;
            // The filled text is written as it is, not as a PDF, so tests can still check that a
            // file exists at the path.
            return FileTools::stringToFile(filled, path);
        };
    }
    void TearDown() override {
        // Without this, later tests in the same process would keep running on the recorders.
        DocPdfHooks::fillLayout = savedFill;
        DocPdfHooks::renderPdf = savedRender;
        test::FolderTest::TearDown();
    }

    static void saveDocFilesJournal(const std::string& id, const std::string& type, bool vatIncluded,
                                    const std::vector<std::string>& layouts, const std::string& booking = "") {
        // The assertion below returns from this helper only; the calling test goes on after a
        // failure.
        Journal j;
        j.journalId = id;
        j.type = type;
        j.isVatIncluded = vatIncluded;
        j.layouts = layouts;
        j.bookingJournal = booking;
        j.sysUId = "uid-dfj-" + id;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    // The layout table is made in the local-only folder the fixture opens: a cloud folder would
    // first ask the server whether it has one.
    static void saveDocFilesLayout(const std::string& code, const std::string& memo) {
        LookupCodeLDAO layouts("INVOICE_LAYOUT");
        ASSERT_EQ(layouts.createIfNotExist(code, "layout " + code), "");
        // createIfNotExist takes only a code and a name, so the stored record is read back and
        // saved a second time to give it its memo, which holds the layout text.
        LookupCode c = *must(layouts.getByCode(code));
        c.valueComment = memo;
        ASSERT_EQ(layouts.save(c), "");
    }
    // The year is fixed at 2024, and the worked sums in the tests count on it. The id matters for
    // the file name only when number is 0.
    static Doc docFilesDoc(const std::string& journalId, int64_t number, int month = 3, int64_t id = 7) {
        Doc doc;
        doc.id = id;
        doc.journalId = journalId;
        doc.number = number;
        doc.date = DateTime::local(2024, month, 15, 10, 30);
        return doc;
    }
    static fs::path companyDir() { return FileTools::getDbDir("acme"); }
    // The layout text the recording output was given by createPdf; "" when nothing was made.
    static std::string printedWith(const Doc& doc) {
        renders.clear();
        const std::string answer = DocLDAO::createPdf(doc);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(answer, "");
        // Anything but exactly one fill gives "", so tests also check that the template they
        // expect is not empty; otherwise two empty texts would match.
        return renders.size() == 1 ? renders.front().layoutText : std::string();
    }

    // A static member lets the hook lambdas reach the list without capturing the fixture.
    static inline std::vector<DocFilesRender> renders;
    std::function<Result<std::string>(const Doc&, const std::string&)> savedFill;
    std::function<std::string(const std::string&, const std::string&)> savedRender;
};

TEST_F(DocFilesTest, FileNamesUseTheNumberOrTheLocalIdInParentheses) {
    EXPECT_EQ(DocLDAO::getFileName(docFilesDoc("FAC", 123)), "FAC-123");
    // Number 0 means not numbered yet, so the local id 57 takes its place, in parentheses.
    EXPECT_EQ(DocLDAO::getFileName(docFilesDoc("FAC", 0, 3, 57)), "FAC-(57)");
}

TEST_F(DocFilesTest, PdfAndUblFilesLieInTheCompanyFoldersWhichAreMadeWhenMissing) {
    fs::remove_all(companyDir() / "PDF");
    fs::remove_all(companyDir() / "UBL");
    const Doc doc = docFilesDoc("FAC", 123);

    // Asking for the name also creates the folder, which is why the directory is checked only
    // after the call.
    const fs::path pdf = must(DocLDAO::getFileNamePdf(doc));
    EXPECT_EQ(pdf, companyDir() / "PDF" / "FAC-123.pdf");
    EXPECT_TRUE(fs::is_directory(companyDir() / "PDF"));

    const fs::path ubl = must(DocLDAO::getFileNameUbl(doc));
    EXPECT_EQ(ubl, companyDir() / "UBL" / "FAC-123.xml");
    EXPECT_TRUE(fs::is_directory(companyDir() / "UBL"));
}

// The codes cover parent steps with both kinds of slash, a drive prefix, an absolute path, control
// characters and a bare "..". The parent path has to equal the PDF or UBL folder exactly, so a
// separator left in the name would show.
TEST_F(DocFilesTest, HostileJournalCodesStayInsideTheirFolder) {
    const std::vector<std::string> codes = {"../../etc", "..\\..\\win", "C:evil", "/abs/x", "a\nb\tc", ".."};
    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        const Doc doc = docFilesDoc(code, 9);
        const std::string name = DocLDAO::getFileName(doc);
        EXPECT_TRUE(FileTools::isPlainName(name)) << name;
        for (bool pdf : {true, false}) {
            const fs::path path = must(pdf ? DocLDAO::getFileNamePdf(doc) : DocLDAO::getFileNameUbl(doc));
            EXPECT_EQ(path.parent_path(), companyDir() / (pdf ? "PDF" : "UBL"));
            EXPECT_EQ(path.filename().string(), name + (pdf ? ".pdf" : ".xml"));
        }
    }
    // The slash becomes an underscore while the dots stay.
    EXPECT_EQ(DocLDAO::getFileName(docFilesDoc("../x", 9)), ".._x-9");
}

TEST_F(DocFilesTest, StructuredCommunicationExamples) {
    saveDocFilesJournal("FAC", "CI", false, {});
    saveDocFilesJournal("VF1", "CI", false, {}, "VTE");
    // FAC sums to 70 + 65 + 67 = 202, and (2024 + 3 + 202) mod 99 = 51. The number is padded to
    // eight digits, and 5100000123 mod 97 = 83 gives the last two.
    EXPECT_EQ(DocLDAO::getStructuredCommunication(docFilesDoc("FAC", 123)), "+++510/0000/12383+++");
    // The booking journal VTE replaces the journal's own code, and its characters are weighted by
    // position: 13, then 1300000123 mod 97 = 12.
    EXPECT_EQ(DocLDAO::getStructuredCommunication(docFilesDoc("VF1", 123)), "+++130/0000/12312+++");
    // 5100000040 is a multiple of 97.
    EXPECT_EQ(DocLDAO::getStructuredCommunication(docFilesDoc("FAC", 40)), "+++510/0000/04097+++");
}

TEST_F(DocFilesTest, StructuredCommunicationDependsOnJournalNumberAndMonthOnly) {
    saveDocFilesJournal("FAC", "CI", false, {});
    Doc early = docFilesDoc("FAC", 123);
    early.date = DateTime::local(2024, 3, 1, 0, 0);
    // The two documents differ in day, time and local id (7 and 99), and none of these may change
    // the result. The year does count, since it is part of the sum.
    Doc late = docFilesDoc("FAC", 123, 3, 99);
    late.date = DateTime::local(2024, 3, 31, 23, 59);
    EXPECT_EQ(DocLDAO::getStructuredCommunication(early), DocLDAO::getStructuredCommunication(late));
    // April: (2024 + 4 + 202) mod 99 = 52; 5200000123 mod 97 = 67.
    EXPECT_EQ(DocLDAO::getStructuredCommunication(docFilesDoc("FAC", 123, 4)), "+++520/0000/12367+++");
    // More than eight digits make the last group longer.
    EXPECT_EQ(DocLDAO::getStructuredCommunication(docFilesDoc("FAC", 123456789)).size(),
              std::string("+++510/0000/12383+++").size() + 1);
}

TEST_F(DocFilesTest, Part1WeighsCharactersByPositionOnlyWhenAsked) {
    const DateTime march = DateTime::local(2024, 3, 15);
    EXPECT_EQ(DocLDAO::_getPart1("FAC", march, false), "51");
    // Weighted, VTE is 86 * 1 + 84 * 2 + 69 * 3 = 461, and (2024 + 3 + 461) mod 99 = 13.
    // Unweighted it would give 88.
    EXPECT_EQ(DocLDAO::_getPart1("VTE", march, true), "13");
    // 2025 mod 99 = 45; 2099 mod 99 = 20; 2090 mod 99 = 11; 2086 mod 99 = 7, with its leading zero.
    EXPECT_EQ(DocLDAO::_getPart1("", DateTime::local(2024, 1, 1), false), "45");
    EXPECT_EQ(DocLDAO::_getPart1("F", DateTime::local(2024, 5, 1), false), "20");
    EXPECT_EQ(DocLDAO::_getPart1("A", DateTime::local(2024, 1, 1), false), "11");
    EXPECT_EQ(DocLDAO::_getPart1("7", DateTime::local(2024, 7, 1), false), "07");
    // Characters count as UTF-16 code units: "é" is 233; "😀" is two, weighted 55357 * 1 + 56832 * 2.
    EXPECT_EQ(DocLDAO::_getPart1("\u00e9", DateTime::local(2024, 1, 1), false), "80");
    EXPECT_EQ(DocLDAO::_getPart1("\U0001F600", DateTime::local(2024, 1, 1), true), "73");
}

TEST_F(DocFilesTest, LocalOnlyFolderTakesTheSettingAlone) {
    // The journal names a layout that exists and has a text, yet neither print below may use it:
    // in a local-only folder the setting decides.
    saveDocFilesJournal("FAC", "CI", false, {"MINE"});
    saveDocFilesLayout("MINE", "{\"mine\":true}");
    const std::string first = DocPdfHooks::templateText("");
    const std::string classic = DocPdfHooks::templateText("classic_description_amount");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(classic.empty());
    // The two templates must differ, or the checks below could not tell the setting's template
    // from the fallback.
    ASSERT_NE(first, classic);

    ASSERT_EQ(Settings::save("STANDARD_LAYOUT_TEMPLATE", DynValue("classic_description_amount")), "");
    EXPECT_EQ(printedWith(docFilesDoc("FAC", 1)), classic);

    ASSERT_EQ(Settings::save("STANDARD_LAYOUT_TEMPLATE", DynValue("no_such_layout")), "");
    // An unknown template name falls back to the template returned for an empty name.
    EXPECT_EQ(printedWith(docFilesDoc("FAC", 1)), first);
    // printedWith clears the list only when it starts, so the record of the last print is still
    // here; the size is asserted before front() is used.
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_EQ(fs::path(renders.front().path), companyDir() / "PDF" / "FAC-1.pdf");
    EXPECT_TRUE(fs::exists(renders.front().path));
}

TEST_F(DocFilesTest, CloudFolderChoosesTheJournalLayout) {
    saveDocFilesLayout("MINE", "{\"mine\":true}");
    // A memo of blanks counts as no layout text, so the journal FAB has to get the built-in
    // template with the same code.
    saveDocFilesLayout("classic_description_amount", "   ");
    // The layouts are saved before this switch because their table has to be made while the folder
    // is still local-only.
    setFolderKind("logistics");
    saveDocFilesJournal("FAC", "CI", false, {"MINE", "OTHER"});
    saveDocFilesJournal("FAB", "CI", false, {"classic_description_amount"});
    // This name has no row in the layout table; it is found among the legacy names, which map it
    // to a built-in template.
    saveDocFilesJournal("FAL", "CI", false, {"invoice modern 2"});
    EXPECT_EQ(printedWith(docFilesDoc("FAC", 1)), "{\"mine\":true}");
    EXPECT_EQ(printedWith(docFilesDoc("FAB", 1)), DocPdfHooks::templateText("classic_description_amount"));
    EXPECT_EQ(printedWith(docFilesDoc("FAL", 1)), DocPdfHooks::templateByLegacyName("invoice modern 2"));
    EXPECT_FALSE(DocPdfHooks::templateByLegacyName("invoice modern 2").empty());
    EXPECT_EQ(printedWith(docFilesDoc("FAL", 1)), DocPdfHooks::templateText("classic_code_description_qty_price_amount"));
}

TEST_F(DocFilesTest, ANetworkReceiptPrinterLayoutPrintsTheReceiptAndWritesNoPdf) {
    LookupCodeLDAO layouts("INVOICE_LAYOUT");
    ASSERT_EQ(layouts.createIfNotExist("RECEIPT", "Receipt"), "");
    LookupCode c = *must(layouts.getByCode("RECEIPT"));
    // The fifth value selects the network printer and the sixth is the host that the printer
    // callback receives.
    c.valueAlphas = {"RECEIPT", "Receipt", "", "", "ESC/POS", "127.0.0.1"};
    c.valueComment = "h:HEAD\nr:ROW\nf:FOOT";
    ASSERT_EQ(layouts.save(c), "");
    setFolderKind("logistics");
    saveDocFilesJournal("TIC", "CD", true, {"RECEIPT"});
    std::vector<std::string> printed;
    DocLDAO::setNetworkReceiptPrinter([&](const Doc& doc, const std::string& host, const std::string&, int, int,
                                          int) -> std::string {
        printed.push_back(doc.journalId + "@" + host);
        return "";
    });
    renders.clear();
    EXPECT_EQ(DocLDAO::createPdf(docFilesDoc("TIC", 4)), "");
    // The real printer is put back before the checks, as TearDown does not do it and the lambda
    // refers to the local list printed.
    DocLDAO::setNetworkReceiptPrinter(ReceiptPrint::printOnNetworkPrinter);
    EXPECT_EQ(printed, std::vector<std::string>{"TIC@127.0.0.1"});
    EXPECT_TRUE(renders.empty());
    EXPECT_FALSE(fs::exists(must(DocLDAO::getFileNamePdf(docFilesDoc("TIC", 4)))));
}

TEST_F(DocFilesTest, CloudFolderWithoutUsableLayoutFallsBackByJournalKind) {
    setFolderKind("logistics");
    const std::string receipt = DocPdfHooks::templateText("receipt");
    const std::string first = DocPdfHooks::templateText("");
    ASSERT_FALSE(receipt.empty());
    ASSERT_NE(receipt, first);
    // POS and BL have the same type and the same missing layout, so only the VAT-included flag can
    // account for the receipt template in one and the default in the other. NOL shows that an
    // empty layout list follows the same rule, with its own log message.
    saveDocFilesJournal("POS", "CD", true, {"GONE"});
    saveDocFilesJournal("BL", "CD", false, {"GONE"});
    saveDocFilesJournal("NOL", "CD", true, {});

    EXPECT_EQ(printedWith(docFilesDoc("POS", 1)), receipt);
    EXPECT_NE(logText().find("The layout 'GONE' has no JSON template defined"), std::string::npos);
    EXPECT_EQ(printedWith(docFilesDoc("BL", 1)), first);
    EXPECT_EQ(printedWith(docFilesDoc("NOL", 1)), receipt);
    EXPECT_NE(logText().find("No layout defined in the journal NOL"), std::string::npos);
}

TEST_F(DocFilesTest, LayoutThatCannotBeFilledWritesNoFile) {
    fs::remove_all(companyDir() / "PDF");
    const std::string answer = DocLDAO::createPdfWithTemplateFile(docFilesDoc("FAC", 5), "{BROKEN", "mine");
    EXPECT_EQ(answer, "Error in the PDF template 'mine':\nunexpected token");
    EXPECT_TRUE(renders.empty());
    // The recorder adds nothing on a failed fill, so the missing file is what proves that
    // renderPdf was not reached.
    EXPECT_FALSE(fs::exists(companyDir() / "PDF" / "FAC-5.pdf"));
}

TEST_F(DocFilesTest, RealOutputWritesThePdf) {
    DocPdfHooks::fillLayout = savedFill;
    DocPdfHooks::renderPdf = savedRender;
    if (!QCoreApplication::instance()) {  // fonts need the GUI application (offscreen platform)
        // Qt keeps references to argc and argv for as long as the application object lives, so
        // they are static. The object is never deleted and serves the rest of the process.
        static int argc = 1;
        static char name[] = "test_dao_client";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
    fs::remove_all(companyDir() / "PDF");
    const std::string answer = DocLDAO::createPdfWithTemplateFile(
        docFilesDoc("FAC", 5),
        R"([{"type":"text","text":"Printed for FAC","textStyle":{"size":10,"color":"000000"}}])", "mine");
    EXPECT_EQ(answer, "");
    const fs::path pdf = companyDir() / "PDF" / "FAC-5.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    // The "-" makes pdftotext write to standard output. Finding the words there shows that the PDF
    // holds real text, not merely that a file was written.
    const std::string words = test::commandOutput("pdftotext '" + pdf.string() + "' -");
    EXPECT_NE(words.find("Printed for FAC"), std::string::npos) << words;
}

}  // namespace
}  // namespace neska
