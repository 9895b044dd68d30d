#pragma once

#include <memory>
#include <optional>

#include "simple_form_generator/gen/pages/gen_page.h"
#include "services/base/open_records.h"

namespace neska {

class GenFormPage : public GenPage {
    Q_OBJECT
public:
    GenFormPage(std::shared_ptr<TranslationService> translation, std::shared_ptr<GenController> controller,
                QWidget* parent = nullptr);

protected:
    void argumentsChanged() override;
    std::optional<TitleBar::Args> titleBarArgs() const override;

private:
    // The record shown in the card counts as open for editing until the card shows another
    // one, closes (no arguments) or goes away; a new record (no id yet) holds nothing.
    OpenRecords::Handle openRecord_;
};

}  // namespace neska
