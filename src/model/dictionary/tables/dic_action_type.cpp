#include "model/dictionary/tables/dic_action_type.h"

#include "model/om_api/action_type.h"

namespace neska {

DicActionType::DicActionType()
    : DicTable(ActionType::recordSchema(), "the_action type", "the_action types",
               pick("Action types", "Types d'action", "Soorten acties"), TableGroup::crm) {
    attachFields(&DicActionType::buildFields);
}

void DicActionType::buildFields(DicFieldMap& m) {
    m.add({.name = "actionTypeId", .label = pick("ID", "ID", "ID"), .type = "C", .length = 10, .isKey = true,
           .order = 1});
    m.add({.name = "code", .label = pick("Code", "Code", "Code"), .type = "C", .length = 20, .order = 2});
    // One name per user language.
    m.add({.name = "names", .label = pick("Name", "Nom", "Naam"), .type = "C", .length = 50,
           .repeatCountKey = "USER_LANG"});

    const std::string options = familyOptions();
    m.add({.name = "isTimerStarted",
           .label = pick("Start timer automatically", "Démarrer le chronomètre", "De chronometer starten"), .type = "L",
           .length = 1, .family = options});
    m.add({.name = "isChangeUserIdNotified",
           .label = pick("Notify if user change", "Notifier modif. utilisateur", "Notificatie gebruiker wijzig."),
           .description = pick("Notification by e-mail if user changes (follow up by)",
                               "Notification par e-mail lors du changement d'utilisateur (suivi par)",
                               "E-mail notificatie bij verandering van gebruiker (gevolgd door)"),
           .type = "L", .length = 1, .family = options});

    const std::string billing = familyBilling();
    m.add({.name = "itemId",
           .label = pick("Item for billing time", "Article facturation temps", "Artikel facturering tijd"), .type = "C",
           .length = 20, .lookup = "Item", .family = billing});
    m.add({.name = "travelItemId",
           .label = pick("Item for billing travel", "Article facturation déplac.", "Artikel facturering verplaat."),
           .type = "C", .length = 20, .lookup = "Item", .family = billing});

    const std::string form = familyFormSettings();
    m.add({.name = "hideDescription",
           .label = pick("Hide subject, body, ...", "Masquer sujet, corps, ...", "Verberg onderwerp, hoofdtekst,"),
           .description = "Hide the description group of the action form", .type = "L", .length = 1, .family = form});
    m.add({.name = "hideAction", .label = pick("Hide classification", "Masquer action", "Verberg actie"),
           .description = "Hide the 'action' group of the action form", .type = "L", .length = 1, .family = form});
    m.add({.name = "hideThirdParty", .label = pick("Hide third party", "Masquer tiers", "Verberg derden"),
           .description = "Hide the third party selection group of the action form", .type = "L", .length = 1,
           .family = form});
    m.add({.name = "hideTimesheet", .label = pick("Hide timesheet", "Masquer timesheet", "Verberg timesheet"),
           .description = "Hide the planning group of the action form", .type = "L", .length = 1, .family = form});
    m.add({.name = "hideStartStopWatch",
           .label = pick("Hide start/stop watch", "Masquer chronomètre", "Verberg chrnonometer"),
           .description = "Hide the stopwatch group of the action form", .type = "L", .length = 1, .family = form});
    m.add({.name = "hideBilling", .label = pick("Hide billing", "Masquer facturation", "Verberg facturering"),
           .description = "Hide the invoicing group of the action form", .type = "L", .length = 1, .family = form});
    m.add({.name = "hideLinkedDocuments",
           .label = pick("Hide linked documents", "Masquer documents", "Verberg documenten"),
           .description = "Hide the document group of the action form", .type = "L", .length = 1, .family = form});
    m.add({.name = "fieldSettings",
           .label = pick("Field settings", "Paramètres des champs", "Instellingen van de velden"),
           .description = "Parameters of the standard fields", .type = "M", .length = 4, .family = form});
}

}  // namespace neska
