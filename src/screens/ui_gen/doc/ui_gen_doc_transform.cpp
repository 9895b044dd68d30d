/*
 * Builds the form that turns a stored document into one of a following journal, and carries out
 * its Create button. genFormGetControls reads the document and its journal, then offers target
 * journal, dates and reference, or an explanation when the document is being edited. Each build
 * makes an Opening that ties the button to the document id and blocks a double press. create reads
 * the source again, asks before repeating an earlier transformation, and does the work in the
 * background. The helper texts double as checks: sourceRefusal and carriedOverTo are run before
 * the work and again inside it, and their answers are compared.
 */
#include "screens/ui_gen/doc/ui_gen_doc_transform.h"

#include <optional>
#include <string>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/services/maps.h"
#include "screens/simple_form_generator/gen_style.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {

namespace {

constexpr ArgbColor kTransformRed = 0xFFFF0000;
// The header link of an invoice that was made by a transformation: not a carry-over of its own.
constexpr const char* kTransformInvoiceMark = "********";

std::string transformNotFound(std::int64_t id) { return "Doc id " + std::to_string(id) + " not found"; }

// The type's label, "81^document" when the type has none.
std::string transformTypeLabel(const std::string& journalType) {
    for (const auto& [code, label] : Maps::journalTypes())
        if (code == journalType && !label.empty()) return label;
    return TS::l("81^document");
}

// The journal's first name between brackets; a journal that is gone shows why, with its id.
std::string transformJournalLine(const Doc& doc, const std::optional<Journal>& journal) {
    if (!journal) return "(" + TS::lArgs("1395^Journal '{0}' not found", {DynValue(doc.journalId)}) + ")";
    // An empty first name counts as no name, so the line falls back to the journal's plain name.
    const std::string name =
        !journal->names.empty() && !journal->names.front().empty() ? journal->names.front() : journal->name;
    return "(" + name + ")";
}

// Wraps a ready text as a task, for handlers that have nothing to wait for. The text is taken by
// value and so lives in the coroutine itself.
Task<std::string> transformAnswer(std::string text) { co_return text; }

}  // namespace

UiGenDocTransform::UiGenDocTransform() : GenListForm(GenListForms::docTransform) {
    listSearch = true;
    listPreview = false;
    listAdd = true;
    listForm = true;
    listMaxWidth = 1000;
    formMaxWidth = 1000;
    formDelete = false;
    formSave = false;
}

// A number of 0 means not numbered yet: journal "A" with id 57 gives "A # 57", while number 12
// gives "A 12".
std::string UiGenDocTransform::heading(const Doc& doc) {
    return doc.journalId + " " + (doc.number == 0 ? "# " + std::to_string(doc.id) : std::to_string(doc.number));
}

std::string UiGenDocTransform::carriedOverTo(const Doc& source) {
    // An empty answer means free to transform without a question, so the mark has to be sorted out
    // before the link is read as a journal.
    if (source.journalId2.empty() || source.journalId2 == kTransformInvoiceMark) return "";
    const std::int64_t number2 = source.number2.value_or(0);
    if (number2 != 0) return source.journalId2 + " " + std::to_string(number2);
    // A DBF-bridged folder links by the new document's docId.
    Result<std::optional<Doc>> target = DocLDAO::getByDocIdSync(source.journalId2);
    // When the linked document cannot be read or found, the raw link is returned. The answer is
    // then still not empty, and the user is still asked before a second transformation.
    if (target.ok() && target.value()) return heading(*target.value());
    return source.journalId2;
}

// Shared by the check before the question and the check inside the transformation, so that both
// refuse on the same grounds. A deleted document is reported as not found.
std::string UiGenDocTransform::sourceRefusal(const Doc& now) {
    if (now.deleted) return TS::lArgs("1418^Document {0} not found", {DynValue(std::to_string(now.id))});
    if (now.isEditing) return TS::l("83^The document is being edited and so cannot be transformed.\nPlease save it first.");
    return "";
}

