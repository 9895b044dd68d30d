/*
 * Lists the documents one batch action concerns, lets the user tick them and hands the ticked ones
 * to the form that runs the action. The cards, select all and the action itself all read through
 * readDocs with the instance's selectAction and filter, so they work from the same choice of
 * documents. Ticks are written to the store at once, and the action reads them back from there
 * instead of from the cards. The static handlers reach the form or icon through weak pointers and
 * answer a command text or a message. A shared busy flag keeps select all and the action from
 * overlapping while either waits for background work.
 */
#include "screens/ui_gen/doc/ui_gen_doc_select.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/business_logic/tasks_bl.h"
#include "logic/services/isolate_tools.h"
#include "screens/simple_form_generator/gen_style.h"
#include "screens/ui_gen/doc/ui_gen_doc_card.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_business_logic/ui_gen_base_bl.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_sqlite/sqlite_record_map.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

constexpr const char* kRefreshList = "{CMD:REFRESH_LIST}";
constexpr const char* kRefreshAll = "{CMD:REFRESH_ALL}";
constexpr const char* kUpdateCard = "{CMD:UPDATE_SINGLE_GEN_CARD}";

// An empty optional compares unequal to each value here, so an undefined action gives false
// without a separate test.
bool isPeppolAction(std::optional<DocSelectAction> action) {
    return action == DocSelectAction::peppol || action == DocSelectAction::peppolCheck ||
           action == DocSelectAction::peppolRejected;
}

// A slice of a list read whole: count 0 takes all the rest.
std::vector<Doc> sliceOf(std::vector<Doc> docs, std::int64_t count, std::int64_t offset) {
    // The common call for everything returns the list untouched. Otherwise the range is cut to the
    // list: of 10 documents, count 4 from offset 8 gives end = min(10, 12) = 10, so documents 8
    // and 9. An offset past the end gives an empty list.
    if (offset <= 0 && count <= 0) return docs;
    std::vector<Doc> out;
    const auto size = static_cast<std::int64_t>(docs.size());
    const std::int64_t end = count > 0 ? std::min(size, offset + count) : size;
    for (std::int64_t i = std::max<std::int64_t>(offset, 0); i < end; ++i)
        out.push_back(std::move(docs[static_cast<std::size_t>(i)]));
    return out;
}

// Keeps the order of the documents, so a batch built from the ids runs in the order of the list.
std::vector<std::int64_t> idsOf(const std::vector<Doc>& docs) {
    std::vector<std::int64_t> ids;
    ids.reserve(docs.size());
    for (const Doc& d : docs) ids.push_back(d.id);
    return ids;
}

}  // namespace

// Holds the form's busy flag for as long as a handler's coroutine lives, across its waits and on
// each way out. A second Busy on the same flag finds it set, does not acquire it and leaves it set
// when destroyed. The flag is a plain bool, so the handlers sharing it must run on one thread.
class UiGenDocSelect::Busy {
public:
    explicit Busy(std::shared_ptr<bool> flag) : flag_(std::move(flag)) {
        if (*flag_) return;
        *flag_ = true;
        acquired_ = true;
    }
    ~Busy() {
        if (acquired_) *flag_ = false;
    }
    // A copy would clear the flag at its own end while the first holder is still running.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    bool acquired() const { return acquired_; }

private:
    // Shared with the form, so that the flag can still be cleared when the form itself has gone.
    std::shared_ptr<bool> flag_;
    bool acquired_ = false;
};

UiGenDocSelect::UiGenDocSelect(std::string name, std::optional<DocSelectAction> action)
    : GenListForm(std::move(name)), selectAction(action) {
    isFolderSpecific = true;
    listSearch = false;
    listPreview = true;
    listAdd = false;
    listForm = true;
    listMaxWidth = 1000;
    formMaxWidth = 1000;
    formDelete = true;
    formSave = true;
}

// The instance survives from one opening to the next, so what an earlier action left is reset
// here. No tick is written: selectAll is just what the box will show. With showSelectedOnly off,
// actionPressed refuses to run until the user has switched it on.
void UiGenDocSelect::prepareFromDashboard(DocSelectAction action) {
    selectAction = action;
    filter.clear();
    filter.showSelectedOnly = false;
    selectAll = true;
}

