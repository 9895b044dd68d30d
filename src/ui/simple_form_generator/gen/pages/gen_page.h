#pragma once

#include <QLabel>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "screens/simple_form_generator/gen_controller.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/menu_frame.h"
#include "ui/simple_form_generator/gen/ui/shared/title_bar.h"

namespace neska {

class AppScaffold;

// Common base of the three generic pages: they read their arguments from the route that shows them,
// and each sits in its page frame (title bar, body, the side menu as its drawer).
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
    AppScaffold* scaffold() const { return scaffold_; }

    // Draws the page again from what it holds (PageHost::rebuild); by default from its route's
    // arguments.
    virtual void rebuildPage() { setRouteArguments(arguments_); }

protected:
    virtual void argumentsChanged() {}
    // The title bar this page's route shows; none: no bar.
    virtual std::optional<TitleBar::Args> titleBarArgs() const;
    // Whether the page's route has another route beneath it to go back to.
    bool canGoBack() const;
    // The installation's developer mode: the preference "isDeveloperMode" is "true".
    static bool developerMode();
    // The bar that every generic page starts from: title, back or menu, developer mode.
    TitleBar::Args baseTitleBar(const std::string& title) const;

    std::shared_ptr<GenController> controller_;
    std::shared_ptr<TranslationService> translation_;
    RouteArguments arguments_;
    AppScaffold* scaffold_ = nullptr;
    QLabel* title_ = nullptr;
};

// The menu page ("/gen_menu"): the entries of one named menu as tiles, grouped in white cards.
// Every build asks for the entries again; an answer for an earlier build is dropped.
class GenMenuPage : public GenPage {
    Q_OBJECT
public:
    GenMenuPage(std::shared_ptr<TranslationService> translation, std::shared_ptr<GenController> controller,
                QWidget* parent = nullptr);

    // The cards shown (none until the entries came, or when they failed).
    int groupCount() const { return groupCount_; }
    // Replaces the body with these groups' cards, for the build of that number.
    void showGroups(std::uint64_t build, const MenuGroups& groups);
    std::uint64_t buildNumber() const { return build_; }

protected:
    void argumentsChanged() override;
    std::optional<TitleBar::Args> titleBarArgs() const override;

private:
    std::uint64_t build_ = 0;
    int groupCount_ = 0;
};

}  // namespace neska
