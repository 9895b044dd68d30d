/*
 * Builds the form where the user edits the parameters kept in the review screen's state, and runs
 * the computation or the order creation from its two buttons. genFormGetControls fills the
 * controls from that state, and validateParameters runs once at the end and again at each change
 * of a checked control, to decide which recompute choices are offered and which button is ready.
 * Both buttons first call save, which copies the controls into the shared state, then work in the
 * background on a copy of it. OrderToSupplierLock lets one run proceed at a time; when it is
 * taken, the button answers with a message and nothing runs.
 */
#include "screens/ui_gen/gen_business_logic/ui_gen_process_order_to_supplier_param.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "logic/business_logic/menu_process/order_to_supplier.h"
#include "logic/business_logic/menu_process/order_to_supplier_generate.h"
#include "logic/business_logic/menu_process/order_to_supplier_lock.h"
#include "logic/services/isolate_tools.h"
#include "model/om_api/journal.h"
#include "model/om_api/status.h"
#include "model/services/maps.h"
#include "screens/simple_form_generator/gen_style.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_analytics.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/status_ldao.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {

namespace {

// These names tie building and reading together: genFormGetControls creates a control under a
// name, and updateParametersFromControls, validateParameters and save look it up under the same
// one. A name changed in one place only would make its value read as missing.
constexpr const char* kRecompute = "recompute";
constexpr const char* kMethod = "newParameters.computeOrderMethod";
constexpr const char* kJournals = "newParameters.computeCustomerOrderJournalIds";
constexpr const char* kDelivery = "newParameters.computeDeliveryBefore";
constexpr const char* kWarehouses = "newParameters.computeWarehouseCodes";
constexpr const char* kItemFrom = "filterItemIdFrom";
constexpr const char* kItemTo = "filterItemIdTo";
constexpr const char* kSupplier = "filterSupplierThirdPartyIds";
constexpr const char* kFamilies = "filterFamilyCodes";
constexpr const char* kOnlyToOrder = "filterShowOnlyToOrder";
constexpr const char* kBtnFilters = "btnFilters";
constexpr const char* kJournal = "createToJournalId";
constexpr const char* kStatus = "createToStatus";
constexpr const char* kSameStatus = "createCompleteSameStatus";
constexpr const char* kBtnCreate = "btnCreateOrders";
constexpr const char* kAnalyticsPrefix = "filters.";
constexpr const char* kGoBackRefresh = "{CMD:GO_BACK_REFRESH}";

// Carries the code-to-label pairs without their order, so a caller that needs the order of the
// source also sets dropdownOrder from codesOf.
Field::Items itemsOf(const Maps::CodeLabels& labels) {
    Field::Items items;
    for (const auto& [code, label] : labels) items[code] = label;
    return items;
}

std::vector<std::string> codesOf(const Maps::CodeLabels& labels) {
    std::vector<std::string> codes;
    for (const auto& entry : labels) codes.push_back(entry.first);
    return codes;
}

// Writes the list in the form that splitCodes reads back: {"A", "B"} becomes "A, B" and returns as
// {"A", "B"}. A code that itself holds a comma would come back as two codes.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// A code other than the three choices gives an empty label.
std::string choiceLabel(const std::string& code) {
    if (code == "no") return TS::l("245^Not needed");
    if (code == "filtered") return TS::l("246^Filtered items");
    if (code == "all") return TS::l("247^All items");
    return {};
}

// Compares the fields that decide what is computed, and leaves the filters out: a changed filter
// alone does not make the last run outdated. The lists are compared in order, so {"A", "B"} and
// {"B", "A"} count as different.
bool sameCompute(const ProcessOrderToSupplierParameters& a, const ProcessOrderToSupplierParameters& b) {
    return a.computeOrderMethod == b.computeOrderMethod && a.computeDeliveryBefore == b.computeDeliveryBefore &&
           a.computeCustomerOrderJournalIds == b.computeCustomerOrderJournalIds &&
           a.computeWarehouseCodes == b.computeWarehouseCodes;
}

// The "only items to order" switch does not count as a filter here, so it alone never offers the
// "filtered" choice.
bool hasFilters(const ProcessOrderToSupplierParameters& p) {
    if (!p.filterItemIdFrom.empty() || !p.filterItemIdTo.empty() || !p.filterFamilyCodes.empty() ||
        !p.filterSupplierThirdPartyIds.empty())
        return true;
    // The list holds one entry per analytics level, blank or not, so its size says nothing; only a
    // non-empty entry is a filter.
    for (const std::string& code : p.filterAnalyticsIds)
        if (!code.empty()) return true;
    return false;
}

// The lookup controls work with local ids while the parameters keep item codes. An empty code, or
// one that cannot be found, gives 0, which updateParametersFromControls reads back as no item.
std::int64_t itemLocalId(const std::string& itemId) {
    if (itemId.empty()) return 0;
    Result<std::int64_t> id = ItemLDAO::get_idFromItemIdSync(itemId);
    return id.ok() ? id.value() : 0;
}

// Lets a plain lambda return a Task. The text is taken by value and so lives in the coroutine's
// own frame, whereas a lambda that is itself a coroutine would depend on its captures outliving
// it.
Task<std::string> answered(std::string answer) { co_return answer; }

// The outcome of a background run: the lock was free, and what the runs answered.
struct RunOutcome {
    // True when the lock could not be taken, in which case none of the runs was started.
    bool busy = false;
};

}  // namespace