Task<std::string> UiGenDocTransform::genFormGetTitle(GenRequest r) {
    Result<std::optional<Doc>> found = DocLDAO::get(r.objectId);
    if (!found.ok()) co_return found.error();
    if (!found.value()) co_return transformNotFound(r.objectId);
    co_return TS::lArgs("80^Transform the {0}", {DynValue(transformTypeLabel(found.value()->journalType))});
}

Task<GenControls> UiGenDocTransform::genFormGetControls(GenRequest r) {
    lastError.clear();
    Result<std::optional<Doc>> found = DocLDAO::get(r.objectId);
    if (!found.ok()) {
        lastError = found.error();
        co_return UiTools::genFormError(lastError);
    }
    if (!found.value()) co_return UiTools::genFormError(transformNotFound(r.objectId));
    const Doc doc = std::move(*found.value());
    // Two cases are kept apart: a failed read ends the form with the error, while a journal that
    // does not exist leaves the optional empty and the form goes on.
    Result<std::optional<Journal>> journal = JournalLDAO::getByJournalIdSync(doc.journalId);
    if (!journal.ok()) {
        lastError = journal.error();
        co_return UiTools::genFormError(lastError);
    }

    GenControls controls;
    GenControlPtr title = Field::textTitle(heading(doc));
    title->isSmall = true;
    controls.push_back(std::move(title));
    GenControlPtr name = Field::textControl(transformJournalLine(doc, journal.value()),
                                            {.textStyle = TextStyle{.fontSize = 14}});
    name->isSmall = true;
    controls.push_back(std::move(name));
    controls.push_back(Field::separator({}, TS::l("82^Transform to")));
    // Stops before the Create button is made, so the form shows the reason and offers nothing to
    // press.
    if (doc.isEditing) {
        controls.push_back(Field::textControl(
            TS::l("83^The document is being edited and so cannot be transformed.\nPlease save it first."),
            {.textStyle = TextStyle{.color = kTransformRed}}));
        co_return controls;
    }

    // A journal that is gone has no targets: the drop-down offers only "no journal".
    Result<Maps::CodeLabels> targets =
        JournalLDAO::getTransformToJournals(journal.value() ? &*journal.value() : nullptr);
    if (!targets.ok()) {
        lastError = targets.error();
        co_return UiTools::genFormError(lastError);
    }
    Field::Items items;
    // Keeps the targets in the order they were read, which the drop-down is told to follow. The
    // first one is preselected; with no targets the code is empty, and create asks for a journal.
    std::vector<std::string> order;
    for (const auto& [code, label] : targets.value()) {
        items.emplace(code, label);
        order.push_back(code);
    }
    const std::string first = order.empty() ? std::string() : order.front();

    Field::beginStick(controls);
    GenControlPtr journalId = Field::dropdownCodeNameControl(first, "journalId", items, TS::l("84^Journal"));
    journalId->dropdownOrder = order;
    journalId->validate = [](GenControls, PageRef) { return transformAnswer("{CMD:UPDATE_CONTROLS}"); };
    controls.push_back(std::move(journalId));
    controls.push_back(Field::dateControl(DateTime::now(), "date", TS::l("85^Date")));
    controls.push_back(Field::dateControl(DateTime::now(), "dueDate", TS::l("86^Due date")));
    controls.push_back(Field::stringControl("yourReference", TS::l("87^Reference"), 20, doc.yourReference));
    // For other documents the field is not built, and create then reads an empty text for it.
    const bool delivery = JournalLDAO::isTypeDelivery(doc.journalType);
    if (delivery)
        controls.push_back(
            Field::stringControl("structuredCommunication", TS::l("88^Structured communication *"), 20, ""));
    Field::finishStick(controls);
    if (delivery) controls.push_back(Field::explanations(TS::l("89^* Let it empty to generate a structured communication")));

    // Made anew for each build of the controls and kept alive by the button's handler, so the busy
    // flag of one form does not block another.
    auto opening = std::make_shared<Opening>();
    opening->docId = doc.id;
    controls.push_back(GenControl::buttonFunction(
        TS::l("90^Create"),
        [opening](GenControls list, PageRef context) { return create(opening, std::move(list), std::move(context)); },
        {.fieldName = kCreate, .showLoadingForValidate = true}));
    co_return controls;
}

