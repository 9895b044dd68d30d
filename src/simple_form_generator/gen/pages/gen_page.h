#pragma once

#include <QLabel>
#include <QWidget>
#include <memory>
#include <optional>

#include "services/base/open_records.h"
#include "simple_form_generator/gen_controller.h"
#include "simple_form_generator/gen_form_arguments.h"

namespace neska {

// Common base of the three generic pages: they read their arguments from the route that shows them.
class GenPage : public QWidget {
    Q_OBJECT
public:
    GenPage(std::shared_ptr<GenController> controller, std::shared_ptr<TranslationService> translation,
            QWidget* parent = nullptr);

    void setRouteArguments(const RouteArguments& arguments);
    const RouteArguments& routeArguments() const { return arguments_; }
    // The route's arguments of each kind, or null.
    const GenFormArguments* formArguments() const { return std::get_if<GenFormArguments>(&arguments_); }
    const GenListArguments* listArguments() const { return std::get_if<GenListArguments>(&arguments_); }
    const GenMenuArguments* menuArguments() const { return std::get_if<GenMenuArguments>(&arguments_); }
    GenController* controller() const { return controller_.get(); }
    TranslationService* translationService() const { return translation_.get(); }

protected:
    virtual void argumentsChanged() {}

    std::shared_ptr<GenController> controller_;
    std::shared_ptr<TranslationService> translation_;
    RouteArguments arguments_;
    QLabel* title_ = nullptr;
};

class GenListPage : public GenPage {
    Q_OBJECT
public:
    GenListPage(std::shared_ptr<GenController> controller, std::shared_ptr<TranslationService> translation,
                QWidget* parent = nullptr);
};

class GenFormPage : public GenPage {
    Q_OBJECT
public:
    GenFormPage(std::shared_ptr<TranslationService> translation, std::shared_ptr<GenController> controller,
                QWidget* parent = nullptr);

protected:
    void argumentsChanged() override;

private:
    // The record shown in the card counts as open for editing until the card shows another
    // one, closes (no arguments) or goes away; a new record (no id yet) holds nothing.
    OpenRecords::Handle openRecord_;
};

class GenMenuPage : public GenPage {
    Q_OBJECT
public:
    GenMenuPage(std::shared_ptr<TranslationService> translation, std::shared_ptr<GenController> controller,
                QWidget* parent = nullptr);
};

}  // namespace neska