UiGenProcessOrderToSupplierParam::UiGenProcessOrderToSupplierParam(std::shared_ptr<UiGenProcessOrderToSupplier> review)
    : GenListForm("process.OrderToSupplierParam"), review_(std::move(review)) {
    // The cast gives null when nothing usable is registered under that name, or when the
    // registered form is of another type.
    if (!review_)
        review_ = std::dynamic_pointer_cast<UiGenProcessOrderToSupplier>(GenListForm::getRegistered("process.OrderToSupplier"));
    // The last resort is a state of its own, so that review_ is never null: the other methods
    // dereference it without a check.
    if (!review_) review_ = std::make_shared<UiGenProcessOrderToSupplier>();
    isFolderSpecific = true;
    listSearch = false;
    listPreview = false;
    listAdd = false;
    listForm = false;
    formDelete = false;
    formSave = true;
    listMaxWidth = 700;
    formMaxWidth = 1000;
}

Task<std::string> UiGenProcessOrderToSupplierParam::genFormGetTitle(GenRequest) {
    co_return TS::l("227^Order to supplier parameters");
}

// Blank parts are dropped after trimming: " A, ,B" gives {"A", "B"}, and a text of commas and
// spaces gives an empty list.
std::vector<std::string> UiGenProcessOrderToSupplierParam::splitCodes(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& part : StringTools::split(text, ",")) {
        std::string code = StringTools::trim(part);
        if (!code.empty()) out.push_back(std::move(code));
    }
    return out;
}

// Overwrites each field that has a control. It is static and takes its target as an argument, so
// validateParameters can fill a throwaway object with it while save fills the shared state.
void UiGenProcessOrderToSupplierParam::updateParametersFromControls(ProcessOrderToSupplierParameters& p,
                                                                    const GenControls& controls) {
    // The dropdown holds the method number as text; a text that is not a number gives method 0.
    p.computeOrderMethod = NumericTools::parseInt(StringTools::trim(Field::dropdownGet(controls, kMethod))).value_or(0);
    p.computeCustomerOrderJournalIds = splitCodes(Field::stringGet(controls, kJournals));
    p.computeWarehouseCodes = splitCodes(Field::stringGet(controls, kWarehouses));
    p.computeDeliveryBefore = Field::dateGet(controls, kDelivery);
    // Turns the chosen local id back into an item code. No choice and a failed read both give an
    // empty code, which hasFilters counts as no bound.
    auto itemCode = [&](const char* name) -> std::string {
        const std::int64_t id = Field::lookupGet(controls, name);
        if (id <= 0) return {};
        Result<std::string> code = ItemLDAO::getItemIdFrom_idSync(id);
        return code.ok() ? code.value() : std::string();
    };
    p.filterItemIdFrom = itemCode(kItemFrom);
    p.filterItemIdTo = itemCode(kItemTo);
    p.filterFamilyCodes = splitCodes(Field::stringGet(controls, kFamilies));
    // The form has a single supplier control, so the list ends up with no entry or one, even if it
    // held more before.
    p.filterSupplierThirdPartyIds.clear();
    if (const std::int64_t supplier = Field::lookupGet(controls, kSupplier); supplier > 0)
        if (Result<std::string> id = ThirdPartyLDAO::getThirdPartyIdFrom_idSync(supplier); id.ok() && !id.value().empty())
            p.filterSupplierThirdPartyIds.push_back(id.value());
    p.filterShowOnlyToOrder = Field::booleanGet(controls, kOnlyToOrder);
    p.filterAnalyticsIds.clear();
    // One entry is added per level, in level order, and blanks are kept so that the position still
    // tells the level: with three levels and only the second chosen, the list has a blank, the
    // code, then a blank.
    const std::int64_t levels = FieldAnalytics::levelCount("A");
    for (int i = 0; i < levels; ++i)
        p.filterAnalyticsIds.push_back(FieldAnalytics::get(controls, {.index = i, .prefix = kAnalyticsPrefix}));
}