std::string UiGenDocSelect::actionTitle(std::optional<DocSelectAction> action) {
    if (!action) return TS::l("894^Action not defined");
    switch (*action) {
    case DocSelectAction::deliver: return TS::l("895^Orders to deliver");
    case DocSelectAction::invoice: return TS::l("896^Deliveries to invoice");
    case DocSelectAction::peppol: return TS::l("897^Documents to send to Peppol");
    case DocSelectAction::peppolRejected: return TS::l("982^Resend rejected documents to Peppol");
    case DocSelectAction::peppolCheck: return TS::l("3031^Documents with Peppol status to check");
    }
    // Reached for a value outside the enumeration. The switch has no default, so that a compiler
    // can warn when a new action gets no title.
    return TS::l("894^Action not defined");
}

std::string UiGenDocSelect::actionLabel(std::optional<DocSelectAction> action) {
    if (!action) return TS::l("901^Action undefined");
    switch (*action) {
    case DocSelectAction::deliver: return TS::l("902^Create deliveries");
    case DocSelectAction::invoice: return TS::l("903^Create invoices");
    case DocSelectAction::peppol:
    case DocSelectAction::peppolRejected: return TS::l("904^Send & check Peppol");
    case DocSelectAction::peppolCheck: return TS::l("3032^Check Peppol status");
    }
    return TS::l("901^Action undefined");
}

// The order and delivery lists are read whole and cut by sliceOf, while the Peppol lists pass the
// page on to the store. An undefined action gives an empty list and no error. For the Peppol
// lists, count 0 with offset 20 becomes the largest 64-bit count, while count 0 with offset 0
// stays 0.
Result<std::vector<Doc>> UiGenDocSelect::readDocs(std::optional<DocSelectAction> action,
                                                  const DocSelectFilter& filter, std::int64_t count,
                                                  std::int64_t offset) {
    if (!action) return std::vector<Doc>{};
    // The Peppol lists are paged by the store; "all the rest" is a page without end.
    const std::int64_t pageCount = count > 0 ? count : (offset > 0 ? std::numeric_limits<std::int64_t>::max() : 0);
    switch (*action) {
    case DocSelectAction::deliver: {
        Result<std::vector<Doc>> all = DocListLDAO::getOpenOrders(filter);
        if (!all.ok()) return all;
        return sliceOf(std::move(all).value(), count, offset);
    }
    case DocSelectAction::invoice: {
        Result<std::vector<Doc>> all = DocListLDAO::getOpenDeliveries(filter);
        if (!all.ok()) return all;
        return sliceOf(std::move(all).value(), count, offset);
    }
    case DocSelectAction::peppol: return DocListLDAO::getDocToSendOrRejectedByPeppol(filter, false, pageCount, offset);
    case DocSelectAction::peppolRejected:
        return DocListLDAO::getDocToSendOrRejectedByPeppol(filter, true, pageCount, offset);
    case DocSelectAction::peppolCheck: return DocListLDAO::getDocToCheckPeppol(filter, pageCount, offset);
    }
    return std::vector<Doc>{};
}

// Also serves as the test of a tick: tickPressed compares the shown icon with tickIcon(true), so a
// tick drawn in another way would not be recognised.
GenIcon UiGenDocSelect::tickIcon(bool selected) {
    return selected ? GenIcon{"check_box", kTickedGreen} : GenIcon{"check_box_outline_blank", kUntickedBlack};
}

std::vector<std::string> UiGenDocSelect::listTables() const { return {"Doc"}; }

Task<std::string> UiGenDocSelect::genListGetTitle(GenRequest) { co_return actionTitle(selectAction); }

Task<GenControls> UiGenDocSelect::genListFirstControls(GenRequest) {
    // The controls may outlive the form, and the form may hold the controls. A weak pointer avoids
    // both a dangling handler and a cycle; each handler checks that the lock succeeded.
    std::weak_ptr<UiGenDocSelect> weak = std::static_pointer_cast<UiGenDocSelect>(shared_from_this());
    GenControls controls;
    Field::beginRow(controls);
    controls.push_back(GenControl::checkBox(
        kSelectAll, selectAll, "",
        {.validate = [weak](GenControls c, PageRef page) { return selectAllChanged(weak.lock(), std::move(c), page); },
         .widthPercentage = 15}));
    GenControlPtr selectedOnly =
        Field::booleanControl(filter.showSelectedOnly, kShowSelectedOnly, TS::l("898^show selected only"), 80);
    selectedOnly->validate = [weak](GenControls c, PageRef) { return showSelectedOnlyChanged(weak.lock(), std::move(c)); };
    controls.push_back(std::move(selectedOnly));
    Field::finishRow(controls);

    Field::beginRow(controls);
    GenControlPtr button = GenControl::buttonFunction(
        actionLabel(selectAction), [weak](GenControls, PageRef page) { return actionPressed(weak.lock(), page); },
        {.fieldName = kBtnAction, .showLoadingForValidate = true, .widthPercentage = 50});
    button->buttonStyle = ButtonStyles::mainStyle();
    controls.push_back(std::move(button));
    Field::finishRow(controls);
    co_return controls;
}

