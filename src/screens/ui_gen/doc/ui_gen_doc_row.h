#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

struct Doc;

// Where the row screens find the document whose rows they edit: the document screen hands in
// the document it holds, the point of sale its current ticket. The provider answers the held
// document itself (never a copy), so that a row save updates the totals and ids the holder
// shows; null when it holds none. Window thread only, like the screens.
class DocRowParent {
public:
    enum class Role { backOffice, pos };
    using Provider = std::function<std::shared_ptr<Doc>()>;

    static void set(Role role, Provider provider);
    // The held document of that role; null when none is set, or when the provider failed (logged).
    static std::shared_ptr<Doc> get(Role role);
};

// The rows of a document: the list of a document's rows with one card each, the row editor, and
// the save and delete of one row. One class for two screens, told apart by the name given:
// "DocRow" for back-office documents and "DocRowPos" for the point-of-sale ticket.
//
// No operation lets an exception out: a failure is an error card, error controls, or 0 with the
// reason in lastError. Logs name ids, never a whole document, its third party or its rows.
class UiGenDocRow : public GenListForm {
public:
    explicit UiGenDocRow(std::string tableName);

    // Whether the editor was last built for the point-of-sale ticket.
    bool isPos = false;
    // The document of the row being edited, taken from DocRowParent when the editor is built
    // and again when a row is saved; null until then.
    std::shared_ptr<Doc> parentDoc;

    // "document rows", then the label of the parent document when there is one.
    Task<std::string> genListGetTitle(GenRequest r) override;
    // The cards of the rows of the document parentId that are not deleted, in row order: count
    // rows from offset (count 0: every row from offset on).
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    // "modify row 1 of VF1 - 57", "add row to CD - #12".
    Task<std::string> genFormGetTitle(GenRequest r) override;
    // The row editor for the row objectId (0: a new row of the parent document; the argument
    // "item_id", an item's local id, preselects the item).
    Task<GenControls> genFormGetControls(GenRequest r) override;
    // The row's id, or 0 with lastError set.
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;

    // The save of genFormSave, for forms that hold the row controls themselves (the document
    // form, the ticket). isFromPos: the controls are those of the point-of-sale editor.
    std::int64_t genFormSaveContextOptional(const GenControls& controls, std::int64_t objectId,
                                            std::int64_t parentId, bool isFromPos = false);

    // The row form: the document comes from DocRowParent (the editor's or the ticket's), checked
    // against the ids (idMismatch); the row is read (objectId) or made (0, with "item_id" in
    // args). The error form with lastError on a failure. isBtnSaveDelete: the form's own Save and
    // Delete buttons, left out when the document editor embeds the form with its own.
    GenControls formGetControls(bool isPosForm, std::int64_t objectId, std::int64_t parentId,
                                std::optional<GenArgs> args, bool isBtnSaveDelete = true);
    // True with the message in lastError when the ids do not fit the parent form's document.
    bool idMismatch(const Doc* doc, std::int64_t objectId, std::int64_t parentId);
    // The row the form's "row" control carries, as the validators left it; none without one.
    std::optional<DocRow> rowOf(const GenControls& controls);

    // The validators of the back-office form; each answers "{CMD:UPDATE_CONTROLS}" after a
    // change, "" when nothing changed.
    std::string validateItem_id(const GenControls& controls, bool force = false);
    std::string validateQty(const GenControls& controls);
    std::string validateUnitPrice(const GenControls& controls);
    std::string validateDiscount(const GenControls& controls);
    std::string validateSizeQty(const GenControls& controls, int index);
    std::string validateSizePrice(const GenControls& controls, int index);
    static std::string detailSummary(const GenControls& controls);

    // "" for 0; "??" when the document cannot be read; else its journal, " - " and its number,
    // or "#" and its local id while it has no number.
    static std::string of(std::int64_t docId);
    static std::string labelOf(const Doc& doc);

    // The not-deleted rows of the document in row order: count rows from offset (count 0: all
    // from offset). None for a document never stored.
    static Result<std::vector<DocRow>> pageOfDoc(const Doc& doc, int offset, int count);

    static constexpr const char* kRow = "row";
    static constexpr const char* kSizeId = "rowSizeId";

private:
    // The editor keeps the row it shows here; the control "row" holds its key.
    DocRow* editedRow(const std::string& key);
    std::string keepEditedRow(DocRow row);

    std::string titleOf(std::int64_t objectId, std::int64_t parentId) const;
    GenControls getControlsBackOffice(const Doc& doc, const DocRow& row, const std::string& key, bool isBtnSaveDelete);
    GenControls getControlsPos(const Doc& doc, const DocRow& row, const Item* item, const std::string& key);
    // The row of the "row" control and its item by itemId (none when it does not resolve).
    DocRow* heldOf(const GenControls& controls);
    std::string updateAmount(const GenControls& controls, DocRow& row);
    GenControls failForm(const std::string& message);
    std::int64_t save(const GenControls& controls, std::int64_t objectId, std::int64_t parentId, bool isFromPos);
    std::string readControls(const GenControls& controls, DocRow& row, bool isFromPos, std::optional<Item>& item);
    std::int64_t deleteRow(std::int64_t objectId);
    std::int64_t refuse(const std::string& message, bool logIt);

    std::vector<std::pair<std::string, DocRow>> edited_;
};

// The card of a document row, shared by the row list, the document form and the ticket.
class UiGenDocRowCard {
public:
    // The document may be null: the row's own is read then. Amounts and prices carry the
    // document currency's symbol (the company's when the document has none).
    static GenCardPtr getGenCard(const DocRow& row, const Doc* doc);
};

}  // namespace neska
