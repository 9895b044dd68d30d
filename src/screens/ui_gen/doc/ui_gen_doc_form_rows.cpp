// The rows and totals of the document editor: one card per row between "cardsBegin" and
// "cardsEnd" with insert, delete and drag; the row editor opened in place; a list control for a
// long document; the totals sheet and the payment detail. Every row change is stored first (the
// row data access does it in one transaction) and then the cards are patched; the patched list
// goes back to the page through UiGenDoc::patched.

#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "logic/services/count.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/doc/ui_gen_doc_row.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"

namespace neska {

namespace {

// The cards stand strictly between the two markers, in row order: the card of row n is at the
// index of "cardsBegin" plus n, and the number of cards is end - begin - 1. The insert, delete and
// renumber methods compute with this, so no other control may stand between the markers.
constexpr const char* kCardsBegin = "cardsBegin";
constexpr const char* kCardsEnd = "cardsEnd";
constexpr const char* kBtnAddRow = "btnAddRow";
// Besides naming the totals sheet, this is the place before which the row editor and the add
// button are inserted.
constexpr const char* kLabelTotals = "labelTotals";
constexpr const char* kPayments = "payments";
constexpr ArgbColor kRowsGreen = 0xFF4CAF50;
constexpr ArgbColor kRowsRed = 0xFFF44336;
constexpr ArgbColor kRowsBlack = 0xFF000000;

// The answer of a handler that has nothing to wait for.
Task<std::string> rowsReady(std::string text) { co_return text; }

// A steady clock, so a change of the system time can't shorten or lengthen the double-press
// window. Only differences between two readings mean something.
std::int64_t rowsNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Decides whether the paid column and the payment detail appear. A journal that is missing or
// can't be read counts as one without payments, so the document still opens.
bool rowsInputPayment(const Doc& doc) {
    try {
        const std::shared_ptr<const Journal> journal = doc.journal();
        return journal && journal->isInputPayment;
    } catch (const std::exception& e) {
        LogService::error("UiGenDocForm: journal of " + UiGenDoc::logIds(doc) + ": " + e.what());
    }
    return false;
}

// Inserts the run before "labelTotals", or at the end when there is none.
void rowsInsertBeforeTotals(GenControls& controls, const GenControls& run) {
    // The index is negative when the control isn't found, and must be tested before it is added to
    // begin().
    const int at = UiGenDoc::findControl(controls, kLabelTotals);
    controls.insert(at < 0 ? controls.end() : controls.begin() + at, run.begin(), run.end());
}

std::string rowsControlType(GenControlType type) { return enumToString(type); }

// The text controls of the totals sheet, by fieldName.
GenControlPtr rowsSheetControl(const GenControls& controls, const std::string& fieldName) {
    // The totals' texts sit in the cells of the sheet, not in the control list, so a lookup by
    // name in the list alone doesn't reach them. Returns null when the sheet or the cell is
    // missing.
    const GenControlPtr viewer = Field::getControl(controls, kLabelTotals);
    if (!viewer || !viewer->neskaSheet) return nullptr;
    for (const SheetRow& row : viewer->neskaSheet->data()) {
        for (const SheetCell& cell : row) {
            GenControlPtr c = genControlOf(cell);
            if (c && c->fieldName == fieldName) return c;
        }
    }
    return nullptr;
}

// A value of right puts the spaces in front: "7" with width 3 gives two spaces and "7". Text that
// is already as wide or wider is returned whole, not cut. The width counts bytes, not shown
// characters.
std::string rowsPad(const std::string& text, std::size_t width, bool right) {
    if (text.size() >= width) return text;
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

std::string rowsNumber(double value) { return std::isnan(value) ? "NaN" : NumericTools::formatFixed(value, 2); }

}  // namespace

// Chooses between three layouts: a new document opens straight on the row editor, one with up to
// kMaxCards rows shows cards, and a longer one gets a list that pages. The totals are filled last,
// when their controls exist.
void UiGenDoc::addRowsPart(GenControls& controls, Doc& d, const std::shared_ptr<Editor>& editor) {
    if (isNewRecordId(d.id)) {
        // The markers are needed even with no card between them, since insertRowCard finds the
        // place of the first card by them.
        controls.push_back(Field::stick(kCardsBegin));
        controls.push_back(Field::stick(kCardsEnd));
        // Must come before addRowEdit, which places the editor in front of the totals.
        addTotals(controls, d);
        if (std::string e = addRowEdit(controls, editor); !e.empty())
            rowsInsertBeforeTotals(controls, getErrorControls(e));
    } else {
        Result<std::int64_t> count = DocRowLDAO::count(d);
        if (!count.ok()) {
            // With the count unknown neither cards nor list can be chosen; the error takes their
            // place and the totals are added further down.
            controls.push_back(getErrorControls(count.error()).front());
        } else if (count.value() <= kMaxCards) {
            controls.push_back(Field::stick(kCardsBegin));
            Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDoc(d);
            if (!rows.ok()) controls.push_back(getErrorControls(rows.error()).front());
            else
                for (const DocRow& row : rows.value()) controls.push_back(cardControl(d, row, editor));
            controls.push_back(Field::stick(kCardsEnd));
            addTotals(controls, d);
            // A deleted document takes no row until it is restored.
            if (!d.deleted) addBtnAddRow(controls, editor);
        } else {
            // A long document: its rows page through the list; adding goes through the editor's
            // cards only, so the list refuses a new row.
            controls.push_back(GenControl::list(
                GenListForms::docRow, d.id, [](PageRef, std::int64_t objectId) -> Task<std::optional<std::string>> {
                    // An id of 0 stands for a new row and is refused; a row that exists gets an
                    // empty answer and may be opened.
                    if (objectId == 0) co_return std::string("Access denied");
                    co_return std::string();
                }));
            addTotals(controls, d);
        }
    }
    // The branch of a failed count has not added the totals, and updateTotals fills only controls
    // that are there.
    if (findControl(controls, kLabelTotals) < 0) addTotals(controls, d);
    updateTotals(controls, d);
}

// Makes the card of one row with its insert, delete and drop actions. The card's index is the
// row's order, and deleteRowCard and renumberCards check it against the card's place in the list.
GenControlPtr UiGenDoc::cardControl(const Doc& d, const DocRow& row, const std::shared_ptr<Editor>& editor) {
    GenCardPtr card = UiGenDocRowCard::getGenCard(row, &d);
    card->objectId = row.id;
    card->index = static_cast<int>(row.rowOrder);
    if (d.deleted) {
        // Shown only: no insert, delete, move, nor row form.
        card->actions.clear();
        card->isDraggable = false;
        GenControlPtr c = GenControl::genCardControl(std::move(card), "card" + std::to_string(row.id));
        c->validate = [](GenControls, PageRef) -> Task<std::string> { co_return std::string(); };
        return c;
    }
    card->isDraggable = true;
    // The actions are kept by the card itself, so a strong pointer to the card in them would form
    // a cycle and keep it alive for good. The screen and the editor are held weakly too; when one
    // of the three is gone, the action answers with an empty string and does nothing.
    std::weak_ptr<UiGenDoc> weak = self();
    std::weak_ptr<GenCard> weakCard = card;
    std::weak_ptr<Editor> weakEditor = editor;
    const TextStyle white{.color = 0xFFFFFFFF, .fontSize = 12};
    card->actions.clear();
    card->actions.emplace_back(
        kRowsGreen, GenIcon{"add", std::nullopt}, TS::l("865^Insert\nrow"),
        [weak, weakCard, weakEditor]() {
            std::shared_ptr<UiGenDoc> screen = weak.lock();
            std::shared_ptr<GenCard> c = weakCard.lock();
            std::shared_ptr<Editor> e = weakEditor.lock();
            // The index is read when the action runs, not when the card is built, because
            // renumberCards changes it after other inserts and deletes. For the same reason the
            // action works on the editor's live list.
            return rowsReady(screen && c && e ? screen->insertRow(e->live, c->index, e) : std::string());
        },
        GenCardAction::Args{.textStyle = white});
    card->actions.emplace_back(
        kRowsRed, GenIcon{"delete", std::nullopt}, TS::l("866^Delete\nrow"),
        [weak, weakCard, weakEditor]() {
            std::shared_ptr<UiGenDoc> screen = weak.lock();
            std::shared_ptr<GenCard> c = weakCard.lock();
            std::shared_ptr<Editor> e = weakEditor.lock();
            return rowsReady(screen && c && e ? screen->deleteRow(e->live, c->index, e) : std::string());
        },
        GenCardAction::Args{.textStyle = white});
    card->onDrop = [weak, weakCard, weakEditor](GenCardPtr dragged) {
        std::shared_ptr<UiGenDoc> screen = weak.lock();
        std::shared_ptr<GenCard> target = weakCard.lock();
        std::shared_ptr<Editor> e = weakEditor.lock();
        if (!screen || !target || !e || !dragged) return rowsReady("");
        // The id says which row to read for the new card, and the two indexes say from where to
        // where it goes. Both are read at the drop, so they are the current places.
        return rowsReady(screen->moveRow(e->live, dragged->objectId, dragged->index, target->index, e));
    };
    GenControlPtr c = GenControl::genCardControl(std::move(card), "card" + std::to_string(row.id));
    c->childTableName = GenListForms::docRow;
    c->validate = [](GenControls, PageRef) -> Task<std::string> { co_return std::string(); };
    // After a refresh of one row the answer asks for a refresh of everything instead of patching
    // this card alone.
    c->refresh = [](std::int64_t) -> Task<std::optional<std::string>> {
        co_return std::string("{CMD:REFRESH_ALL}");
    };
    return c;
}

// Places the button right before the totals, below the cards. The button and the row editor take
// turns there: opening the editor removes the button, and closing it brings the button back.
void UiGenDoc::addBtnAddRow(GenControls& controls, const std::shared_ptr<Editor>& editor) {
    GenControlPtr add = GenControl::buttonFunction(
        TS::l("869^Add row"),
        [weak = self(), weakEditor = std::weak_ptr<Editor>(editor)](GenControls, PageRef) {
            std::shared_ptr<UiGenDoc> screen = weak.lock();
            std::shared_ptr<Editor> e = weakEditor.lock();
            return rowsReady(screen && e ? screen->validateBtnAddRow(e->live, e) : std::string());
        },
        {.fieldName = kBtnAddRow, .isSmall = true});
    rowsInsertBeforeTotals(controls, {add});
}

// Opens the fields of a new row, with their two buttons, before the totals. Returns an empty
// string or the error, and inserts nothing in case of an error, so the caller has only its own
// changes to undo.
std::string UiGenDoc::addRowEdit(GenControls& controls, const std::shared_ptr<Editor>& editor) {
    if (!doc) return "ERROR _addRowEdit: doc is null";
    // The screen is looked up by name and comes back as its base type; the cast gives null if
    // another kind of screen is registered there.
    auto rows = std::dynamic_pointer_cast<UiGenDocRow>(GenListForm::get(GenListForms::docRow));
    if (!rows) return "ERROR _addRowEdit: the screen '" + GenListForms::docRow + "' is not a row screen";
    // The new row refers to its document: a document never stored is stored first.
    if (isNewRecordId(doc->id)) {
        if (std::string e = DocLDAO::save(*doc, false); !e.empty()) return e;
        // The editor was opened before the document had an id and must now follow the one the save
        // gave it.
        editor->docId = doc->id;
    }
    GenControls run = rows->formGetControls(false, 0, doc->id, std::nullopt, false);
    // A run without the "row" control is no editor but an error answer. Its text is the row
    // screen's lastError, or else the label of the first control.
    if (!Field::getControl(run, UiGenDocRow::kRow)) return rows->lastError.empty() ? run.front()->label : rows->lastError;
    std::weak_ptr<UiGenDoc> weak = self();
    std::weak_ptr<Editor> weakEditor = editor;
    run.push_back(Field::row());
    run.push_back(GenControl::buttonFunction(
        TS::l("867^Save row"),
        [weak, weakEditor](GenControls, PageRef) {
            std::shared_ptr<UiGenDoc> screen = weak.lock();
            std::shared_ptr<Editor> e = weakEditor.lock();
            return rowsReady(screen && e ? screen->validateBtnSaveRow(e->live, e) : std::string());
        },
        {.fieldName = "btnSaveRow", .isSmall = true}));
    run.push_back(GenControl::buttonFunction(
        TS::l("868^Delete row"),
        [weak, weakEditor](GenControls, PageRef) {
            std::shared_ptr<UiGenDoc> screen = weak.lock();
            std::shared_ptr<Editor> e = weakEditor.lock();
            return rowsReady(screen && e ? screen->validateBtnDeleteRow(e->live, e) : std::string());
        },
        {.fieldName = "btnDeleteRow", .isSmall = true}));
    run.push_back(Field::endRow());
    // The buttons are part of the run, which ends directly before the totals. That lets
    // removeRowEdit cut everything from "row" up to the totals.
    rowsInsertBeforeTotals(controls, run);
    return "";
}

// Removes the editor's controls from "row" up to the totals, which stay. Does nothing when no
// editor is open.
void UiGenDoc::removeRowEdit(GenControls& controls) {
    const int from = findControl(controls, UiGenDocRow::kRow);
    if (from < 0) return;
    // Without totals the result is -1, which is below from, and the cut then goes to the end of
    // the list.
    int to = findControl(controls, kLabelTotals);
    if (to < from) to = static_cast<int>(controls.size());
    controls.erase(controls.begin() + from, controls.begin() + to);
}

// Replaces the add button by the row editor. If the editor can't be opened the button is put back
// and the list is still sent to the page, so the user can try again.
std::string UiGenDoc::validateBtnAddRow(GenControls& controls, const std::shared_ptr<Editor>& editor) {
    EditorBusy busy(editor);
    // Another change of this editor is still running; the press is dropped without a message. The
    // other handlers that change rows start the same way.
    if (!busy.acquired()) return "";
    LogService::infoTitle("Btn Add row");
    // Editor and button are not shown together, so finding both means the list is out of step, and
    // a second editor must not be added.
    if (findControl(controls, UiGenDocRow::kRow) >= 0)
        return "ERROR _validateBtnAddRow: control 'row' exists with 'btnAddRow'";
    const int at = findControl(controls, kBtnAddRow);
    if (at < 0) return "ERROR _validateBtnAddRow: fieldName 'btnAddRow' not found";
    controls.erase(controls.begin() + at);
    if (std::string e = addRowEdit(controls, editor); !e.empty()) {
        addBtnAddRow(controls, editor);
        patched(editor, controls);
        return e;
    }
    if (doc) updateTotals(controls, *doc);
    return patched(editor, controls, "rowItem_id");
}

// Stores the row being entered, closes the editor and adds the row's card. When no editor is open,
// it just brings back the button and the totals.
std::string UiGenDoc::validateBtnSaveRow(GenControls& controls, const std::shared_ptr<Editor>& editor) {
    EditorBusy busy(editor);
    if (!busy.acquired()) return "";
    LogService::infoTitle("Btn Save row");
    if (!doc) return "ERROR _validateBtnSaveRow: doc is null";
    if (findControl(controls, UiGenDocRow::kRow) >= 0) {
        auto rows = std::dynamic_pointer_cast<UiGenDocRow>(GenListForm::get(GenListForms::docRow));
        if (!rows) return "ERROR _validateBtnSaveRow: the screen '" + GenListForms::docRow + "' is not a row screen";
        const std::int64_t id = rows->genFormSaveContextOptional(controls, 0, 0);
        lastError = rows->lastError;
        // An id of 0 means the row was not stored. The return comes before the editor is removed,
        // so what the user typed stays on the screen.
        if (id == 0) return lastError;
        // Has to come before removeRowEdit, because the row is found through the controls which
        // that call removes.
        const std::optional<DocRow> row = rows->rowOf(controls);
        removeRowEdit(controls);
        if (!row) {
            // The row is stored but can't be had from the controls, so the cards are read from the
            // store instead of adding one.
            rebuildCards(controls, *doc, editor);
        } else if (std::string e = insertRowCard(controls, *doc, *row, editor); !e.empty()) {
            // The row is already stored at this point, so the screen is brought in line with the
            // store and not the other way round. The message is still returned after the list has
            // been patched.
            rebuildCards(controls, *doc, editor);
            addBtnAddRow(controls, editor);
            updateTotals(controls, *doc);
            patched(editor, controls);
            return e;
        }
    }
    addBtnAddRow(controls, editor);
    updateTotals(controls, *doc);
    return patched(editor, controls, kBtnAddRow);
}

std::string UiGenDoc::validateBtnDeleteRow(GenControls& controls, const std::shared_ptr<Editor>& editor) {
    EditorBusy busy(editor);
    if (!busy.acquired()) return "";
    LogService::infoTitle("Btn Delete row");
    // The row being entered was never stored: nothing to delete in the store.
    if (findControl(controls, UiGenDocRow::kRow) >= 0) removeRowEdit(controls);
    // Tested first, so that a press with the button already there doesn't add a second one.
    if (findControl(controls, kBtnAddRow) < 0) addBtnAddRow(controls, editor);
    if (doc) updateTotals(controls, *doc);
    return patched(editor, controls, kBtnAddRow);
}

// Tells whether an insert or delete follows the last accepted one too soon; the two share one
// time, so an insert right after a delete is held back as well. A refused press doesn't move the
// time: after one accepted at 1000, a refused one at 1010 changes nothing, and the next passes
// from 1000 + kDoubleInsertDeleteMs on.
bool UiGenDoc::isDoubleInsertDelete(Editor& editor) {
    // nowMs, when set, replaces the real clock, so time can be controlled from outside.
    const std::int64_t now = nowMs ? nowMs() : rowsNowMs();
    const std::int64_t elapsed = now - editor.lastInsertDeleteMs;
    LogService::info("  elapsed " + std::to_string(elapsed));
    if (elapsed >= kDoubleInsertDeleteMs) {
        editor.lastInsertDeleteMs = now;
        return false;
    }
    LogService::info("  double insert/delete");
    return true;
}

// Stores a blank row at the given order, then adds its card. A store error returns before the
// cards are touched; a card error comes after the row is stored, so the cards are then built again
// from the store.
std::string UiGenDoc::insertRow(GenControls& controls, std::int64_t rowOrder, const std::shared_ptr<Editor>& editor) {
    EditorBusy busy(editor);
    if (!busy.acquired()) return "";
    LogService::infoTitle("Action Insert row " + std::to_string(rowOrder));
    if (isDoubleInsertDelete(*editor)) return "";
    if (!doc) return "ERROR _insertRow: doc is null";
    Result<DocRow> row = DocRowLDAO::rowInsertBlank(*doc, rowOrder);
    if (!row.ok()) return row.error();
    displayRowsInDoc(*doc);
    if (std::string e = insertRowCard(controls, *doc, row.value(), editor); !e.empty()) {
        rebuildCards(controls, *doc, editor);
        patched(editor, controls);
        return e;
    }
    return patched(editor, controls);
}

// Adds the card of a row that is already in the store but not yet on the screen. With "cardsBegin"
// at 5 and "cardsEnd" at 9 there are three cards and four places; a row with order 2 goes to index
// 7, and the old cards 2 and 3 become 3 and 4.
std::string UiGenDoc::insertRowCard(GenControls& controls, const Doc& d, const DocRow& row,
                                    const std::shared_ptr<Editor>& editor) {
    const int b = findControl(controls, kCardsBegin);
    const int e = findControl(controls, kCardsEnd);
    if (b < 0 || e < 0) return "ERROR _insertRowCard: fieldName 'cardsBegin' or 'cardsEnd' not found";
    const std::int64_t o = row.rowOrder;
    // One more than the number of cards, since the new one may also go after the last, right
    // before "cardsEnd".
    const std::int64_t places = e - b;
    if (o < 1 || o > places)
        return "ERROR _insertRowCard: row.rowOrder " + std::to_string(o) + " not in range [1, " +
               std::to_string(places) + "]";
    Result<std::int64_t> count = DocRowLDAO::count(d);
    if (!count.ok()) return count.error();
    // The store already counts the new row, so it must hold exactly one row more than there are
    // cards. Checked before the insert, so a mismatch is reported with the cards still unchanged.
    if (count.value() != places)
        return "ERROR _insertRowCard: countInDoc (" + std::to_string(count.value()) + ") != countInUI + 1 (" +
               std::to_string(places) + ")";
    LogService::info("_insertRowCard: row.rowOrder " + std::to_string(o) + " in range [1, " + std::to_string(places) +
                     "] => indexControl " + std::to_string(b + o));
    controls.insert(controls.begin() + b + o, cardControl(d, row, editor));
    // Starts after the new card, which already has its right index. For a card added at the end
    // the range is empty and nothing is renumbered.
    if (std::string failure = renumberCards(controls, b, o + 1, count.value(), +1); !failure.empty())
        return "ERROR _insertRowCard(rowOrder " + std::to_string(o) + "): " + failure;
    return "";
}

// Deletes the row in the store, then its card, then refreshes the totals. If the store refuses,
// the cards stay as they are.
std::string UiGenDoc::deleteRow(GenControls& controls, std::int64_t rowOrder, const std::shared_ptr<Editor>& editor) {
    EditorBusy busy(editor);
    if (!busy.acquired()) return "";
    LogService::infoTitle("Action DeleteRow row " + std::to_string(rowOrder));
    if (isDoubleInsertDelete(*editor)) return "";
    if (!doc) return "ERROR _deleteRow: doc is null";
    lastError = DocRowLDAO::rowDelete(*doc, rowOrder);
    displayRowsInDoc(*doc);
    if (!lastError.empty()) return lastError;
    if (std::string e = deleteRowCard(controls, rowOrder); !e.empty()) {
        rebuildCards(controls, *doc, editor);
        updateTotals(controls, *doc);
        patched(editor, controls);
        return e;
    }
    updateTotals(controls, *doc);
    return patched(editor, controls);
}

// Removes card n and moves the later ones up. With "cardsBegin" at 5, "cardsEnd" at 9 and n = 2,
// index 7 is erased, and the old card 3, now in second place, gets index 2. The checks before the
// erase leave the list untouched when they fail.
std::string UiGenDoc::deleteRowCard(GenControls& controls, std::int64_t n) {
    const int b = findControl(controls, kCardsBegin);
    const int e = findControl(controls, kCardsEnd);
    if (b < 0 || e < 0) return "ERROR _deleteRowCard: fieldName 'cardsBegin' or 'cardsEnd' not found";
    const std::string order = std::to_string(n);
    if (n < 1 || n > e - b - 1)
        return "ERROR _deleteRowCard: rowOrder " + order + " out of range [1, " + std::to_string(e - b - 1) + "]";
    const std::int64_t i = b + n;
    if (i >= static_cast<std::int64_t>(controls.size()))
        return "ERROR _deleteRowCard: rowOrder " + order + " => indexControl " + std::to_string(i) +
               " >= list.length " + std::to_string(controls.size());
    const GenControlPtr& c = controls[static_cast<std::size_t>(i)];
    if (c->controlType != GenControlType::genCard)
        return "ERROR _deleteRowCard: rowOrder " + order + " control.controlType " + rowsControlType(c->controlType) +
               " != GenControlType.genCard";
    if (!c->genCard) return "ERROR _deleteRowCard: rowOrder " + order + " control.genCard is null";
    // The card found by its place must also carry that number; otherwise the card of another row
    // would disappear from the screen.
    if (c->genCard->index != n)
        return "ERROR _deleteRowCard: rowOrder " + order + " control.genCard!.index (" +
               std::to_string(c->genCard->index) + ") != rowOrder (" + order + ")";
    LogService::info("_deleteRowCard: rowOrder " + order + " => indexControl " + std::to_string(i));
    // c refers to an element of this list, so it must not be used after the erase.
    controls.erase(controls.begin() + i);
    // e is still the place of "cardsEnd" before the erase, so the last remaining card is e - b -
    // 2: for 5 and 9 that is 2.
    if (std::string failure = renumberCards(controls, b, n, e - b - 2, -1); !failure.empty())
        return "ERROR _deleteRowCard(rowOrder " + order + "): " + failure;
    return "";
}

// Shifts the index of the cards at places first to last by step, and checks that each then equals
// its place. It stops at the first one that doesn't fit, with the earlier ones already changed, so
// after an error the callers build the cards again.
std::string UiGenDoc::renumberCards(GenControls& controls, int b, std::int64_t first, std::int64_t last, int step) {
    for (std::int64_t p = first; p <= last; ++p) {
        const std::int64_t at = b + p;
        const std::string head = "rowOrder " + std::to_string(p);
        if (at >= static_cast<std::int64_t>(controls.size()))
            return head + " => indexControl " + std::to_string(at) + " >= list.length " + std::to_string(controls.size());
        const GenControlPtr& c = controls[static_cast<std::size_t>(at)];
        const std::string where = head + " control[" + std::to_string(at) + "]";
        if (c->controlType != GenControlType::genCard)
            return where + ".controlType " + rowsControlType(c->controlType) + " != GenControlType.genCard";
        if (!c->genCard) return where + ".genCard is null";
        // Changes the card object itself, which its actions look at when they run, so they act on
        // the new order without being made again.
        c->genCard->index += step;
        if (c->genCard->index != p)
            return where + ".genCard!.index (" + std::to_string(c->genCard->index) + ") != i (" + std::to_string(p) + ")";
    }
    return "";
}

// Moves a row in the store, then takes its card out and puts a new one in at the target. For cards
// A, B, C, D and a move from 1 to 3, removing A leaves B, C, D, and inserting at 3 gives B, C, A,
// D.
std::string UiGenDoc::moveRow(GenControls& controls, std::int64_t rowId, std::int64_t from, std::int64_t to,
                              const std::shared_ptr<Editor>& editor) {
    // A card dropped on itself stays where it is.
    if (from == to) return "";
    EditorBusy busy(editor);
    if (!busy.acquired()) return "";
    LogService::infoTitle("Move Row draggedIndex " + std::to_string(from) + ", droppedIndex " + std::to_string(to));
    if (!doc) return "ERROR _moveRow: doc is null";
    // Read before the move, so a row that doesn't exist or can't be read stops the action while
    // the store is still unchanged.
    Result<std::optional<DocRow>> moved = DocRowLDAO::getSync(rowId);
    if (!moved.ok()) return moved.error();
    if (!moved.value()) return "ERROR _moveRow: movedRow_id " + std::to_string(rowId) + " not found";
    if (std::string e = DocRowLDAO::rowMove(*doc, from, to); !e.empty()) {
        displayRowsInDoc(*doc);
        return e;
    }
    displayRowsInDoc(*doc);
    std::string failure = deleteRowCard(controls, from);
    if (failure.empty()) {
        DocRow row = std::move(*moved.value());
        // The row was read before the move and still has its old order; insertRowCard places the
        // card by this field.
        row.rowOrder = to;
        failure = insertRowCard(controls, *doc, row, editor);
    }
    // The store has already moved the row, so a failure on the screen is mended from the stored
    // rows, and the message is still returned.
    if (!failure.empty()) {
        rebuildCards(controls, *doc, editor);
        patched(editor, controls);
        return failure;
    }
    return patched(editor, controls);
}

// The way back when cards can't be patched one by one: drops what stands between the markers and
// builds the cards from the stored rows. The markers stay, so later inserts and deletes still find
// their place.
void UiGenDoc::rebuildCards(GenControls& controls, const Doc& d, const std::shared_ptr<Editor>& editor) {
    const int b = findControl(controls, kCardsBegin);
    const int e = findControl(controls, kCardsEnd);
    // Also covers a missing "cardsEnd", whose -1 is below a found b.
    if (b < 0 || e < b) return;
    LogService::error("UiGenDocForm: the cards of " + logIds(d) + " are built again from the stored rows");
    controls.erase(controls.begin() + b + 1, controls.begin() + e);
    Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDoc(d);
    if (!rows.ok()) {
        // The old cards are already gone, so the error stands in their place and shows why there
        // are none.
        controls.insert(controls.begin() + b + 1, getErrorControls(rows.error()).front());
        return;
    }
    GenControls cards;
    for (const DocRow& row : rows.value()) cards.push_back(cardControl(d, row, editor));
    controls.insert(controls.begin() + b + 1, cards.begin(), cards.end());
}

// Adds a sheet with a row of titles and a row of values, and below it a text for the payment
// detail. The value cells are named "v" plus the column, such as "vQty", and updateTotals finds
// them by that name. The paid column exists only when the journal takes payments.
void UiGenDoc::addTotals(GenControls& controls, const Doc& d) {
    const bool paid = rowsInputPayment(d);
    std::vector<std::string> titles = {TS::l("504^Qty"), TS::l("3021^Base"), TS::l("280^VAT"), TS::l("882^Total")};
    std::vector<std::string> names = {"Qty", "Base", "Vat", "Total"};
    if (paid) {
        titles.push_back(TS::l("273^Paid"));
        names.push_back("Paid");
    }
    Result<NeskaSheet> made = NeskaSheet::create(
        {.titles = titles,
         .types = std::vector<SheetColumnType>(titles.size(), SheetColumnType::Control),
         .rowHeight = 33,
         .isHeaderVisible = false,
         .isHoverEnabled = false});
    // Without the sheet there is no "labelTotals" either; code that inserts before the totals then
    // inserts at the end.
    if (!made.ok()) {
        controls.push_back(getErrorControls(made.error()).front());
        return;
    }
    auto sheet = std::make_shared<NeskaSheet>(std::move(made).value());
    sheet->isScrollable = false;
    const TextStyle style{.color = kRowsBlack, .fontSize = 13, .fontWeight = 700};
    SheetRow head;
    SheetRow values;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        head.push_back(sheetCellOf(GenControl::text(
            titles[i], {.fieldName = "t" + names[i], .textAlign = GenTextAlign::right, .textStyle = style})));
        values.push_back(sheetCellOf(GenControl::text(
            "0.00", {.fieldName = "v" + names[i], .textAlign = GenTextAlign::right,
                     .textStyle = TextStyle{.color = kRowsBlack, .fontSize = 13}})));
    }
    if (std::string e = sheet->addData(std::move(head)); !e.empty()) LogService::error("UiGenDocForm._addTotals: " + e);
    if (std::string e = sheet->addData(std::move(values)); !e.empty()) LogService::error("UiGenDocForm._addTotals: " + e);
    sheet->fixColumnsPixelWidths({80, 90});
    sheet->autoColumnsPixelWidths = false;
    controls.push_back(GenControl::neskaSheetViewer(std::move(sheet), "", kLabelTotals));
    GenControlPtr payments = GenControl::text("", {.fieldName = kPayments,
                                                   .textStyle = TextStyle{.color = kRowsBlack, .fontSize = 16}});
    // A fixed-width font, so that text lined up with spaces keeps its columns.
    payments->textStyle->fontFamily = "Consolas";
    controls.push_back(std::move(payments));
}

// Fills in the figures and the payment detail. The list itself isn't changed, only the controls it
// points to, so the caller still has to send it to the page.
void UiGenDoc::updateTotals(const GenControls& controls, const Doc& d) {
    const bool paid = rowsInputPayment(d);
    if (const GenControlPtr viewer = Field::getControl(controls, kLabelTotals)) {
        const auto set = [&](const char* name, std::string text) {
            // A cell that doesn't exist is passed over, so a sheet made without the paid column
            // does no harm here.
            if (GenControlPtr c = rowsSheetControl(controls, name)) c->label = std::move(text);
        };
        Result<double> qty = DocLDAO::getTotalQtySync(d);
        set("vQty", qty.ok() ? NumericTools::removeZeroDecimals(qty.value(), 4) : std::string("?"));
        // The sheet shows "?" for a quantity that can't be read, so that it isn't taken for a real
        // 0.
        if (!qty.ok()) LogService::error("UiGenDocForm._updateTotals: " + qty.error());
        set("vBase", NumericTools::formatFixed(DocLDAO::getTotalBaseAmount(d), 2));
        set("vVat", NumericTools::formatFixed(DocLDAO::getTotalVatAmount(d), 2));
        set("vTotal", NumericTools::formatFixed(d.amountToPay, 2));
        if (paid) set("vPaid", NumericTools::formatFixed(d.amountPaid, 2));
        // The new texts may be wider or narrower than the old ones, so the widths are computed
        // again after the cells are set.
        if (viewer->neskaSheet) viewer->neskaSheet->computeColumnsPixelWidths();
    }
    if (const GenControlPtr payments = Field::getControl(controls, kPayments)) {
        // Cleared and hidden first, so that each early return below leaves no old detail on the
        // screen.
        payments->label.clear();
        payments->isVisible = false;
        if (!paid) return;
        // A failure here costs only the payment detail; it is logged, and the totals set above
        // stay.
        try {
            if (d.docPayments().empty()) return;
            Result<std::string> detail = DocLDAO::getDetailPayments(d);
            if (!detail.ok()) {
                LogService::error("UiGenDocForm._updateTotals: " + detail.error());
                return;
            }
            payments->label = detail.value();
            payments->isVisible = !payments->label.empty();
        } catch (const std::exception& e) {
            LogService::error("UiGenDocForm._updateTotals: " + std::string(e.what()));
        }
    }
}

// Writes the rows as a table of fixed-width columns to the log, in the order the store gives them.
// It changes nothing, and a failed read is only logged.
void UiGenDoc::displayRowsInDoc(const Doc& d) {
    // Reads every row: for debugging only.
    if (LogService::logLevel > 1) return;
    Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDocSync(d);
    if (!rows.ok()) {
        LogService::error("displayRowsInDoc: " + rows.error());
        return;
    }
    // Used for both the title and the rows, so that the quantity columns stand under their
    // numbers.
    const std::int64_t sizes = Count::get("SIZE");
    LogService::info("----- displayRowsInDoc -----");
    std::string title = rowsPad("#", 2, true) + " " + rowsPad("order", 5, true) + " " + rowsPad("itemId", 20, false) +
                        " " + rowsPad("size", 5, false) + " " + rowsPad("color", 5, false) + " " +
                        rowsPad("price", 8, true) + " " + rowsPad("%", 8, true) + " " + rowsPad("qty", 5, true);
    for (std::int64_t i = 0; i < sizes; ++i) title += " " + rowsPad(std::to_string(i + 1), 3, true);
    LogService::info(title + " " + rowsPad("amount", 10, true) + " " + rowsPad("toPay", 10, true));
    for (std::size_t r = 0; r < rows->size(); ++r) {
        const DocRow& row = rows->at(r);
        // The first column is the place in the list, counted from 0, and the second the stored
        // order. Side by side they show gaps or doubles in the order.
        std::string line = rowsPad(std::to_string(r), 2, true) + " " + rowsPad(std::to_string(row.rowOrder), 5, true) +
                           " " + rowsPad(row.itemId, 20, false) + " " + rowsPad(row.size, 5, false) + " " +
                           rowsPad(row.colorId, 5, false) + " " + rowsPad(rowsNumber(row.unitPrice), 8, true) + " " +
                           rowsPad(rowsNumber(row.discountPc), 8, true) + " " + rowsPad(rowsNumber(row.qty), 5, true);
        for (std::int64_t i = 0; i < sizes; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            // A row may hold fewer quantities than there are columns; the missing ones count as 0
            // and, like real zeros, print as blanks.
            const double q = k < row.qtys.size() ? row.qtys[k] : 0.0;
            line += " " + rowsPad(q == 0.0 ? std::string() : NumericTools::removeZeroDecimals(q, 3), 3, true);
        }
        LogService::info(line + " " + rowsPad(rowsNumber(row.amount), 10, true) + " " +
                         rowsPad(rowsNumber(row.amountVatIncluded), 10, true));
    }
}

}  // namespace neska