// The handler is attached after the icon is made, because it needs a pointer to that icon. It
// holds the icon weakly: a shared pointer inside the icon's own handler would keep the icon alive
// for ever. Document 42 gets the field name "select42".
GenCardPtr UiGenDocSelect::card(const Doc& doc, DocCardPage& page) const {
    const std::int64_t id = doc.id;
    GenControlPtr icon = GenControl::iconFunction(tickIcon(doc.isSelected), {}, kSelectPrefix + std::to_string(id));
    std::weak_ptr<GenControl> weakIcon = icon;
    icon->validate = [weakIcon, id](GenControls, PageRef) { return tickPressed(weakIcon.lock(), id); };
    std::vector<GenCardColumn> columns;
    columns.push_back(GenCardColumn::fixedWidth({icon}, kSelectColumnWidth));
    UiGenDocCard::Columns rest = UiGenDocCard::getCenterAndRightColumns(doc, page);
    columns.push_back(std::move(rest.center));
    if (rest.right) columns.push_back(std::move(*rest.right));
    return GenCard::make(std::move(columns), id);
}

Task<GenCards> UiGenDocSelect::genListGetCards(GenRequest r) {
    // The page's reads share their counts and one snapshot; nothing here waits.
    RecordReadBatch batch;
    // Stays open while the cards are built as well, since building them may read too. A co_await
    // added below would hold the scope open across the wait.
    SqliteService::ReadScope reads;
    Result<std::vector<Doc>> docs = std::vector<Doc>{};
    try {
        // A thrown error is turned into a failed result, so that both kinds of failure end in the
        // same log line and error card.
        docs = readDocs(selectAction, filter, r.count, r.offset);
    } catch (const std::exception& e) {
        docs = failure(tableName + ".genListGetCards: " + e.what());
    }
    if (!docs.ok()) {
        LogService::error(tableName + ".genListGetCards: " + docs.error());
        co_return getErrorCards(docs.error());
    }
    DocCardPage page;
    GenCards cards;
    cards.reserve(docs->size());
    for (const Doc& d : docs.value()) {
        // Caught for each document apart: one that cannot be shown becomes an error card in its
        // place, and the rest of the list still appears.
        try {
            cards.push_back(card(d, page));
        } catch (const std::exception& e) {
            LogService::error(tableName + ".genListGetCards(" + std::to_string(d.id) + "): " + e.what());
            cards.push_back(getErrorCard(std::to_string(d.id) + ": " + e.what()));
        }
    }
    co_return cards;
}

// Builds the card from a fresh read by id, outside the action's filter, so a document that no
// longer qualifies still gets its card. A failed read, a missing document and an exception each
// give an error card.
Task<GenCardPtr> UiGenDocSelect::genListGetCard(GenRequest r) {
    Result<std::optional<Doc>> found = DocLDAO::getSync(r.objectId);
    if (!found.ok()) co_return getErrorCard(found.error());
    if (!found.value()) co_return UiTools::genCardError("Doc with id " + std::to_string(r.objectId) + " not found");
    DocCardPage page;
    try {
        co_return card(*found.value(), page);
    } catch (const std::exception& e) {
        co_return getErrorCard(std::to_string(r.objectId) + ": " + e.what());
    }
}

Task<GenControls> UiGenDocSelect::genPreviewGetControls(GenRequest r) {
    co_return UiGenDocPreview::genPreviewGetControls(r.isSelect, r.objectId, selectAction);
}

Task<std::string> UiGenDocSelect::showSelectedOnlyChanged(std::shared_ptr<UiGenDocSelect> self, GenControls controls) {
    if (!self) co_return std::string();
    // The filter stays on the instance, so the refresh asked for here makes genListGetCards read
    // with the new setting.
    self->filter.showSelectedOnly = Field::booleanGet(controls, kShowSelectedOnly);
    co_return std::string(kRefreshList);
}

Task<std::string> UiGenDocSelect::tickPressed(std::shared_ptr<GenControl> icon, std::int64_t docId) {
    if (!icon) co_return std::string();
    // The value is used once it holds an icon; before that, the state is in initialValue. If
    // neither is an icon, the document counts as not ticked and the press ticks it.
    const GenValue& shown = icon->value.is<GenIcon>() ? icon->value : icon->initialValue;
    const bool wasTicked = shown.is<GenIcon>() && shown.get<GenIcon>() == tickIcon(true);
    // Only the tick is written: the card may have been read before an edit of the document.
    if (std::string error = DocLDAO::setSelectedSync(docId, !wasTicked); !error.empty()) co_return error;
    // Changed after the write has succeeded; on an error the icon keeps showing the stored state.
    icon->value = tickIcon(!wasTicked);
    co_return std::string(kUpdateCard);
}