// Works on a fresh copy of the parameters, so checking changes the controls but not the state of
// the review screen. The steps depend on each other: the comparison gives the choices, the choices
// may correct the selected one, and the selected one decides the captions and the readiness of the
// buttons.
std::string UiGenProcessOrderToSupplierParam::validateParameters(const GenControls& controls) {
    ProcessOrderToSupplierParameters fresh;
    updateParametersFromControls(fresh, controls);
    const bool unchanged = sameCompute(fresh, review_->lastParameters);
    const bool filters = hasFilters(fresh);
    // An unset text means the last run was not read yet and an empty one means there is no
    // finished run; neither gives results that could be reused.
    const bool computed = review_->lastComputeText && !review_->lastComputeText->empty();

    std::vector<std::string> choices;
    // Skipping the computation is offered only when a finished run exists and was made with the
    // same compute parameters.
    if (unchanged && computed) choices.push_back("no");
    if (filters) choices.push_back("filtered");
    // This choice is always present, so choices is never empty and front() below is valid.
    choices.push_back("all");
    std::string choice = Field::dropdownGet(controls, kRecompute);
    // A choice that is no longer offered falls back to the first one. With "no" selected and a
    // family filter set, changing the method leaves {"filtered", "all"}, so "filtered" is taken.
    // Changing the method back offers "no" again, but "filtered" stays selected because it is
    // still in the list.
    if (std::find(choices.begin(), choices.end(), choice) == choices.end()) choice = choices.front();
    if (GenControlPtr recompute = Field::getControl(controls, kRecompute)) {
        Field::Items items;
        for (const std::string& c : choices) items[c] = choiceLabel(c);
        recompute->dropdownItems = std::move(items);
        // Shows the choices in the order they were added, from the least work to the most.
        recompute->dropdownOrder = choices;
    }
    // Written back so that the dropdown, the next check and save all see the corrected choice.
    Field::setControlValue(controls, GenValue(choice), kRecompute);

    GenControlPtr btnFilters = Field::getControl(controls, kBtnFilters);
    GenControlPtr btnCreate = Field::getControl(controls, kBtnCreate);
    // Orders can be created only when the existing results match the compute parameters on the
    // form and no recompute is asked for. In other cases the first button has to recompute first.
    const bool ready = unchanged && choice == "no";
    if (btnFilters) {
        // When ready, the button only leads to the review. Otherwise the caption names the choice
        // in lower case: with "filtered" it reads "Save, recompute filtered items and review"
        // before translation.
        btnFilters->label = ready ? (filters ? TS::l("249^Review filtered items to order") : TS::l("251^Review items to order"))
                                  : TS::lArgs("248^Save, recompute {0} and review",
                                              {DynValue(StringTools::toLower(choice.empty() ? "?" : choiceLabel(choice)))});
        btnFilters->buttonStyle = ready ? ButtonStyles::otherStyle() : ButtonStyles::mainStyle();
    }
    // The two buttons swap the main style, so the highlighted one is the next sensible step. While
    // not ready, the create button is read-only and keeps the caption it had.
    if (btnCreate) {
        if (ready) btnCreate->label = filters ? TS::l("250^Create orders for filtered items") : TS::l("252^Create orders");
        btnCreate->isReadOnly = !ready;
        btnCreate->buttonStyle = ready ? ButtonStyles::mainStyle() : ButtonStyles::otherStyle();
    }
    return "{CMD:UPDATE_CONTROLS}";
}

