/*
 * Checks the Peppol part of the document preview: which status tags and buttons are shown, and in
 * which order a sending works with the DBF bridge. The bridge's program is replaced by a local
 * server that notes whether each run reads or writes. Tests build the preview's controls, press
 * one by its name and compare the answer with the noted runs. An empty result from the sending
 * becomes a refresh command and allows the write-back; a refusal is returned as it is and ends the
 * work.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "doc_preview_fixture.h"
#include "logic/services/settings/settings_company.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/field/field.h"
#include "stand_ins/dbf_server/dbf_server.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/dbf_fixture.h"

namespace neska {
namespace ui_gen_doc_preview_peppol_test {

using doc_preview_fixture::DocPreviewTest;
using doc_screen_fixture::DocShape;
using Lines = std::vector<std::string>;

// The package's DBF program as the stand-in runs it, with each run noted: a query run reads,
// a write-back run applies the DATA folder's files.
class NotingDbfServer : public LocalDbfServer {
public:
    // The run is noted before it is carried out, so it is counted even if it fails. The lock
    // covers just the note and is released before the real run, so taken() is not held up
    // meanwhile. A first argument ending in .sql is a query and noted as read, anything else as
    // write.
    void run(const std::string& first, const std::string& second,
             std::chrono::steady_clock::time_point deadline) override {
        {
            std::lock_guard<std::mutex> guard(lock);
            runs.push_back(first.ends_with(".sql") ? "read" : "write");
        }
        LocalDbfServer::run(first, second, deadline);
    }
    // Returns a copy made under the lock, so the caller can compare it while further runs are
    // added.
    std::vector<std::string> taken() {
        std::lock_guard<std::mutex> guard(lock);
        return runs;
    }
    std::mutex lock;
    std::vector<std::string> runs;
};

class DocPreviewPeppolTest : public DocPreviewTest {
protected:
    // The country code and VAT number are saved on the customer before the invoice is stored; the
    // sending controls depend on them, as the invoice of another customer shows in the first test.
    Doc invoiceToSend() {
        ThirdParty t = thirdParty("C9", "Client C9");
        t.vatCountryCode = "BE";
        t.vatNumber = "0477123456";
        EXPECT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
        DocShape s;
        s.thirdPartyId = "C9";
        s.thirdPartyName = "Client C9";
        s.number = 12;
        return storeDoc(s);
    }
};

// An invoice that can be sent shows two statuses and the send button, and one whose customer has
// no VAT number shows none of the three.
TEST_F(DocPreviewPeppolTest, ADocumentToSendShowsItsStatusAndItsCustomersStatus) {
    const GenControls controls = UiGenDocPreview::genPreviewGetControls(false, invoiceToSend().id);
    GenControlPtr status = Field::getControl(controls, "peppolStatus");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->label, "Peppol status: not sent");
    EXPECT_TRUE(status->showLoadingForValidate);
    GenControlPtr customer = Field::getControl(controls, "customerPeppolStatus");
    ASSERT_TRUE(customer);
    // Just the beginning is compared, because the text after it depends on what is known about the
    // customer.
    EXPECT_EQ(customer->label.rfind("Customer Peppol status: ", 0), 0u) << customer->label;
    ASSERT_TRUE(customer->buttonStyle);
    EXPECT_TRUE(Field::getControl(controls, "btnSendPeppol"));

    // A customer without VAT number: neither the status nor the send button.
    DocShape plain;
    plain.number = 13;
    const GenControls none = UiGenDocPreview::genPreviewGetControls(false, storeDoc(plain).id);
    for (const char* name : {"peppolStatus", "customerPeppolStatus", "btnSendPeppol"})
        EXPECT_FALSE(Field::getControl(none, name)) << name;
}

// The same received document is previewed twice, before and after the company is set up as a
// receiver, so the setting alone explains the difference.
TEST_F(DocPreviewPeppolTest, AReceivedDocumentShowsItsStatusOnlyWhenTheCompanyReceives) {
    DocShape s;
    s.journalId = "ACH";
    s.journalType = "SI";
    s.number = 3;
    s.reminderLevel = 1;
    Doc received = storeDoc(s);
    // The note is added to the stored document and saved again, because the preview loads the
    // document by its id.
    received.reminderNote = "asked twice";
    ASSERT_EQ(DocLDAO::justSaveSync(received), "");
    EXPECT_FALSE(Field::getControl(UiGenDocPreview::genPreviewGetControls(false, received.id), "peppolReceiveStatus"));

    setSetting(SettingsCompany::keyPeppolReceiver(), DynValue(true), true);
    const GenControls controls = UiGenDocPreview::genPreviewGetControls(false, received.id);
    GenControlPtr tag = Field::getControl(controls, "peppolReceiveStatus");
    // The expected tag comes from the same status function. An empty text means that there is no
    // tag; otherwise the label is the text with a blank on each side.
    const auto [text, colour] = DocLDAO::getReceivePeppolStatus(received);
    if (text.empty()) {
        EXPECT_FALSE(tag);
    } else {
        ASSERT_TRUE(tag);
        EXPECT_TRUE(tag->isTag);
        EXPECT_EQ(tag->label, " Peppol status: " + text + " ");
        // Opaque white, for text on a coloured tag.
        EXPECT_EQ(tag->textStyle->color, 0xFFFFFFFFu);
    }
    // The reminder note must appear among the shown texts whether there is a status tag or not.
    const Lines texts = shown(controls);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "asked twice"), texts.end());
    // Never the sending part.
    EXPECT_FALSE(Field::getControl(controls, "peppolStatus"));
}

// Presses the same button three times: with the built-in sending, with a replacement that refuses,
// and with one that succeeds. The noted runs then show how far each of the last two got.
TEST_F(DocPreviewPeppolTest, ASendingStopsAtItsFailureAndOnlyThenWritesBack) {
    const Doc invoice = invoiceToSend();
    const GenControls controls = UiGenDocPreview::genPreviewGetControls(false, invoice.id);
    ASSERT_TRUE(Field::getControl(controls, "btnSendPeppol"));

    // The folder's own sending: without an access point account it never answers success.
    const std::string own = press(controls, "btnSendPeppol");
    EXPECT_FALSE(own.empty());
    EXPECT_NE(own, "{CMD:REFRESH}");

    // In a DBF-bridged folder the bridge reads the attachments, then the sending runs, then the
    // write-back; a refused sending stops before the write-back.
    test::DbfTestPackage pkg;
    setFolderKind("peppol");
    SessionService::setDbfPackage("Zuzuridur");
    // Resets the bridge's state after the folder and package are set and before the noting server
    // is installed, so nothing from earlier use counts here.
    DbfTools::resetState();
    auto server = std::make_shared<NotingDbfServer>();
    DbfServer::install(server);
    std::vector<std::string> sent;
    std::string answer = "The access point refused the invoice";
    // Each sending notes how many bridge runs came before it, which fixes its place in the order.
    // The answer is captured by reference, so changing the variable below changes the next press.
    UiGenDocPreview::setPeppolSend([&](Doc& d) {
        sent.push_back(d.journalId + " " + std::to_string(d.number) + " after " + std::to_string(server->taken().size()));
        return answer;
    });
    EXPECT_EQ(press(controls, "btnSendPeppol"), answer);
    // The attachments were read, then the refusal ended the work, so no write run follows.
    EXPECT_EQ(server->taken(), Lines{"read"});
    answer = "";
    EXPECT_EQ(press(controls, "btnSendPeppol"), "{CMD:REFRESH}");
    // The successful press adds a read and a write to the one read of the refused press.
    EXPECT_EQ(server->taken(), (Lines{"read", "read", "write"}));
    // The second sending saw two runs, both reads, so its write came after it.
    EXPECT_EQ(sent, (Lines{"VF 12 after 1", "VF 12 after 2"}));

    // The server, package and folder kind are set outside the fixture object, so the test puts
    // them back itself.
    DbfServer::install(nullptr);
    DbfTools::resetState();
    SessionService::setDbfPackage("");
    setFolderKind("local-only");
}

// Covers the two status controls in a bridged folder, where a check that succeeded could lead to a
// write-back.
TEST_F(DocPreviewPeppolTest, ARefusedStatusCheckIsShownAndNotWrittenBack) {
    const Doc invoice = invoiceToSend();
    test::DbfTestPackage pkg;
    setFolderKind("peppol");
    SessionService::setDbfPackage("Zuzuridur");
    DbfTools::resetState();
    auto server = std::make_shared<NotingDbfServer>();
    DbfServer::install(server);
    const GenControls controls = UiGenDocPreview::genPreviewGetControls(false, invoice.id);
    for (const char* name : {"peppolStatus", "customerPeppolStatus"}) {
        SCOPED_TRACE(name);
        const size_t before = server->taken().size();
        const std::string answer = press(controls, name);
        const std::vector<std::string> runs(server->taken().begin() + static_cast<long>(before), server->taken().end());
        // A document never sent has nothing to ask, and no access point is configured: both checks
        // are refused, shown as the answer, and nothing is written back.
        EXPECT_FALSE(answer.empty());
        // A command would make the page act instead of showing the text, so a refusal must not
        // contain one.
        EXPECT_EQ(answer.find("{CMD:"), std::string::npos) << answer;
        EXPECT_TRUE(runs.empty()) << answer;
    }
    DbfServer::install(nullptr);
    DbfTools::resetState();
    SessionService::setDbfPackage("");
    setFolderKind("local-only");
}

}  // namespace ui_gen_doc_preview_peppol_test
}  // namespace neska
