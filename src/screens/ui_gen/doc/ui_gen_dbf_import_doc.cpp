/*
 * Prepares a DBF import in steps that depend on their order. genFormGetControls reads proposals
 * and journals in the background, stores the journals on the screen and shows two number fields
 * per proposal. The import button hands the edited controls to importPressed, where plan turns the
 * stored journals and those fields into queries and reasons for skipping. Both go as arguments to
 * the task form, and after it returns the dashboard replaces the pages. The shared busy_ flag
 * keeps a second press from starting another run meanwhile.
 */
#include "screens/ui_gen/doc/ui_gen_dbf_import_doc.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/business_logic/tasks_bl.h"
#include "logic/services/isolate_tools.h"
#include "model/services/maps.h"
#include "screens/simple_form_generator/app_navigator.h"
#include "screens/simple_form_generator/gen_style.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_business_logic/ui_gen_base_bl.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {

namespace {

constexpr ArgbColor kImportBlue = 0xFF2196F3;

const std::vector<std::string>& importJournalTypes() {
    static const std::vector<std::string> types = {"CI", "CC"};
    return types;
}

// The form and plan must both take their field names from these two helpers: wholeOf reads a name
// it cannot find as 0, so a mismatch would pass for an empty field instead of an error.
std::string fromField(const std::string& journalId) { return journalId + "-from"; }
std::string toField(const std::string& journalId) { return journalId + "-to"; }

// The field's text as a whole number: empty is 0; none for anything else than digits.
std::optional<std::int64_t> wholeOf(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = Field::getControl(controls, fieldName);
    // A missing control, a value that is not a string and blank text all count as 0, so the caller
    // cannot tell them from a typed 0.
    if (!c) return std::int64_t{0};
    std::string text;
    if (c->value.is<std::string>()) text = c->value.get<std::string>();
    text = StringTools::trim(text);
    if (text.empty()) return std::int64_t{0};
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first unusable character, so "12a" gives 12 with end on the "a" and
    // fails the end test. A number too large for 64 bits is refused through ec, and "-5" parses
    // but fails the sign test.
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// The journals to show: those of the import types that are no subscription.
Result<std::vector<Journal>> importJournals() {
    Result<std::vector<Journal>> all = JournalLDAO::getJournalsOfTypes(importJournalTypes());
    if (!all.ok()) return all;
    std::vector<Journal> out;
    for (Journal& j : all.value())
        if (!j.isSubscription) out.push_back(std::move(j));
    return out;
}

}  // namespace

UiGenDbfImportDoc::UiGenDbfImportDoc() : GenListForm(GenListForms::dbfImportDoc) {
    isFolderSpecific = true;
    listSearch = true;
    listPreview = false;
    listAdd = true;
    listForm = true;
    listMaxWidth = 1000;
    formMaxWidth = 1000;
    formDelete = false;
    formSave = false;
}

Result<std::vector<UiGenDbfImportDoc::Proposal>> UiGenDbfImportDoc::proposals() {
    // A failed DBF query gives an empty map: the fields then rest on the folder alone.
    const std::map<std::string, std::int64_t> minForPeppol = DbfTools::getJnlMinNumberForPeppol();
    const std::map<std::string, std::int64_t> maxNumber = DbfTools::getJnlMaxNumber();
    Result<std::vector<Journal>> journals = importJournals();
    if (!journals.ok()) return failure(journals.error());
    std::vector<Proposal> out;
    for (const auto& [id, name] : JournalLDAO::getMap(journals.value())) {
        Proposal p{.journalId = id, .name = name};
        if (auto it = maxNumber.find(id); it != maxNumber.end()) p.to = it->second;
        Result<std::int64_t> last = DocLDAO::getLastNumber(id);
        if (!last.ok()) return failure(last.error());
        // With 120 as the folder's last number and 130 as the DBF maximum, the range is 121 to
        // 130. A folder already at 130 gets 131 to 130, which plan skips because "from" is above
        // "to", so pressing import with the fields unchanged adds no query for that journal.
        if (last.value() > 0) {
            p.from = last.value() + 1;
        } else if (auto m = minForPeppol.find(id); m != minForPeppol.end()) {
            p.from = m->second;
        } else if (p.to > 0) {
            // Nothing new to import; "to" + 1 with "to" unknown would be the whole journal.
            p.from = p.to + 1;
        }
        out.push_back(std::move(p));
    }
    return out;
}

Result<UiGenDbfImportDoc::Plan> UiGenDbfImportDoc::plan(const std::vector<Journal>& journals,
                                                        const GenControls& controls) {
    Plan plan;
    // The init and settings queries come ahead of the journal queries and stay in the plan even
    // when each journal is skipped, so the task form still opens then.
    plan.queries = DbfTools::getInitQueries();
    Result<std::vector<DbfQuery>> settings = DbfTools::getSettingsQueries();
    if (!settings.ok()) return failure(settings.error());
    for (DbfQuery& q : settings.value()) plan.queries.push_back(std::move(q));
    for (const Journal& j : journals) {
        const std::string& id = j.journalId;
        // The id and the numbers go into query text: a plain code and whole numbers only.
        if (!DbfTools::isJournalIdOk(id)) {
            plan.skipped.push_back("Journal \"" + id + "\" skipped: its code cannot be used in a DBF query.");
            continue;
        }
        const std::optional<std::int64_t> from = wholeOf(controls, fromField(id));
        const std::optional<std::int64_t> to = wholeOf(controls, toField(id));
        if (!from || !to) {
            plan.skipped.push_back("Journal " + id + " skipped: \"From\" and \"To\" take whole numbers.");
            continue;
        }
        if (*from == 0 && *to == 0) {
            plan.skipped.push_back("Journal " + id + " skipped: no number to import from or to is given.");
            continue;
        }
        // A "to" of 0 is exempt because it means no upper bound: 121 to 0 passes, while 131 to 130
        // is skipped. Equal bounds pass too.
        if (*to != 0 && *from > *to) {
            plan.skipped.push_back("Journal " + id + " skipped: \"From\" " + std::to_string(*from) +
                                   " is above \"To\" " + std::to_string(*to) + ".");
            continue;
        }
        for (DbfQuery& q : getDbfQueriesDoc(id, *from, *to)) plan.queries.push_back(std::move(q));
    }
    return plan;
}

Task<std::string> UiGenDbfImportDoc::genFormGetTitle(GenRequest) {
    co_return TS::l("979^Import new documents from Zuzuridur");
}

Task<GenControls> UiGenDbfImportDoc::genFormGetControls(GenRequest r) {
    lastError.clear();
    // This strong reference lives in the coroutine and keeps the screen alive across the
    // background read, so its journals can still be written afterwards.
    std::shared_ptr<UiGenDbfImportDoc> self = std::static_pointer_cast<UiGenDbfImportDoc>(shared_from_this());
    using Read = std::pair<Result<std::vector<Proposal>>, Result<std::vector<Journal>>>;
    // The DBF files are read by the DBF server: off the window thread.
    Read read = co_await r.context.background<Read>([]() -> Read {
        Result<std::vector<Proposal>> p = proposals();
        Result<std::vector<Journal>> j = importJournals();
        return {std::move(p), std::move(j)};
    });
    if (!read.first.ok()) co_return UiTools::genFormError(read.first.error());
    if (!read.second.ok()) co_return UiTools::genFormError(read.second.error());
    // Reached only when both reads succeeded, so a failed fetch leaves the previous journals in
    // place.
    self->journals = std::move(read.second).value();

    GenControls controls;
    for (const Proposal& p : read.first.value()) {
        controls.push_back(Field::separator("", p.journalId + " - " + p.name));
        Field::beginRow(controls);
        controls.push_back(
            Field::integerControl(fromField(p.journalId), p.journalId + " - " + TS::l("94^From"), p.from, 50));
        controls.push_back(Field::integerControl(toField(p.journalId), p.journalId + " - " + TS::l("95^To"), p.to, 50));
        Field::finishRow(controls);
    }
    // The handler holds the screen weakly so that the controls do not prolong its life; once the
    // screen is gone, lock gives null and importPressed returns an empty text.
    std::weak_ptr<UiGenDbfImportDoc> weak = self;
    controls.push_back(GenControl::buttonFunction(
        TS::l("1457^import") + "...",
        [weak](GenControls c, PageRef page) { return importPressed(weak.lock(), std::move(c), page); },
        {.fieldName = kBtnImport, .icon = GenIcon{"download", kImportBlue}, .isSmall = true}));
    co_return controls;
}

Task<std::string> UiGenDbfImportDoc::importPressed(std::shared_ptr<UiGenDbfImportDoc> self, GenControls controls,
                                                   PageRef context) {
    // A press during a run ends here, before Release exists, so it cannot clear the flag that the
    // running import still needs.
    if (!self || *self->busy_) co_return std::string();
    *self->busy_ = true;
    // The destructor clears the flag on each co_return below and on an exception, so an early exit
    // cannot leave the button without effect.
    struct Release {
        std::shared_ptr<bool> flag;
        ~Release() { *flag = false; }
    } release{self->busy_};

    // Local reads and file names only: made here, from the controls as the user left them.
    Result<Plan> made = plan(self->journals, controls);
    if (!context.mounted()) co_return std::string("context not mounted");
    if (!made.ok()) co_return made.error();

    IsolateArgs args;
    args["queries"] = made->queries;
    // Skipped journals do not stop the import; their reasons travel with the queries as one text,
    // one reason per line.
    if (!made->skipped.empty()) args["explanation"] = StringTools::join(made->skipped, "\n");
    std::string title = TS::l("3166^Import DBF");
    if (std::optional<std::string> label = TasksBL::label(kImportDbf); label && !label->empty()) title = *label;
    GenArgs formArgs{{"args", DynValue(UiGenBaseBL::handOverParameters(std::move(args)))}};
    (void)co_await GenListForm::openForm(context, GenListForms::baseBL,
                                         {.args = std::move(formArgs), .parentTableName = kImportDbf,
                                          .title = std::move(title)});
    // The page may have gone while the task form was open, so it is checked again after the wait,
    // before navigation goes on.
    if (!context.mounted()) co_return std::string("Context not mounted");
    // Whatever the run did, the dashboard is the next and only page.
    if (!AppNavigator::replaceAll(newRecordFormRoute(GenListForms::dashboard, TS::l("416^Dashboard"))))
        LogService::warning("DbfImportDoc: the dashboard could not be shown");
    co_return std::string();
}

}  // namespace neska
