/*
 * Keeps a page's route arguments and shows their title. setRouteArguments stores the arguments,
 * sets the title label and then calls argumentsChanged(), so an override already reads the new
 * values through the typed getters. The form page uses that hook to swap its handle on the open
 * record.
 */
#include "simple_form_generator/gen/pages/gen_page.h"

#include <QVBoxLayout>

#include "simple_form_generator/gen_list_form.h"

namespace neska {

GenPage::GenPage(std::shared_ptr<GenController> controller, std::shared_ptr<TranslationService> translation,
                 QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), translation_(std::move(translation)) {
    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel(this);
    title_->setObjectName("pageTitle");
    QFont f = title_->font();
    // Scaled from the label's own font: 10 points become 14.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    title_->setFont(f);
    layout->addWidget(title_);
    // The stretch takes the height left over, which keeps the title at the top.
    layout->addStretch(1);
}

void GenPage::setRouteArguments(const RouteArguments& arguments) {
    arguments_ = arguments;
    std::string title;
    // The arguments hold one kind at a time, so at most one branch matches; with none of them the
    // title is cleared.
    if (const auto* form = formArguments()) title = form->title;
    else if (const auto* menu = menuArguments()) title = menu->title;
    else if (const auto* list = listArguments()) title = list->tableName;
    title_->setText(QString::fromStdString(title));
    argumentsChanged();
}

GenListPage::GenListPage(std::shared_ptr<GenController> controller, std::shared_ptr<TranslationService> translation,
                         QWidget* parent)
    : GenPage(std::move(controller), std::move(translation), parent) {
    setObjectName("GenListPage");
}

// Takes translation before controller, the reverse of GenPage, so the two change places on the way
// to the base.
GenFormPage::GenFormPage(std::shared_ptr<TranslationService> translation, std::shared_ptr<GenController> controller,
                         QWidget* parent)
    : GenPage(std::move(controller), std::move(translation), parent) {
    setObjectName("GenFormPage");
}

void GenFormPage::argumentsChanged() {
    OpenRecords::Handle next;
    const GenFormArguments* arguments = formArguments();
    if (arguments && arguments->objectId > 0) {
        auto form = GenListForm::getRegistered(arguments->tableName);
        // A table with no registered form gives an empty name, and no record is opened for it.
        std::string className = form ? form->recordClassName() : std::string();
        if (!className.empty()) next = OpenRecords::open(className, arguments->objectId);
    }
    // Taken before the previous one is let go: the same record shown again never looks closed.
    openRecord_ = std::move(next);
}

GenMenuPage::GenMenuPage(std::shared_ptr<TranslationService> translation, std::shared_ptr<GenController> controller,
                         QWidget* parent)
    : GenPage(std::move(controller), std::move(translation), parent) {
    setObjectName("GenMenuPage");
}

}  // namespace neska