// Needs the form to be owned by a shared_ptr, because shared_from_this throws otherwise. The
// controls start from the values in the review state, and the recompute choice starts at "no" at
// each opening.
Task<GenControls> UiGenProcessOrderToSupplierParam::genFormGetControls(GenRequest) {
    recomputeChoice = "no";
    UiGenProcessOrderToSupplier& state = *review_;
    // The form can be opened before the review list was shown; the last run is then read here,
    // since validateParameters compares against it.
    if (!state.lastComputeText) (void)state.readLastCompute();
    const ProcessOrderToSupplierParameters& p = state.parameters;
    // The callbacks live in the controls, so they hold the form weakly and do not keep it alive.
    // When it is gone, they answer with an empty text.
    std::weak_ptr<UiGenProcessOrderToSupplierParam> weak =
        std::static_pointer_cast<UiGenProcessOrderToSupplierParam>(shared_from_this());
    GenValidate check = [weak](GenControls c, PageRef) {
        std::shared_ptr<UiGenProcessOrderToSupplierParam> self = weak.lock();
        return answered(self ? self->validateParameters(c) : std::string());
    };

    GenControls list;
    Field::addSeparator(list, TS::l("228^Compute"), "compute.separator");
    Field::beginStick(list, "compute");
    Field::beginRow(list, "compute");
    list.push_back(Field::stringControl("computeLastTime", TS::l("229^Last computing"), 20, state.lastComputeText.value_or("")));
    list.back()->isReadOnly = true;
    GenControlPtr recompute = Field::dropdownNameControl(recomputeChoice, kRecompute, {{"no", choiceLabel("no")}},
                                                         TS::l("230^Recompute"));
    recompute->validate = check;
    list.push_back(std::move(recompute));
    Field::finishRow(list, {.prefix = "compute"});
    const Maps::CodeLabels methods = Maps::orderMethodsOrder();
    // The number is shown as a text code here and parsed back in updateParametersFromControls.
    GenControlPtr method = Field::dropdownNameControl(std::to_string(p.computeOrderMethod), kMethod, itemsOf(methods),
                                                      TS::l("231^Method"));
    method->dropdownOrder = codesOf(methods);
    method->validate = check;
    list.push_back(std::move(method));
    // A failed read leaves the list of choices empty and the form still opens; the journals and
    // statuses of the create section are handled the same way.
    Maps::CodeLabels coJournals;
    if (Result<std::vector<Journal>> j = JournalLDAO::getJournalsOfTypesSync({"CO"}); j.ok())
        coJournals = JournalLDAO::getMap(j.value());
    // One multiple choice consists of several controls, and all of them must go into the list.
    for (GenControlPtr& c : Field::multiCodeSelectControl(kJournals, joined(p.computeCustomerOrderJournalIds),
                                                          itemsOf(coJournals), TS::l("232^Journals (empty = all)"), check))
        list.push_back(std::move(c));
    GenControlPtr delivery = Field::dateControl(p.computeDeliveryBefore, kDelivery, TS::l("233^Delivery before"));
    delivery->validate = check;
    list.push_back(std::move(delivery));
    for (GenControlPtr& c : Field::multiCodeSelectControl(kWarehouses, joined(p.computeWarehouseCodes),
                                                          itemsOf(LookupCodeLDAO("STOCK").getMap()),
                                                          TS::l("234^Warehouses (empty = all)"), check))
        list.push_back(std::move(c));
    Field::finishStick(list, "compute");

    Field::addSeparator(list, TS::l("235^Filters"), "filters.separator");
    Field::beginStick(list, "filters");
    Field::beginRow(list, "filters.beginRow.item");
    GenControlPtr from = Field::lookupControl(kItemFrom, itemLocalId(p.filterItemIdFrom), TS::l("236^From the item code"), "Item");
    from->validate = check;
    list.push_back(std::move(from));
    GenControlPtr to = Field::lookupControl(kItemTo, itemLocalId(p.filterItemIdTo), TS::l("237^To the item code"), "Item");
    to->validate = check;
    list.push_back(std::move(to));
    Field::finishRow(list, {.prefix = "filters.finishRow.item"});
    std::int64_t supplierId = 0;
    // Only the first supplier can be shown. One that is not found leaves the id at 0, which is
    // read back as no supplier.
    if (!p.filterSupplierThirdPartyIds.empty())
        if (Result<std::int64_t> id = ThirdPartyLDAO::get_idFromThirdPartyIdSync(p.filterSupplierThirdPartyIds.front()); id.ok())
            supplierId = id.value();
    GenControlPtr supplier = Field::lookupControl(kSupplier, supplierId, TS::l("238^Supplier"), "Supplier");
    supplier->validate = check;
    list.push_back(std::move(supplier));
    for (GenControlPtr& c : Field::multiCodeSelectControl(kFamilies, joined(p.filterFamilyCodes),
                                                          itemsOf(LookupCodeLDAO("ARTFAMILY").getMap(true)),
                                                          TS::l("239^Families"), check))
        list.push_back(std::move(c));
    // The prefix must be the one that updateParametersFromControls passes to FieldAnalytics::get,
    // or the chosen levels would not be found again.
    FieldAnalytics::controls(list, "A", p.filterAnalyticsIds,
                             {.inStick = true, .maxCountByRowNarrow = 2, .prefix = kAnalyticsPrefix});
    Field::finishStick(list, "filters");
    GenControlPtr onlyToOrder = Field::booleanControl(p.filterShowOnlyToOrder, kOnlyToOrder, TS::l("240^Display only items to order"));
    onlyToOrder->validate = check;
    list.push_back(std::move(onlyToOrder));
    // Created without a caption: validateParameters at the end of this method sets it, once the
    // choice is known.
    GenControlPtr btnFilters = GenControl::buttonFunction(
        "", [weak](GenControls c, PageRef page) { return saveRecompute(weak.lock(), std::move(c), page); },
        {.fieldName = kBtnFilters, .isSmall = true, .showLoadingForValidate = true});
    list.push_back(std::move(btnFilters));

    Field::addSeparator(list, TS::l("241^Create supplier orders"), "create.separator");
    Field::beginStick(list, "create");
    Maps::CodeLabels soJournals;
    if (Result<std::vector<Journal>> j = JournalLDAO::getJournalsOfTypesSync({"SO"}); j.ok())
        soJournals = JournalLDAO::getMap(j.value());
    // The journal, the status and the switch below carry no check, because they change neither the
    // recompute choices nor the state of the buttons.
    list.push_back(Field::dropdownCodeNameControl(state.createToJournalId, kJournal, itemsOf(soJournals), TS::l("84^Journal")));
    Maps::CodeLabels statuses;
    if (Result<std::vector<Status>> s = StatusLDAO::getList(); s.ok()) statuses = StatusLDAO::getMap(s.value());
    list.push_back(Field::dropdownCodeNameControl(state.createToStatus, kStatus, itemsOf(statuses), TS::l("242^Status")));
    list.push_back(Field::booleanControl(state.createCompleteSameStatus, kSameStatus,
                                         TS::l("243^Complete the orders at same status")));
    Field::finishStick(list, "create");
    Field::beginRow(list);
    GenControlPtr btnCreate = GenControl::buttonFunction(
        TS::l("244^Create the orders"),
        [weak](GenControls c, PageRef page) { return createOrders(weak.lock(), std::move(c), page); },
        {.fieldName = kBtnCreate, .showLoadingForValidate = true, .widthPercentage = 50});
    list.push_back(std::move(btnCreate));
    // A row of one keeps its half width.
    Field::finishRow(list, {.resizeWidthPc = false});
    (void)validateParameters(list);
    // The list holds pointers, so the check just made has already set the captions, the choices
    // and the read-only state of the controls returned here.
    co_return list;
}

