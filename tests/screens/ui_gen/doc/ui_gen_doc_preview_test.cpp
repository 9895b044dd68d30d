/*
 * Checks the record buttons of the document preview: select, edit, delete, PDF, XML and the DBF
 * re-import. Tests store a document, let the preview add buttons to a control list, compare the
 * names in order and press buttons through their validate handler. Files are created as stubs
 * because a button appears when its file exists, and the opener just notes the path. The folder
 * kind decides which set is offered: a DBF folder has the re-import button in place of the others.
 */
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/translation_service.h"
#include "doc_screen_fixture.h"
#include "model/om_api/doc_extension.h"
#include "screens/ui_gen/field/field.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_doc_preview_test {

using doc_screen_fixture::DocShape;
using test::answerOf;

// The opener and the import are hooks outside this object, and functions installed by the tests
// refer to their local variables. TearDown therefore removes both.
class DocPreviewButtonsTest : public doc_screen_fixture::DocScreenTest {
protected:
    void SetUp() override {
        DocScreenTest::SetUp();
        UiGenDocPreview::setFileOpener([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
    }
    void TearDown() override {
        UiGenDocPreview::setFileOpener(nullptr);
        UiGenDocPreview::setDbfImport(nullptr);
        DocScreenTest::TearDown();
    }
    // One character is enough, since the buttons test for the file and the opener is replaced. The
    // folder is made first because an output stream does not create it.
    static void touch(const std::string& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "x";
    }
    // Rows and their start and end marks are layout, so they are left out; the remaining names
    // keep their order, which the tests compare.
    static std::vector<std::string> namesOf(const GenControls& controls) {
        std::vector<std::string> out;
        for (const GenControlPtr& c : controls)
            if (c->controlType != GenControlType::row && c->controlType != GenControlType::startRow &&
                c->controlType != GenControlType::endRow)
                out.push_back(c->fieldName);
        return out;
    }
    std::string press(const GenControls& controls, const std::string& name) {
        GenControlPtr c = Field::getControl(controls, name);
        EXPECT_TRUE(c && c->validate) << name;
        return c && c->validate ? answerOf(c->validate(controls, host.ref())) : std::string("<none>");
    }

    std::vector<std::string> opened;
    test::RecordingPageHost host;
};

// Builds the list again after each change, because the buttons are decided when they are added.
TEST_F(DocPreviewButtonsTest, TheRecordButtonsFollowTheRightsAndTheFilesThatExist) {
    DocShape s;
    s.number = 31;
    const Doc invoice = storeDoc(s);
    GenControls controls;
    UiGenDocPreview::addButtonSelectEditDelete(controls, invoice, true, true);
    EXPECT_EQ(namesOf(controls), (std::vector<std::string>{"btnSelect", "btnEdit", "btnDelete"}));
    controls.clear();
    UiGenDocPreview::addButtonSelectEditDelete(controls, invoice, false, false);
    EXPECT_EQ(namesOf(controls), (std::vector<std::string>{"btnEdit", "btnDelete"}));

    // Once its PDF is in the PDF folder the button is there and opens that file.
    const std::string pdf = DocExtension::pdfFileName(invoice);
    ASSERT_FALSE(pdf.empty());
    // Taking the parent of a path that ends in a separator just drops the separator: x/pdf/
    // becomes x/pdf, the same as the parent of x/pdf/a.pdf.
    EXPECT_EQ(std::filesystem::path(pdf).parent_path(), std::filesystem::path(Dir::pdf()).parent_path());
    touch(pdf);
    controls.clear();
    UiGenDocPreview::addButtonSelectEditDelete(controls, invoice, false, false);
    EXPECT_EQ(namesOf(controls), (std::vector<std::string>{"btnEdit", "btnDelete", "btnPdf"}));
    EXPECT_EQ(press(controls, "btnPdf"), "");
    EXPECT_EQ(opened, std::vector<std::string>{pdf});
    // Gone before the press: nothing is opened.
    std::filesystem::remove(pdf);
    // The button is still the one added while the file existed, so the handler has to look for the
    // file again when pressed.
    EXPECT_EQ(press(controls, "btnPdf"), "");
    EXPECT_EQ(opened.size(), 1u);

    // A closed invoice is neither modified nor deleted.
    DocShape closed;
    closed.number = 32;
    closed.isClosed = 1;
    controls.clear();
    UiGenDocPreview::addButtonSelectEditDelete(controls, storeDoc(closed), false, true);
    EXPECT_TRUE(namesOf(controls).empty());
}

TEST_F(DocPreviewButtonsTest, AReceivedDocumentOpensItsUblAfterTheToast) {
    DocShape s;
    s.journalId = "ACH";
    s.journalType = "SI";
    s.number = 4;
    const Doc received = storeDoc(s);
    const std::string xml = DocExtension::xmlFileName(received);
    // The file name is built from the document's sysUId, so the stub must be written under exactly
    // this name for the button to appear.
    ASSERT_EQ(std::filesystem::path(xml).filename().string(), "in-" + received.sysUId + ".xml");
    touch(xml);
    GenControls controls;
    UiGenDocPreview::addButtonSelectEditDelete(controls, received, false, true);
    GenControlPtr button = Field::getControl(controls, "btnXml");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isSmall);
    EXPECT_EQ(press(controls, "btnXml"), "");
    EXPECT_EQ(host.toasts, std::vector<std::string>{"Opening XML ..."});
    EXPECT_EQ(opened, std::vector<std::string>{xml});
}

// Goes from a local folder, where the import adds nothing, to a DBF folder, where it is the one
// button left.
TEST_F(DocPreviewButtonsTest, ADbfFolderHasOnlyTheReimportButton) {
    DocShape s;
    s.number = 77;
    const Doc invoice = storeDoc(s);
    // The PDF exists, so the absence of its button further down comes from the folder kind and not
    // from the file.
    touch(DocExtension::pdfFileName(invoice));
    GenControls controls;
    UiGenDocPreview::addDbfImportButton(controls, invoice);
    EXPECT_TRUE(controls.empty());

    setFolderKind("peppol");
    UiGenDocPreview::addButtonSelectEditDelete(controls, invoice, true, true);
    UiGenDocPreview::addDbfImportButton(controls, invoice);
    // ASSERT is needed here, as the next lines read the first control by index.
    ASSERT_EQ(namesOf(controls), std::vector<std::string>{"btnDbfImport"});
    EXPECT_EQ(controls[0]->label, "Re-import from Zuzuridur");
    EXPECT_EQ(controls[0]->icon->name, "download");
    // Without the bridge's import, a clear text.
    UiGenDocPreview::setDbfImport(nullptr);
    EXPECT_EQ(press(controls, "btnDbfImport"), TS::l(UiGenDocPreview::kDbfImportNotAvailable));

    std::vector<std::pair<std::string, std::int64_t>> asked;
    std::string answer;
    // Notes the journal and number it is asked for and returns the variable captured by reference,
    // so one hook serves both the successful and the refused press.
    UiGenDocPreview::setDbfImport([&](const std::string& journal, std::int64_t number) {
        asked.emplace_back(journal, number);
        return answer;
    });
    // An empty answer from the import means success and turns into the command that reloads the
    // page; the error text below is passed on unchanged.
    EXPECT_EQ(press(controls, "btnDbfImport"), "{CMD:REFRESH}");
    answer = "DBF: the document is not in the files";
    EXPECT_EQ(press(controls, "btnDbfImport"), answer);
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::int64_t>>{{"VF", 77}, {"VF", 77}}));
    // The folder kind goes back to the local one that the test started with.
    setFolderKind("local-only");
}

}  // namespace ui_gen_doc_preview_test
}  // namespace neska
