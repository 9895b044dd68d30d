#include "screens/ui_gen/doc/ui_gen_doc_preview.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/invoice/ubl/zavivi_tools.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/doc/ui_gen_doc_card.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_extend/doc_x_dao.h"

namespace neska {

namespace {

constexpr ArgbColor kButtonsBlue = 0xFF1967D2;
constexpr ArgbColor kButtonsWhite = 0xFFFFFFFF;
constexpr ArgbColor kButtonsLightBlue = 0xFFE8F0FE;
constexpr ArgbColor kButtonsBorderBlue = 0xFFC4D6F6;

UiGenDocPreview::PeppolSend& buttonsPeppolSend() {
    thread_local UiGenDocPreview::PeppolSend send;
    return send;
}

// A step that throws answers its text, so that the action stops there like on any failure.
std::string buttonsStep(const std::function<std::string()>& step) {
    try {
        return step();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

bool buttonsIsTrue(const std::string& key) {
    try {
        const DynValue v = Settings::get(key);
        if (v.isBool()) return v.asBool();
        if (v.isInt()) return v.asInt() != 0;
        if (v.isString()) {
            const std::string t = StringTools::toLower(StringTools::trim(v.asString()));
            return t == "true" || t == "1";
        }
    } catch (const std::exception& e) {
        LogService::error("UiGenDocPreview: the setting " + key + " cannot be read: " + e.what());
    }
    return false;
}

Task<std::string> buttonsRefreshDocStatus(Doc doc, PageRef context) {
    const std::string answer = co_await context.background<std::string>([doc]() mutable {
        if (std::string e = buttonsStep([&] { return ActionLDAO::updatePeppolStatus(doc); }); !e.empty()) return e;
        return buttonsStep([] { return DbfTools::writeAllInDbf(); });
    });
    co_return answer.empty() ? std::string("{CMD:REFRESH}") : answer;
}

Task<std::string> buttonsRefreshCustomerStatus(ThirdParty thirdParty, GenControls controls, PageRef context) {
    auto updated = std::make_shared<ThirdParty>(std::move(thirdParty));
    const std::string answer = co_await context.background<std::string>([updated] {
        if (std::string e = buttonsStep([&] { return ThirdPartyLDAO::updatePeppolStatus(*updated); }); !e.empty())
            return e;
        return buttonsStep([] { return DbfTools::writeAllInDbf(); });
    });
    if (!answer.empty()) co_return answer;
    const ThirdPartyLDAO::PeppolStatusView status = ThirdPartyLDAO::getPeppolStatus(*updated);
    if (GenControlPtr c = Field::getControl(controls, "customerPeppolStatus")) {
        c->label = TS::lArgs("871^Customer Peppol status: {0}", {status.label});
        c->buttonStyle = Field::buttonStyleSmall(UiGenDocCard::statusColor(status.colour));
    }
    co_return std::string("{CMD:REFRESH}");
}

// The attachments of the bridge are read first, on the same worker as the sending, so that the
// sending sees them; the DBF write-back comes only after a sending that succeeded.
Task<std::string> buttonsSendToPeppol(Doc doc, PageRef context) {
    UiGenDocPreview::PeppolSend send = buttonsPeppolSend();
    const std::string answer = co_await context.background<std::string>([doc, send]() mutable {
        DbfTools::readDocAttachmentsToSend(&doc);
        if (std::string e = buttonsStep([&] { return send ? send(doc) : Peppol::send(doc); }); !e.empty()) return e;
        return buttonsStep([] { return DbfTools::writeAllInDbf(); });
    });
    co_return answer.empty() ? std::string("{CMD:REFRESH}") : answer;
}

Task<std::string> buttonsPdf(Doc doc, PageRef context) {
    context.toast(TS::l("3751^Generating PDF..."));
    co_return co_await UiGenDocPreview::createPdf(std::move(doc), std::move(context));
}

Task<std::string> buttonsTransform(Doc doc, PageRef context) {
    if (JournalLDAO::isTypeOrder(doc.journalType))
        co_await UiGenDoc::openForm(context, GenListForms::docDeliver, TS::l("883^Deliver"), doc.id);
    else
        co_await UiGenDoc::openForm(context, GenListForms::docTransform, TS::l("884^Transform"), doc.id);
    co_return std::string("{CMD:GO_BACK_REFRESH}");
}

Task<std::string> buttonsReady(std::string text) { co_return text; }

std::shared_ptr<const ButtonStyles> buttonsOutputStyle(bool inSelection) {
    auto s = std::make_shared<ButtonStyles>();
    s->borderThickness = 0.7;
    s->textStyle = TextStyle{.fontSize = 16, .fontWeight = 300};
    s->padding = EdgeInsets::symmetric(24, 8);
    s->backColorOver = {kButtonsBlue, kButtonsBlue};
    s->backColorPressed = {kButtonsBlue, kButtonsBlue};
    s->foreColor = kButtonsBlue;
    s->foreColorOver = kButtonsWhite;
    s->foreColorPressed = kButtonsWhite;
    if (inSelection) {
        s->backColor = {kButtonsLightBlue, kButtonsLightBlue};
        s->borderColor = {kButtonsBorderBlue, kButtonsBorderBlue};
        s->borderColorOver = {kButtonsWhite, kButtonsWhite};
        s->borderColorPressed = {kButtonsBorderBlue, kButtonsBorderBlue};
    } else {
        s->backColor = {kButtonsWhite, kButtonsWhite};
        s->borderColor = {kButtonsBlue, kButtonsBlue};
        s->borderColorOver = {kButtonsBlue, kButtonsBlue};
        s->borderColorPressed = {kButtonsBlue, kButtonsBlue};
    }
    return s;
}

std::optional<GenIcon> buttonsIcon(bool wide, const char* name) {
    if (!wide) return std::nullopt;
    return GenIcon{name, kButtonsBlue};
}

}  // namespace

void UiGenDocPreview::setPeppolSend(PeppolSend send) { buttonsPeppolSend() = std::move(send); }

void UiGenDocPreview::addPeppolButtons(GenControls& controls, const Doc& doc) {
    if (doc.journalType == "SI" || doc.journalType == "SC" || doc.journalType == "SP")
        addPeppolButtonsReceive(controls, doc);
    else
        addPeppolButtonsSend(controls, doc);
}

void UiGenDocPreview::addPeppolButtonsSend(GenControls& controls, const Doc& doc) {
    if (!DocXDAO::isToSendToPeppolWithoutDate(doc)) return;
    Result<DocLDAO::PeppolStatusView> read = DocLDAO::getPeppolStatus(doc);
    if (!read.ok()) {
        LogService::error("UiGenDocPreview: the Peppol status of " + UiGenDoc::logIds(doc) +
                          " could not be read: " + read.error());
        controls.push_back(Field::explanations(read.error()));
        return;
    }
    const DocLDAO::PeppolStatusView& status = read.value();
    Field::beginRow(controls);
    if (!status.technicalText.empty()) {
        GenControlPtr button = GenControl::buttonFunction(
            TS::lArgs("299^Peppol status: {0}", {status.technicalText}),
            [d = doc](GenControls, PageRef context) { return buttonsRefreshDocStatus(d, std::move(context)); },
            {.fieldName = "peppolStatus", .showLoadingForValidate = true});
        button->buttonStyle = Field::buttonStyleSmall(UiGenDocCard::statusColor(status.technicalColour));
        controls.push_back(std::move(button));
        if (!status.rejectionReason.empty()) {
            GenControlPtr reason = Field::explanations(status.rejectionReason);
            reason->textStyle = TextStyle{.color = 0xFFF44336, .fontSize = 10};
            controls.push_back(std::move(reason));
        }
    }
    if (!status.businessText.empty()) {
        controls.push_back(Field::textControl(
            TS::lArgs("3023^Business status: {0}", {status.businessText}),
            {.fieldName = "peppolBusinessStatus",
             .textStyle = TextStyle{.color = UiGenDocCard::statusColor(status.businessColour)}}));
    }
    Field::finishRow(controls);

    std::shared_ptr<const ThirdParty> third = doc.thirdParty();
    if (!third || third->vatCountryCode.empty() || third->vatNumber.empty()) return;
    const ThirdPartyLDAO::PeppolStatusView customer = ThirdPartyLDAO::getPeppolStatus(*third);
    GenControlPtr button = GenControl::buttonFunction(
        TS::lArgs("871^Customer Peppol status: {0}", {customer.label}),
        [t = *third](GenControls controls, PageRef context) {
            return buttonsRefreshCustomerStatus(t, std::move(controls), std::move(context));
        },
        {.fieldName = "customerPeppolStatus", .showLoadingForValidate = true});
    button->buttonStyle = Field::buttonStyleSmall(UiGenDocCard::statusColor(customer.colour));
    controls.push_back(std::move(button));
}

void UiGenDocPreview::addPeppolButtonsReceive(GenControls& controls, const Doc& doc) {
    std::shared_ptr<const Journal> journal = doc.journal();
    if (!buttonsIsTrue(SettingsCompany::keyPeppolReceiver(journal ? journal->bookingCompany : std::string()))) return;
    const auto [text, colourName] = DocLDAO::getReceivePeppolStatus(doc);
    const ArgbColor colour = UiGenDocCard::statusColor(colourName);
    if (!text.empty()) {
        GenControlPtr tag = GenControl::tag(" " + TS::lArgs("299^Peppol status: {0}", {text}) + " ",
                                            TextStyle{.color = kButtonsWhite, .backgroundColor = colour},
                                            {.isSmall = true});
        tag->fieldName = "peppolReceiveStatus";
        tag->backColor = colour;
        controls.push_back(std::move(tag));
    }
    if (doc.reminderNote && !doc.reminderNote->empty()) {
        GenControlPtr note = Field::explanations(*doc.reminderNote);
        note->textStyle = TextStyle{.color = colour, .fontSize = 10};
        controls.push_back(std::move(note));
    }
}

void UiGenDocPreview::addButtonOutput(GenControls& controls, const Doc& doc, bool wide,
                                      std::optional<DocSelectAction> selectAction) {
    Field::beginRow(controls);
    GenControlPtr output = GenControl::buttonFunction(
        "Output", [](GenControls, PageRef) { return buttonsReady(""); },
        {.fieldName = "btnOutput", .icon = buttonsIcon(wide, "picture_as_pdf")});
    output->expand = true;
    output->expandIcons.emplace_back(
        GenIcon{"picture_as_pdf", kButtonsBlue}, "pdf", "PDF",
        [d = doc](GenControls, PageRef context) { return buttonsPdf(d, std::move(context)); });
    output->expandIcons.emplace_back(
        GenIcon{"email", kButtonsBlue}, "email", "EMAIL",
        [d = doc](GenControls, PageRef context) { return UiGenDocPreview::sendInvoiceByEmail(d, std::move(context)); });
    output->expandIcons.emplace_back(GenIcon{"label", kButtonsBlue}, "labels", "LABELS",
                                     [d = doc](GenControls, PageRef) { return UiGenDocPreview::createLabels(d); });
    for (GenExpandIcon& e : output->expandIcons) e.uniqueId = "btnOutput_" + e.iconTextKey;
    output->buttonStyle = buttonsOutputStyle(selectAction.has_value());
    controls.push_back(std::move(output));

    if (DocXDAO::canSendToPeppol(doc)) {
        controls.push_back(GenControl::buttonFunction(
            TS::l("887^Send to Peppol"),
            [d = doc](GenControls, PageRef context) { return buttonsSendToPeppol(d, std::move(context)); },
            {.fieldName = "btnSendPeppol", .icon = buttonsIcon(wide, "send"), .showLoadingForValidate = true}));
    } else {
        controls.push_back(Field::textControl(""));
    }
    Field::finishRow(controls, {.label = "btnOutput"});
}

void UiGenDocPreview::addButtonFlow(GenControls& controls, const Doc& doc, bool wide,
                                    std::optional<DocSelectAction> selectAction, const std::string& transformText,
                                    bool hasLinked) {
    Field::beginRow(controls);
    const bool mayTransform =
        !selectAction || *selectAction == DocSelectAction::deliver || *selectAction == DocSelectAction::invoice;
    if (mayTransform && !transformText.empty()) {
        controls.push_back(GenControl::buttonFunction(
            transformText, [d = doc](GenControls, PageRef context) { return buttonsTransform(d, std::move(context)); },
            {.fieldName = "btnTransform", .icon = buttonsIcon(wide, "arrow_forward"), .widthPercentage = 50}));
    }
    if (!selectAction && hasLinked) {
        controls.push_back(GenControl::buttonFunction(
            TS::l("885^Linked"),
            [d = doc](GenControls, PageRef) {
                auto screen = std::dynamic_pointer_cast<UiGenDoc>(GenListForm::getRegistered(GenListForms::doc));
                if (!screen) return buttonsReady("The document screen is not registered");
                screen->docFilters.addLinkedDoc(TS::lArgs("886^Linked to {0}", {DocLDAO::getJnlNumber(d)}), d.id);
                return buttonsReady("{CMD:REFRESH_ALL}");
            },
            {.fieldName = "btnLinked", .icon = buttonsIcon(wide, "link"), .widthPercentage = 50}));
    }
    Field::finishRow(controls, {.label = "btnFlow", .resizeWidthPc = false});
}

}  // namespace neska