Task<std::string> UiGenDocSelect::selectAllChanged(std::shared_ptr<UiGenDocSelect> self, GenControls controls,
                                                   PageRef context) {
    if (!self) co_return std::string();
    Busy busy(self->busy_);
    if (!busy.acquired()) co_return std::string();
    const bool value = Field::booleanGet(controls, kSelectAll);
    // Every document of the action, the hidden ones too.
    DocSelectFilter all = self->filter;
    all.showSelectedOnly = false;
    // The action and the filter copy go into the background work by value, so that it does not
    // touch the form while the user may be changing it.
    const std::optional<DocSelectAction> action = self->selectAction;
    const std::string error = co_await context.background<std::string>([action, all, value]() -> std::string {
        Result<std::vector<Doc>> docs = readDocs(action, all);
        if (!docs.ok()) return docs.error();
        return DocLDAO::setSelectedAllSync(idsOf(docs.value()), value);
    });
    if (!error.empty()) co_return error;
    // Follows the write, so a failure leaves the flag as it was for the next build of the box.
    self->selectAll = value;
    co_return std::string(kRefreshAll);
}

Task<std::string> UiGenDocSelect::actionPressed(std::shared_ptr<UiGenDocSelect> self, PageRef context) {
    if (!self) co_return std::string();
    Busy busy(self->busy_);
    if (!busy.acquired()) co_return std::string();
    // Checked before the action itself: the user must have seen exactly the ticked documents
    // before anything runs on them. It also means that the filter handed on reads the ticked ones
    // only.
    if (!self->filter.showSelectedOnly)
        co_return TS::lArgs("899^Show selected only before to {0}",
                            {DynValue(StringTools::toLower(actionLabel(self->selectAction)))});
    if (!self->selectAction) co_return TS::l("894^Action not defined");
    if (*self->selectAction == DocSelectAction::deliver || *self->selectAction == DocSelectAction::invoice)
        co_return TS::l("900^Not yet implemented");
    const std::string answer = co_await actionPeppol(self, context);
    co_return answer;
}

// Relies on actionPressed for the busy flag and for showSelectedOnly being on. Called directly
// with that filter off, it would take documents that are not ticked.
Task<std::string> UiGenDocSelect::actionPeppol(std::shared_ptr<UiGenDocSelect> self, PageRef context) {
    if (!self || !isPeppolAction(self->selectAction)) co_return TS::l("894^Action not defined");
    const DocSelectAction action = *self->selectAction;
    // Read now: the ticked documents that still qualify, in the list's order.
    const DocSelectFilter filter = self->filter;
    Result<std::vector<std::int64_t>> ids = co_await context.background<Result<std::vector<std::int64_t>>>(
        [action, filter]() -> Result<std::vector<std::int64_t>> {
            Result<std::vector<Doc>> docs = readDocs(action, filter);
            if (!docs.ok()) return failure(docs.error());
            return idsOf(docs.value());
        });
    // The page may have closed during the read, and openForm below needs it.
    if (!context.mounted()) co_return std::string("context not mounted");
    if (!ids.ok()) co_return ids.error();
    if (ids->empty()) co_return TS::l("905^No documents selected");

    const bool check = action == DocSelectAction::peppolCheck;
    // Counted before the ids are moved into the arguments further down, after which the list can
    // no longer be asked for its size.
    const DynValue count(static_cast<std::int64_t>(ids->size()));
    IsolateArgs args;
    args["action"] = std::string(check ? "check" : "send");
    args["explanation"] = check ? TS::lArgs("3033^Check Peppol status of {0} documents", {count})
                                : TS::lArgs("3034^Send {0} documents to Peppol", {count});
    args["docIds"] = std::move(ids).value();

    std::string title = TS::l("1461^Send/Check Peppol");
    // The task's own label wins; when there is none, or an empty one, the translated title stays.
    if (std::optional<std::string> label = TasksBL::label(kSendCheckPeppol); label && !label->empty()) title = *label;
    GenArgs formArgs{{"args", DynValue(UiGenBaseBL::handOverParameters(std::move(args)))}};
    (void)co_await GenListForm::openForm(context, GenListForms::baseBL,
                                         {.args = std::move(formArgs), .parentTableName = kSendCheckPeppol,
                                          .title = std::move(title)});
    co_return std::string(kRefreshAll);
}

}  // namespace neska
