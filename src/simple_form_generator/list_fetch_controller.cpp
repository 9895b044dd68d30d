/*
 * Decides which table a list reads its cards from and looks up cards by row. The loading, search,
 * reorder and refresh operations here finish at once and leave the cards as they are, so awaiting
 * them in another order gives the same result.
 */
#include "simple_form_generator/list_fetch_controller.h"

// Placeholder bodies until the list's flows land.

namespace neska {

std::string ListSource::cardTable() const {
    // An embedded list shows the records of its control's child table; a page list, or an embedded
    // one without a control, falls back to the table of its arguments.
    if (embedded && control) return control->childTableName;
    return arguments.tableName;
}

GenListArguments listArgumentsOfControl(const GenControl& control, const ListHostForm& form) {
    (void)control;
    // Only tableName is taken over from the form; the other arguments keep their defaults.
    GenListArguments a;
    a.tableName = form.tableName;
    return a;
}

GenListCommandStep genListCommandStep(const std::optional<std::string>& command) {
    (void)command;
    return {};
}

std::optional<std::size_t> reorderTarget(std::size_t, std::size_t, std::size_t) { return std::nullopt; }

ListFetchController::ListFetchController(ListSource source) : source_(std::move(source)) {}

// A row past the end gives null instead of reading outside cards_, so callers must test the
// result.
GenCardPtr ListFetchController::cardAt(std::size_t row) const { return row < cards_.size() ? cards_[row] : nullptr; }
std::optional<std::size_t> ListFetchController::rowOf(std::int64_t) const { return std::nullopt; }
bool ListFetchController::showAddButton() const { return false; }
// The controller comes as a shared_ptr by value: the coroutine frame keeps its own copy, so the
// controller lives at least as long as the frame.
Task<void> ListFetchController::loadData(std::shared_ptr<ListFetchController>) { co_return; }
Task<void> ListFetchController::loadSearchText(std::shared_ptr<ListFetchController>) { co_return; }
Task<void> ListFetchController::loadFirstListControl(std::shared_ptr<ListFetchController>) { co_return; }
Task<void> ListFetchController::fetchCards(std::shared_ptr<ListFetchController>, std::string, int) { co_return; }
Task<void> ListFetchController::loadMore(std::shared_ptr<ListFetchController>) { co_return; }
Task<void> ListFetchController::search(std::shared_ptr<ListFetchController>, std::string) { co_return; }
bool ListFetchController::takeFixedQuery(std::string) { return false; }
Task<void> ListFetchController::formFieldChanged(std::shared_ptr<ListFetchController>) { co_return; }
Task<void> ListFetchController::onHeaderChanged(std::shared_ptr<ListFetchController>, GenControlPtr) { co_return; }
Task<void> ListFetchController::onHeaderCommand(std::shared_ptr<ListFetchController>, std::optional<std::int64_t>,
                                                std::optional<std::string>, GenControlPtr) {
    co_return;
}
GenCommandHandler ListFetchController::headerCommandHandler() { return {}; }
Task<void> ListFetchController::onAdd(std::shared_ptr<ListFetchController>) { co_return; }
Task<void> ListFetchController::onReorder(std::shared_ptr<ListFetchController>, std::size_t, std::size_t) { co_return; }
Task<void> ListFetchController::updateSelectedCard(std::shared_ptr<ListFetchController>) { co_return; }
Task<void> ListFetchController::refreshCard(std::shared_ptr<ListFetchController>, std::int64_t) { co_return; }
void ListFetchController::onChanges(std::shared_ptr<ListFetchController>, const TableChanges&) {}
// Builds a new CardLogic on each call, whatever the row, so two calls do not share one object.
std::shared_ptr<CardLogic> ListFetchController::cardLogic(std::size_t) const { return std::make_shared<CardLogic>(); }
void ListFetchController::notifyLoading(bool) {}
void ListFetchController::resetCards() {}
void ListFetchController::appendCards(const GenCards&) {}
void ListFetchController::replaceCard(std::size_t, GenCardPtr) {}

}  // namespace neska