// Writes straight into the state shared with the review screen, so the new values are visible
// there at once, whether or not a run follows.
void UiGenProcessOrderToSupplierParam::save(const GenControls& controls) {
    lastError.clear();
    recomputeChoice = Field::dropdownGet(controls, kRecompute);
    updateParametersFromControls(review_->parameters, controls);
    review_->createToJournalId = Field::dropdownGet(controls, kJournal);
    review_->createToStatus = Field::dropdownGet(controls, kStatus);
    review_->createCompleteSameStatus = Field::booleanGet(controls, kSameStatus);
}

// Saving the form without a button only updates the state in memory; no run is started.
Task<std::int64_t> UiGenProcessOrderToSupplierParam::genFormSave(GenRequest r) {
    save(r.controls);
    co_return 1;
}

// Static, with the form passed as a shared_ptr by value: the coroutine keeps the form alive while
// it waits for the background job, even if the page is closed.
Task<std::string> UiGenProcessOrderToSupplierParam::saveRecompute(std::shared_ptr<UiGenProcessOrderToSupplierParam> self,
                                                                  GenControls controls, PageRef context) {
    if (!self) co_return std::string();
    self->save(controls);
    ProcessOrderToSupplierParameters& p = self->review_->parameters;
    // The two flags encode the three choices: "no" gives false and false, "filtered" true and
    // true, "all" true and false.
    p.recomputeAll = self->recomputeChoice != "no";
    p.recomputeOnlyFiltered = self->recomputeChoice == "filtered";
    p.showNeskaSheet = false;
    // The worker gets a copy: the user may go on editing the screen's state meanwhile.
    const ProcessOrderToSupplierParameters copy = p;
    // The lock is tried inside the job and held until the lambda returns. When it is busy the
    // parameters stay saved, so the user can press the button again without entering them anew.
    const RunOutcome outcome = co_await context.background<RunOutcome>([copy]() -> RunOutcome {
        std::optional<OrderToSupplierLock> lock = OrderToSupplierLock::tryAcquire();
        if (!lock) return RunOutcome{.busy = true};
        IsolateArgs args;
        args["parameters"] = copy;
        (void)ProcessOrderToSupplier::definition(false).run(args, false);
        return RunOutcome{};
    });
    if (outcome.busy) co_return TS::l("262^This process is already running");
    co_return std::string(kGoBackRefresh);
}

