/*
 * Shows one record as a page: each change of the route's arguments decides which record counts as
 * open, and the title bar is built from the same arguments. Both steps read formArguments(), which
 * is null when the route carries another kind, so the page then has no title bar and holds no
 * record.
 */
#include "simple_form_generator/gen/pages/gen_form_page.h"

#include "simple_form_generator/gen/ui/shared/app_scaffold.h"
#include "simple_form_generator/gen_list_form.h"

namespace neska {

GenFormPage::GenFormPage(std::shared_ptr<TranslationService> translation, std::shared_ptr<GenController> controller,
                         QWidget* parent)
    : GenPage(std::move(controller), std::move(translation), parent) {
    setObjectName("GenFormPage");
    scaffold_->setDrawerDragEnabled(true);
}

std::optional<TitleBar::Args> GenFormPage::titleBarArgs() const {
    const GenFormArguments* form = formArguments();
    if (!form || !form->hasTitleBar) return std::nullopt;
    return baseTitleBar(form->title);
}

void GenFormPage::argumentsChanged() {
    OpenRecords::Handle next;
    const GenFormArguments* arguments = formArguments();
    if (arguments && arguments->objectId > 0) {
        auto form = GenListForm::getRegistered(arguments->tableName);
        // An unregistered table gives an empty class name; next then stays empty and still
        // replaces the previous handle.
        std::string className = form ? form->recordClassName() : std::string();
        if (!className.empty()) next = OpenRecords::open(className, arguments->objectId);
    }
    // Taken before the previous one is let go: the same record shown again never looks closed.
    openRecord_ = std::move(next);
}

}  // namespace neska
