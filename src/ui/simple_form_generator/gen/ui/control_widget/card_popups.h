#pragma once

#include <QPointer>
#include <memory>
#include <string>

#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/page_commands.h"

class QWidget;

namespace neska {

class FormLayoutWidget;
class TranslationService;
class GenController;

// The pop-up forms that the cards of a list hold hidden. A card is painted, so its pop-up has no
// renderer of its own; before a tap runs, the card's pop-ups get one in a hidden holder, so that
// the card's flow can open them from code (Field::tap). A holder whose pop-up is open stays as it
// is, also across a reload of the list: the holders belong to the list around the view (the
// view itself is made again by a reload), and go with it. In the pop-up, "CLOSE_FORM" closes the pop-up and
// "UPDATE_CONTROLS" shows its controls' values again.
class CardPopups {
public:
    CardPopups(QWidget* owner, std::shared_ptr<GenController> controller,
               std::shared_ptr<TranslationService> translation);
    CardPopups(const CardPopups&) = delete;
    CardPopups& operator=(const CardPopups&) = delete;

    // Gives each pop-up of the card a holder (none when the card has none).
    void arm(const GenCard& card, const PageRef& page);
    // The holder of the pop-up with that key, else null.
    FormLayoutWidget* holder(const std::string& key) const;

private:
    // Where the holders live: the list around the view, else the view.
    QWidget* anchor() const;

    QPointer<QWidget> owner_;
    std::shared_ptr<GenController> controller_;
    std::shared_ptr<TranslationService> translation_;
    std::shared_ptr<GenFormFields> fields_ = std::make_shared<GenFormFields>();
};

}  // namespace neska
