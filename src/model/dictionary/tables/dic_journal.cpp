/*
 * Describes the journal records to the data dictionary. The constructor gives DicTable the record
 * schema, the table's names and the field builder, and buildFields then fills a field map one
 * definition at a time. A definition carries texts, a type and a length and, where it applies, a
 * lookup target, a value map, a form section or a repeat count key that makes it a list. Order
 * matters for the layout memos: acceptAbsentText wraps the setter of a field that is already in
 * the map, so it has to follow the add of that field. The journal types are read in buildFields
 * and again in appendComputedFields, because they depend on the open folder.
 */
#include "model/dictionary/tables/dic_journal.h"

#include <variant>

#include "model/om_api/journal.h"
#include "model/services/maps.h"

namespace neska {

// The base class arguments are evaluated before any part of this object exists, so the title
// cannot depend on the object's state. pick takes the English, French and Dutch texts in that
// order.
DicJournal::DicJournal()
    : DicTable(Journal::recordSchema(), "the_journal", "the_journals", pick("Journals", "Journaux", "Dagboeken"),
               TableGroup::document) {
    // buildFields is static, so its address is an ordinary function pointer that needs no object.
    // Whatever it uses must be static or free as well.
    attachFields(&DicJournal::buildFields);
}

// Replaces the map that buildFields gave to the type field with what Maps::journalTypes() returns
// now. The fields arrive by reference, so the change lands in the caller's map even though the
// method is const. The field is found by its name: if it were renamed in buildFields, the test on
// the pointer would skip the refresh without any error.
void DicJournal::appendComputedFields(DicFieldMap& fields) const {
    // A map built before the folder was open holds no journal type at all.
    if (DicField* type = fields.find("type")) type->map = Maps::journalTypes();
}

namespace {

// The layout memos keep no absent element: an absent value is stored as the empty text.
void acceptAbsentText(DicFieldMap& m, const char* name) {
    // The field must have been added before this call, because the pointer is used straight away.
    // It is not kept afterwards: the lambda below captures only the setter, so fields added later
    // to the map cannot affect it.
    DicField* f = m.find(name);
    // Takes a copy of the setter present at this moment. The next statement overwrites f->set, so
    // a wrapper that went through the field instead of the copy would end up calling itself.
    auto standard = f->set;
    // The copy is captured by value because the wrapper outlives this function. The index is
    // handed on untouched, so setting one element of a list and setting without an index follow
    // the same path.
    f->set = [standard](BaseConvert& r, std::optional<int64_t> index, const FieldValue& v) {
        // std::monostate is the alternative that stands for no value. An absent value for index 2,
        // for example, reaches the standard setter as an empty text with index 2, while a text
        // such as "abc" takes the line below unchanged. The explicit std::string makes the variant
        // hold its text alternative.
        if (std::holds_alternative<std::monostate>(v)) return standard(r, index, FieldValue(std::string()));
        return standard(r, index, v);
    };
}

}  // namespace

// Each add receives one aggregate with named members. C++ requires these initializers to follow
// the declaration order of the members, so a new attribute cannot be put just anywhere: for
// instance, order comes before map, and lookup before family. Members left out keep their
// defaults.
void DicJournal::buildFields(DicFieldMap& m) {
    // The section names are fetched once and reused below, so that all fields of a section carry
    // exactly the same text.
    const std::string options = familyOptions();
    const std::string linked = familyLinkedJournals();
    const std::string input = familyInput();
    const std::string pos = familyPointOfSale();
    const std::string stock = familyStock();
    const std::string layout = familyLayout();
    const std::string book = familyBook();

    m.add({.name = "journalId", .label = "Code", .type = "C", .length = 8, .isKey = true, .order = 1});
    // The codes in the description are help text and stop at "...", so they are not the full list.
    // The values come from the map, which is taken again in appendComputedFields.
    m.add({.name = "type", .label = "Type",
           .description = "CP=cust price offer, CO=order, CD=delivery, CI=invoice, CN=credit note, supplier: SP,SO,...",
           .type = "C", .length = 2, .order = 2, .map = Maps::journalTypes()});
    m.add({.name = "name", .label = pick("Internal name", "Nom interne", "Interne naam"), .type = "C", .length = 40,
           .order = 3});
    // Unlike name, a single internal text, this is a list whose number of elements goes by
    // JNL_LANG.
    m.add({.name = "names", .label = pick("Name", "Nom", "Naam"), .type = "C", .length = 40,
           .repeatCountKey = "JNL_LANG"});
    m.add({.name = "displayOrder", .label = pick("Display order", "Ordre d'affichage", "Weergavevolgorde"), .type = "I",
           .length = 5});

    // Options
    m.add({.name = "isHidden", .label = pick("Hidden", "En sommeil", "Slapend"), .type = "L", .length = 1,
           .family = options});
    m.add({.name = "isVatIncluded", .label = pick("VAT included", "Ventes TVAC", "Verkopen BTW incl"), .type = "L",
           .length = 1, .family = options});
    m.add({.name = "isSubscription", .label = pick("Subscription", "Abonnement", "Abonnement"), .type = "L",
           .length = 1, .family = options});
    m.add({.name = "initialStatus", .label = pick("Initial status", "Statut initial", "Beginstatuut"), .type = "C",
           .length = 2, .lookup = "Status", .family = options});
    m.add({.name = "foreColorCode", .label = pick("Foreground color", "Couleur du texte", "Afbeeldingskleur"),
           .type = "C", .length = 10, .lookup = "FORECOLOR", .family = options});
    // The background is kept as an integer without a lookup, whereas the text colour above is a
    // code from FORECOLOR. The two cannot be read or written in the same way.
    m.add({.name = "backColor",
           .label = pick("Background color", "Couleur de fond des documents", "Achtergrondkleur voor de doc."),
           .type = "I", .length = 8, .family = options});

    // Linked journals
    const std::string journal = subFamilyJournal();
    m.add({.name = "isNoInvoicing", .label = pick("No invoice", "Non facturable", "Niet factureerbaar"),
           .description = "Do not generate invoices for this (delivery) journal", .type = "L", .length = 1,
           .family = linked});
    m.add({.name = "isNoUpdateBackorders",
           .label = pick("No update BO", "Pas d'apurement des commandes", "Geen bestelling afboeking"),
           .description = pick("Do not automatically link and balance the open backorders",
                               "Do not automatically link and balance the open backorders",
                               "Geen automatisch afboeking van de bestellingen"),
           .type = "L", .length = 1, .family = linked});
    // The linked journals below hold the code of another journal. They have type C and length 8
    // like journalId, so a change to the length of the key has to be repeated in each of them.
    m.add({.name = "journalIdOrder", .label = pick("Order journal", "Journal commandes lié", "Gekoppeld besteldagboek"),
           .description = "For this journal of type Delivery", .type = "C", .length = 8, .lookup = "Journal",
           .family = linked, .subFamily = journal});
    // The journal type named in the description is guidance for the user only. The field is
    // defined for every journal, whatever its type.
    m.add({.name = "journalIdAdjustment",
           .label = pick("Stock adjustment journal", "Journal mouvement de stock", "Gekoppeld voorraadbewegingen"),
           .description = pick("For this journal of type KT (stock transfer)",
                               "For this journal of type KT (stock transfer)",
                               "Gekoppeld dagboek voor voorraadbewegingen"),
           .type = "C", .length = 8, .lookup = "Journal", .family = linked, .subFamily = journal});
    m.add({.name = "journalIdInvoice",
           .label = pick("Invoice journal", "Journal facturation lié", "Gekoppeld factuurdagboek"),
           .description = "For this journal of type Delivery", .type = "C", .length = 8, .lookup = "Journal",
           .family = linked, .subFamily = journal});
    // The links follow the chain of documents. According to the descriptions, a delivery journal
    // points to its order and invoice journals, and an invoice journal points to its credit note
    // journal.
    m.add({.name = "journalIdCreditNote",
           .label = pick("Credit note journal", "Journal note de crédit lié", "Gekoppeld credietnotadagboek"),
           .description = "For this journal of type Invoice", .type = "C", .length = 8, .lookup = "Journal",
           .family = linked, .subFamily = journal});

    // Input
    m.add({.name = "number",
           .label = pick("Next document number", "Numéro du prochain document", "Nr. volgend document"), .type = "I",
           .length = 8, .family = input});
    // The only quantity among the input rules, and so the only one there with decimals: three,
    // where the cash amount of the point of sale has two.
    m.add({.name = "maxQty", .label = pick("Maximum quantity accepted", "Qté maximale acceptée", "Max hoeveelheid"),
           .type = "F", .length = 10, .decimals = 3, .legacyFieldName = "QTY", .family = input});
    m.add({.name = "isItemCommentCopied",
           .label = pick("Copy item comment in document", "Récupérer la note de l'article", "Artikel notitie ophalen"),
           .type = "L", .length = 1, .family = input});
    m.add({.name = "isTodaysDate",
           .label = pick("Today's date for new document", "Date du jour dans nouveaux doc",
                         "Gebruik de datum van vandaag"),
           .description = pick("", "", "Gebruik de datum van vandaag voor de nieuwe documenten"), .type = "L",
           .length = 1, .family = input});
    m.add({.name = "isThirdPartyMandatory",
           .label = pick("Mandatory third party", "Saisie du tiers obligatoire", "Invullen van derden verplicht"),
           .type = "L", .length = 1, .family = input});
    // Stored apart from isThirdPartyMandatory. This table sets no rule between the two flags, so
    // code that reads one should not infer the other from it.
    m.add({.name = "isNoInputThirdParty",
           .label = pick("No third party", "Pas de saisie du tiers", "Geen derde invoeren"), .type = "L", .length = 1,
           .family = input});

    // Point of sale
    m.add({.name = "isNotInPosToolbar", .label = pick("Hide for POS", "Masqué pour POS", "Verberg voor POS"),
           .type = "L", .length = 1, .family = pos});
    m.add({.name = "isCashdrawOpenClose",
           .label = pick("Set initial & final cash", "Suivi du fond de caisse", "Beheer van beginkassa"), .type = "L",
           .length = 1, .family = pos});
    m.add({.name = "cashdrawStartingCash",
           .label = pick("Initial cash amount", "Fond de caisse initial (fixé)", "Vast beginkassaldo"), .type = "F",
           .length = 12, .decimals = 2, .legacyFieldName = "PRICE", .family = pos});
    // Refers to a third party by its code, through the ThirdParty lookup, and not to a journal or
    // an account.
    m.add({.name = "counterSaleThirdPartyId",
           .label = pick("Counter sale customer", "Client comptoir", "Toonbank klant"), .type = "C", .length = 10,
           .lookup = "ThirdParty", .family = pos});
    // The payment fields sit two levels deep: the point of sale section first, then this
    // subsection. Both have to be given on each field.
    const std::string payment = subFamilyPayment();
    m.add({.name = "isInputPayment", .label = pick("Allow payment", "Saisie des paiements", "Invoer betalingen"),
           .type = "L", .length = 1, .family = pos, .subFamily = payment});
    m.add({.name = "isPaymentRequired",
           .label = pick("Payment mandatory", "Paiement obligatoire", "Verplichte betaling"),
           .description = pick("Do not allow to put document to pay 'in account'",
                               "Do not allow to put document to pay 'in account'",
                               "Het 'in rekening' brengen van het te betalen document niet toelaten."),
           .type = "L", .length = 1, .family = pos, .subFamily = payment});
    m.add({.name = "isNotAskPayment",
           .label = pick("Don't ask for payment", "Ne pas proposer le paiement", "Betaalvenster niet voorstelen"),
           .description = pick("", "Ne pas proposer la saisie d'un paiement lors de la sauvegarde", ""), .type = "L",
           .length = 1, .family = pos, .subFamily = payment});
    m.add({.name = "isRoundTo5Cents",
           .label = pick("Round cash to 5 cents", "Arrondi cash à 5 cents", "Afronden op 5 cent"), .type = "L",
           .length = 1, .family = pos, .subFamily = payment});
    // A separate flag from isRoundTo5Cents, which by its label concerns cash. This one extends the
    // rounding to the other payment modes, and nothing here sets one when the other changes.
    m.add({.name = "isRoundTo5CentsAllPaymentMode",
           .label = pick("Round all to 5 cents", "Sur tous les modes de paiement", "Op alle betaalmethoden"),
           .type = "L", .length = 1, .family = pos, .subFamily = payment});
    m.add({.name = "depositMinPc", .label = pick("Minimum deposit %", "% d'acompte minimum", "Minimaal % voorschot"),
           .type = "F", .length = 6, .decimals = 2, .family = pos, .subFamily = payment});
    // The accounts that follow share the ACCOUNT lookup and a length of 10, so they should be
    // changed together.
    const std::string booking = subFamilyBooking();
    m.add({.name = "posBankTransferAccountCode",
           .label = pick("Bank transfer account", "Compte des transferts banque", "Bank transferrekening"), .type = "C",
           .length = 10, .lookup = "ACCOUNT", .family = pos, .subFamily = booking});
    m.add({.name = "posExpenseAccountCode",
           .label = pick("Miscellaneous expenses account", "Compte des dépenses diverses", "Rekening diverse uitgaven"),
           .type = "C", .length = 10, .lookup = "ACCOUNT", .family = pos, .subFamily = booking});
    m.add({.name = "posIncomeAccountCode",
           .label = pick("Miscellaneous incomes account", "Compte des recettes diverses",
                         "Rekening diverse ontvangsten"),
           .type = "C", .length = 10, .lookup = "ACCOUNT", .family = pos, .subFamily = booking});

    // Intrastat
    m.add({.name = "isIntrastatArrival",
           .label = pick("For INTRASTAT arrival", "INTRASTAT arrivée", "Intrastataankopen"),
           .description = pick("Include this journal in the acquisition intrastat",
                               "Include this journal in the acquisition intrastat",
                               "Dagboek opnemen in de Intrastataankopen"),
           .type = "L", .length = 1, .family = familyIntrastat()});
    m.add({.name = "isIntrastatDelivery",
           .label = pick("For INTRASTAT delivery", "INTRASTAT livraison", "Intrastatleveringen"),
           .description = pick("Include this journal in the delivery intrastat",
                               "Include this journal in the delivery intrastat",
                               "Dagboek opnemen in de Intrastatleveringen"),
           .type = "L", .length = 1, .family = familyIntrastat()});

    // Stock
    m.add({.name = "warehouseCode", .label = pick("Warehouse", "Dépôt", "Magazijn"), .type = "C", .length = 2,
           .order = 4, .lookup = "STOCK", .family = stock});
    // Switches the warning as such. The fields after it refine it: where the settings come from,
    // which warehouses count and which backorders are included.
    m.add({.name = "isWarnNegativeStock",
           .label = pick("Warn if inventory < 0", "Prévenir si le stock < 0", "Alarm als voorraad < 0"), .type = "L",
           .length = 1, .family = stock});
    // Tells whose settings apply. The value 2 here does not mean the same as the value 2 of
    // warnNegativeStockType below, and each field has its own map.
    m.add({.name = "warnNegativeStockSettings",
           .label = pick("Warn inventory type", "Type avertissement stock", "Soort alarm voor voorrad"),
           .description = "1 = general settings, 2 = settings in this journal", .type = "I", .length = 1,
           .map = Maps::warnNegativeStockSettings(), .family = stock});
    // By the descriptions, a journal with 2 in both fields uses its own settings and warns when
    // the stock of the journal is negative. With 1 here instead, it would warn only if all
    // available stocks are negative.
    m.add({.name = "warnNegativeStockType",
           .label = pick("Warn on which warehouses", "Dépôts pour avertissement", "Alarm voor magazijnen"),
           .description = pick("1 = warning if all available stocks are negative, 2 = waning if stock of the "
                               "journal is negative",
                               "Alerte sur les dépôts de type ...",
                               "1 = warning if all available stocks are negative, 2 = waning if stock of the "
                               "journal is negative"),
           .type = "I", .length = 1, .map = Maps::warnNegativeStockTypes(), .family = stock});
    // The label gives the sign: customer backorders are taken off the stock, while the supplier
    // backorders of the next flag are added. With 10 in stock, 12 ordered by customers and 5 on
    // order from suppliers, the first alone gives -2 and both together give 3.
    m.add({.name = "isWarnNegStockWithCustOrders",
           .label = pick("Stock - customer BO", "Stock - com. clients", "Voorraad - klantenbestelingen"),
           .description = pick("Alert on the warehouses taking into account the current customer backorders",
                               "Alerte sur les dépôts en tenant comptes des en-cours clients",
                               "Alarm op de magazijnen rekening houdend met de openstaande posten klanten"),
           .type = "L", .length = 1, .family = stock});
    m.add({.name = "isWarnNegStockWithSuppOrders",
           .label = pick("Stock + supplier BO", "Stock + com. fournisseurs", "Voorraad + leveranciersbestel."),
           .description = pick("Alert on the warehouses taking into account the current supplier backorders",
                               "Alerte sur les dépôts en tenant comptes des en-cours fournisseurs",
                               "Alarm op de magazijnen rekening houdend met de openstaande posten klanten"),
           .type = "L", .length = 1, .family = stock});

    // Layouts: parallel lists, one element per print layout of the journal.
    m.add({.name = "layouts", .label = pick("Name", "Nom layout", "Naam lay-out"), .type = "C", .length = 32,
           .repeatCountKey = "LAYOUT", .lookup = "INVOICE_LAYOUT", .family = layout});
    // Shares the LAYOUT count with the list above, so element 2 here belongs to the same layout as
    // element 2 of layouts. Inserting or removing a layout has to touch every list with this key,
    // or the later elements would describe the wrong layout.
    m.add({.name = "layoutDescriptions", .label = pick("Description", "Description", "Omschrijving"), .type = "C",
           .length = 30, .repeatCountKey = "LAYOUT", .family = layout});
    // Two characters like initialStatus, and paired with layoutNewStatuss below: the status tested
    // for a layout, then the status set after printing it.
    m.add({.name = "layoutIfStatuss", .label = pick("If status", "Si statut", "Test statuut #"), .type = "C",
           .length = 2, .repeatCountKey = "LAYOUT", .family = layout});
    m.add({.name = "layoutNewStatuss",
           .label = pick("New status", "Statut après impression", "Statuut na het afdrukken"), .type = "C", .length = 2,
           .repeatCountKey = "LAYOUT", .family = layout});
    m.add({.name = "layoutConditions",
           .label = pick("Additional condition", "Condition complémentaire", "Bijkomende voorwaarde"), .type = "M",
           .length = 4, .repeatCountKey = "LAYOUT", .family = layout});
    // Has to come after the add above, since the helper looks the field up by name. The layout
    // lists that are not memos keep their standard setter.
    acceptAbsentText(m, "layoutConditions");
    m.add({.name = "layoutPostPrints",
           .label = pick("Commands after print", "Commandes après layout", "Commando's na lay-out #"), .type = "M",
           .length = 4, .repeatCountKey = "LAYOUT", .family = layout});
    acceptAbsentText(m, "layoutPostPrints");
    m.add({.name = "layoutCopys",
           .label = pick("Number of copies", "Nombre de copie layout", "Aantal exemplaren lay-out"), .type = "I",
           .length = 2, .repeatCountKey = "LAYOUT", .family = layout});
    // Holds the attached files as one memo per layout. Whether they are sent is a separate yes/no
    // list, layoutSendAttachments, with the same index.
    m.add({.name = "layoutAttachments",
           .label = pick("Attached files", "Fichiers joints des layouts", "Gekoppelde lay-out bestanden"), .type = "M",
           .length = 4, .repeatCountKey = "LAYOUT", .family = layout});
    acceptAbsentText(m, "layoutAttachments");
    m.add({.name = "layoutSendAttachments",
           .label = pick("Send the attached files", "Envoyer les fichiers joints", "Gekoppelde bestande versturen"),
           .type = "L", .length = 1, .repeatCountKey = "LAYOUT", .family = layout});

    // Book
    m.add({.name = "bookingJournal", .label = pick("", "Journal comptabilité", "Dagboek boekhouding"),
           .description = "Accounting journal", .type = "C", .length = 6, .family = book});
    // Picked through the ACCOUNTSOC lookup, while bookingJournal above is a text without a lookup
    // target.
    m.add({.name = "bookingCompany", .label = pick("", "Société comptabilité", "Bedrijf boekhouding"),
           .description = "Company", .type = "C", .length = 10, .lookup = "ACCOUNTSOC", .family = book});
    m.add({.name = "structuredCommunicationPrefix",
           .label = pick("Structured communication prefix", "Prefix comm. structurée", "Gestructureerde comm. prefix"),
           .type = "I", .length = 2, .family = book});
}

}  // namespace neska
