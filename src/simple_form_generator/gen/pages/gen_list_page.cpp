/*
 * Titles a list page from its list arguments, or from form arguments when the route carries those,
 * and decides whether the menu button and the drawer drag are offered.
 */
#include "simple_form_generator/gen/pages/gen_list_page.h"

#include "simple_form_generator/gen/ui/shared/app_scaffold.h"

namespace neska {

GenListPage::GenListPage(std::shared_ptr<GenController> controller, std::shared_ptr<TranslationService> translation,
                         QWidget* parent)
    : GenPage(std::move(controller), std::move(translation), parent) {
    setObjectName("GenListPage");
}

std::optional<TitleBar::Args> GenListPage::titleBarArgs() const {
    std::string title;
    bool hideMenu = false;
    if (const auto* list = listArguments()) {
        title = list->tableName;
        hideMenu = list->hideMenu;
    } else if (const auto* form = formArguments()) {
        title = form->title;
    }
    TitleBar::Args args = baseTitleBar(title);
    // Back and menu are never shown together: with showBack true, showMenu is false whatever
    // hideMenu says.
    args.showMenu = !args.showBack && !hideMenu;
    return args;
}

void GenListPage::argumentsChanged() {
    const GenListArguments* list = listArguments();
    // Without list arguments, only canGoBack() can turn the drag off.
    scaffold_->setDrawerDragEnabled(!canGoBack() && !(list && list->hideMenu));
}

}  // namespace neska
