/*
 * Keeps one process-wide map from table name to form, guarded by one mutex that each static method
 * locks while it uses the map. Forms are handed out as shared_ptr copies, so a caller may go on
 * using one after a clear has dropped it from the map.
 */
#include "simple_form_generator/gen_list_form.h"

#include <mutex>

namespace neska {

namespace {

// Filled on the window thread, but a clear of the folder's caches may come from any thread.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<GenListForm>> forms;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

void GenListForm::registerForm(std::shared_ptr<GenListForm> form) {
    if (!form) return;
    // The name is asked for before the lock is taken and before the move empties form. Registering
    // a name again replaces the earlier form.
    std::string name = form->tableName();
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.forms[name] = std::move(form);
}

std::shared_ptr<GenListForm> GenListForm::getRegistered(const std::string& tableName) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.forms.find(tableName);
    return it == r.forms.end() ? nullptr : it->second;
}

std::vector<std::string> GenListForm::registeredNames() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> names;
    for (const auto& [name, form] : r.forms) names.push_back(name);
    return names;
}

void GenListForm::clearRegisteredAll() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.forms.clear();
}

void GenListForm::clearRegisteredFolderSpecific() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (auto it = r.forms.begin(); it != r.forms.end();) {
        if (it->second->isFolderSpecific()) it = r.forms.erase(it);
        else ++it;
    }
}

}  // namespace neska
