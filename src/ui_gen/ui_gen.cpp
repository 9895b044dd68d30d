#include "ui_gen/ui_gen.h"

namespace neska {

// A first cut: every name goes to its registered (or default) screen; the analytics and lookup-table
// rules, the plug-in hook and the kept last errors come next.

Task<std::string> UiGen::genListGetTitle(std::string tableName, GenRequest r) {
    // Held across the wait: a default screen lives only here.
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genListGetTitle(std::move(r));
}
Task<GenControls> UiGen::genListFirstControls(std::string tableName, GenRequest r) {
    // Held across the wait: a default screen lives only here.
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genListFirstControls(std::move(r));
}
Task<GenCards> UiGen::genListGetCards(std::string tableName, GenRequest r) {
    // Held across the wait: a default screen lives only here.
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genListGetCards(std::move(r));
}
Task<GenCardPtr> UiGen::genListGetCard(std::string tableName, GenRequest r) {
    // Held across the wait: a default screen lives only here.
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genListGetCard(std::move(r));
}
Task<std::string> UiGen::genListNavigateBack(std::string tableName, GenRequest r) {
    // Held across the wait: a default screen lives only here.
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genListNavigateBack(std::move(r));
}
Task<std::string> UiGen::genFormGetTitle(std::string tableName, GenRequest r) {
    // Held across the wait: a default screen lives only here.
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genFormGetTitle(std::move(r));
}
Task<GenControls> UiGen::genFormGetControls(std::string tableName, GenRequest r) {
    // Held across the wait: a default screen lives only here.
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genFormGetControls(std::move(r));
}
Task<std::int64_t> UiGen::genFormSave(std::string tableName, GenRequest r) {
    // Held across the wait: a default screen lives only here.
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genFormSave(std::move(r));
}
Task<std::int64_t> UiGen::genFormDelete(std::string tableName, GenRequest r) {
    // Held across the wait: a default screen lives only here.
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genFormDelete(std::move(r));
}
Task<std::string> UiGen::genFormNavigateBack(std::string tableName, GenRequest r) {
    // Held across the wait: a default screen lives only here.
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genFormNavigateBack(std::move(r));
}
Task<GenControls> UiGen::genPreviewGetControls(std::string tableName, GenRequest r) {
    // Held across the wait: a default screen lives only here.
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genPreviewGetControls(std::move(r));
}
Task<std::string> UiGen::genGetDropdownDisplay(std::string tableName, GenRequest r) {
    // Held across the wait: a default screen lives only here.
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genGetDropdownDisplay(std::move(r));
}
Task<std::string> UiGen::genGetSearchCode(std::string tableName, GenRequest r) {
    // Held across the wait: a default screen lives only here.
    std::shared_ptr<GenListForm> screen = GenListForm::get(tableName);
    co_return co_await screen->genGetSearchCode(std::move(r));
}
GenProperty UiGen::genGetProperty(const std::string& tableName) { return GenListForm::get(tableName)->genGetProperty(); }
std::string UiGen::genLastError(const std::string& tableName) { return GenListForm::get(tableName)->lastError; }
void UiGen::setLastError(const std::string& tableName, const std::string& text) {
    GenListForm::get(tableName)->lastError = text;
}

}  // namespace neska
