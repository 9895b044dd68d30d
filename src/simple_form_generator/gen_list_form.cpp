#include "simple_form_generator/gen_list_form.h"

namespace neska {

namespace {
std::map<std::string, std::shared_ptr<GenListForm>>& registry() {
    static std::map<std::string, std::shared_ptr<GenListForm>> r;
    return r;
}
}  // namespace

void GenListForm::registerForm(std::shared_ptr<GenListForm> form) {
    if (!form) return;
    std::string name = form->tableName();
    registry()[name] = std::move(form);
}

std::shared_ptr<GenListForm> GenListForm::getRegistered(const std::string& tableName) {
    auto it = registry().find(tableName);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<std::string> GenListForm::registeredNames() {
    std::vector<std::string> names;
    for (const auto& [name, form] : registry()) names.push_back(name);
    return names;
}

void GenListForm::clearRegisteredAll() { registry().clear(); }

void GenListForm::clearRegisteredFolderSpecific() {
    for (auto it = registry().begin(); it != registry().end();) {
        if (it->second->isFolderSpecific()) it = registry().erase(it);
        else ++it;
    }
}

}  // namespace neska