// Follows the same path as saveRecompute, but sets no recompute flags: the parameters go out with
// those the state already holds.
Task<std::string> UiGenProcessOrderToSupplierParam::createOrders(std::shared_ptr<UiGenProcessOrderToSupplierParam> self,
                                                                 GenControls controls, PageRef context) {
    if (!self) co_return std::string();
    self->save(controls);
    const UiGenProcessOrderToSupplier& state = *self->review_;
    // Gathered before the wait, so the job does not read the screen's state from another thread.
    OrderToSupplierGenerateArgs generate{.parameters = state.parameters,
                                         .journalId = state.createToJournalId,
                                         .status = state.createToStatus,
                                         .completeSameStatus = state.createCompleteSameStatus};
    const RunOutcome outcome = co_await context.background<RunOutcome>([generate]() -> RunOutcome {
        // Held over both runs: no other run may slip in between the orders and the recompute.
        std::optional<OrderToSupplierLock> lock = OrderToSupplierLock::tryAcquire();
        if (!lock) return RunOutcome{.busy = true};
        // The two runs take their input under different keys, "generate" for the creation and
        // "parameters" for the computation, hence two argument maps.
        IsolateArgs args;
        args["generate"] = generate;
        (void)ProcessOrderToSupplierGenerate::definition().run(args, false);
        // The ordered items lost their flag: this recomputes at least them.
        IsolateArgs compute;
        compute["parameters"] = generate.parameters;
        (void)ProcessOrderToSupplier::definition(false).run(compute, false);
        // Reached after both runs, and the lock is released only as this lambda ends.
        return RunOutcome{};
    });
    if (outcome.busy) co_return TS::l("262^This process is already running");
    co_return std::string(kGoBackRefresh);
}

}  // namespace neska