// Answers a text to show, an empty text when there is nothing to say, or the command that closes
// the form. No document is made before the background step, so leaving earlier changes nothing in
// the store.
Task<std::string> UiGenDocTransform::create(std::shared_ptr<Opening> opening, GenControls controls, PageRef context) {
    if (!opening || opening->busy) co_return std::string();
    opening->busy = true;
    // Clears the flag on each way out, including an exception and the waits below, so that the
    // button works again after a refusal.
    struct Release {
        std::shared_ptr<Opening> o;
        ~Release() { o->busy = false; }
    } release{opening};

    const std::string journalId = Field::stringGet(controls, "journalId");
    if (journalId.empty()) co_return TS::l("91^Please select a journal");

    // The source as stored now: the form may have stood open while it changed.
    Result<std::optional<Doc>> found = DocLDAO::get(opening->docId);
    if (!found.ok()) co_return found.error();
    if (!found.value()) co_return TS::lArgs("1418^Document {0} not found", {DynValue(std::to_string(opening->docId))});
    Doc source = std::move(*found.value());
    if (std::string refused = sourceRefusal(source); !refused.empty()) co_return refused;

    // A second carry-over (a second invoice of one delivery) only when the user says so.
    const std::string went = carriedOverTo(source);
    if (!went.empty()) {
        const std::string yes = TS::l("913^Yes");
        const std::string answer = co_await context.popup(PopupRequest{
            "", "This document was already transformed into " + went + ".\nTransform it again?",
            {yes, TS::l("914^No")}, true});
        // Anything but the exact text of the yes button counts as no, such as a popup closed
        // without a choice.
        if (!context.mounted() || answer != yes) co_return std::string();
    }

    // All fields are read before the background step, which gets its own copies and does not touch
    // the controls.
    const std::optional<DateTime> date = Field::dateGet(controls, "date");
    const std::optional<DateTime> dueDate = Field::dateGet(controls, "dueDate");
    const std::string status = StringTools::trim(Field::stringGet(controls, "status"));
    const std::string yourReference = Field::stringGet(controls, "yourReference");
    const std::string communication = Field::stringGet(controls, "structuredCommunication");
    using Made = std::pair<std::optional<Doc>, std::string>;
    const Made made = co_await context.background<Made>([source, journalId, date, dueDate, status, yourReference,
                                                         communication, went]() mutable {
        // Checked again where the transformation reads the source, so that nothing changes between.
        return DocLDAO::transform(source, journalId, date, dueDate, status, yourReference, communication,
                                  [went](const Doc& now) -> std::string {
                                      if (std::string refused = sourceRefusal(now); !refused.empty()) return refused;
                                      // Going on is fine when the target is the one the user
                                      // agreed to repeat. With went "A 12", a source still linked
                                      // to "A 12" passes, while "A 13" is refused; with went
                                      // empty, any link found now is refused.
                                      if (const std::string to = carriedOverTo(now); !to.empty() && to != went)
                                          return "This document was transformed into " + to + " meanwhile.";
                                      return "";
                                  });
    });
    if (!context.mounted()) co_return std::string();
    // The second part carries the error text; empty means that the transformation succeeded.
    if (!made.second.empty()) {
        LogService::info("UiGenDocTransform.create: " + made.second);
        co_return made.second;
    }
    // The transformation asked for the export run of its documents.
    co_return std::string("{CMD:GO_BACK_REFRESH}");
}

}  // namespace neska
