/*
 * Declares the list page, which adds its own title bar and a reaction to new route arguments to
 * what GenPage does.
 */
#pragma once

#include <memory>
#include <optional>

#include "simple_form_generator/gen/pages/gen_page.h"

namespace neska {

class GenListPage : public GenPage {
    Q_OBJECT
public:
    GenListPage(std::shared_ptr<GenController> controller, std::shared_ptr<TranslationService> translation,
                QWidget* parent = nullptr);

protected:
    void argumentsChanged() override;
    std::optional<TitleBar::Args> titleBarArgs() const override;
};

}  // namespace neska
