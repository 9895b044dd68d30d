#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/doc/doc_filters.h"
#include "store/dao_client/doc_list_ldao.h"

namespace neska {

struct Doc;
struct DocRow;
struct DocPayment;
class FieldDictionary;

// The screen of every commercial document and of the cash-drawer operations stored as documents
// ("NewDocument"). Its list shows one journal (or all) with a search, or the documents linked to
// the documents of its filters; its form edits the document held in `doc`. The operations are
// grouped by concern in the files beside this one: the list (ui_gen_doc_list.cpp), the form title
// and form (ui_gen_doc_form.cpp), save, delete, and the cash-drawer form
// (ui_gen_doc_form_cash_drawer.cpp).
//
// The preview beside the list is a screen part of its own (UiGenDocPreview).
//
// One object per login of a folder: the edited document, the filters, the chosen journal and the
// search text last while the user stays in the folder.
class UiGenDoc : public GenListForm {
public:
    UiGenDoc();
    ~UiGenDoc() override;

    // The document in the editor; null when none. Loaded by the form title and the form, read by
    // save and by the row editor (which may hold the same object); null again once terminated.
    std::shared_ptr<Doc> doc;
    DocFilters docFilters;
    // What the header's search field starts with when the header is built.
    std::string searchText;
    // The journal chosen in the header.
    std::string journalId;

    std::string recordClassName() const override;

    // --- List (ui_gen_doc_list.cpp) ---

    // "846^documents".
    Task<std::string> genListGetTitle(GenRequest r) override;
    // Filter mode (at least one filter): the search field and one row per filter. Journal mode:
    // the journal, the search field (hidden) and its toggle. Both end with the invisible
    // "roundPlusButton" whose validator refuses "+" without a journal.
    Task<GenControls> genListFirstControls(GenRequest r) override;
    // controls, count, offset: the documents linked to the current filter's document, or those of
    // the header's journal (all journals without one) matching the search, newest first.
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    // isSelect, objectId: the panel of UiGenDocPreview for that document.
    Task<GenControls> genPreviewGetControls(GenRequest r) override;

    // --- Form (ui_gen_doc_form.cpp, rows and totals in ui_gen_doc_form_rows.cpp) ---

    // objectId >= 1 loads the document into `doc`; a cash-drawer operation takes the cash-drawer
    // title.
    Task<std::string> genFormGetTitle(GenRequest r) override;
    // The editor: the title row, then the header, rows, totals and buttons of a document, or the
    // cash-drawer form of an operation; the error form when there is no document to edit.
    Task<GenControls> genFormGetControls(GenRequest r) override;
    // Always "{CMD:REFRESH}": the list is refreshed whenever the editor closes.
    Task<std::string> genFormNavigateBack(GenRequest r) override;

    // Sets `doc` for objectId (0: the held stored document, else a new one of the journal chosen
    // in the list's search controls, or in the header when there are none); on failure lastError.
    void getDocument(std::int64_t objectId, const std::optional<GenControls>& searchControls);
    // The header's summary line from the current control values, stored in "popupForm".
    static std::string setPopupFormSummary(const GenControls& controls, const Doc& doc);
    // The company currency of the journal's booking company.
    static std::string companyCurrency(const Doc& doc);
    // The totals sheet and the payment detail of the list, from the document as last committed.
    static void updateTotals(const GenControls& controls, const Doc& doc);
    // Log lines of the document's stored rows; only at debug level, since it reads every row.
    static void displayRowsInDoc(const Doc& doc);
    // The index of the last control of that name, -1 when none.
    static int findControl(const GenControls& controls, const std::string& fieldName);

    // The guard of row insertions and deletions: the clock it reads, in milliseconds.
    std::function<std::int64_t()> nowMs;
    static constexpr std::int64_t kDoubleInsertDeleteMs = 500;
    // Up to this many stored rows the editor shows them as cards, beyond it as a list.
    static constexpr std::int64_t kMaxCards = 50;
    static constexpr const char* kDbfRefusal = "Documents cannot be added in a DBF-bridged folder";

    // --- Save and delete (ui_gen_doc_save.cpp, ui_gen_doc_delete.cpp) ---

    // The document's local id; -1 when a started row was saved and the editor stays open; 0 with
    // lastError on a refusal.
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;

    // Pushes the form of tableName for objectId (parent "NewDocument", title bar shown) and
    // waits for its result.
    static Task<PageResult> openForm(PageRef context, std::string tableName, std::string title, std::int64_t objectId);

    // --- Cash drawer (ui_gen_doc_form_cash_drawer.cpp) ---

    // "143^Open cash drawer" (FC), "144^Close cash drawer" (CL), "145^Cash in/out" (any other).
    static std::string cashDrawerTitle(const std::string& posOperation);
    // What the cash operation form adds to the editor's form of an operation.
    struct CashDrawerFormArgs {
        // The journal drop-down "journalId" first, on the journals of type "CD".
        bool withJournal = false;
        bool journalReadOnly = false;
    };
    // The form of a cash-drawer operation: "date", "agentCode", "posOperation", "amount",
    // "comment", and for a closing the expected ("computed#i.MODE") and counted ("real#i.MODE")
    // amount of each payment line (the expected amount is the line's amountComputed).
    static GenControls cashDrawerControls(const Doc& doc, const CashDrawerFormArgs& args);
    static GenControls cashDrawerControls(const Doc& doc) { return cashDrawerControls(doc, {}); }
    // The closing's lines: one per point-of-sale mode in their order (the stored line of a mode
    // kept), then the stored lines of modes no longer offered. Throws the read's error.
    static std::vector<DocPayment> cashDrawerLines(const Doc& doc);
    // The validator of "amount": refuses a negative amount; copies it into the cash line.
    static std::string cashDrawerValidateAmount(const GenControls& controls);
    // Saves the operation objectId from its form: the id, or 0 with lastError.
    std::int64_t cashDrawerSave(const GenRequest& r);
    // Why an operation may not be stored in that journal: "" when it is of type "CD" and takes
    // payments.
    static std::string cashDrawerJournalRefusal(const std::string& journalId);
    // The form's fields into the operation: date, agent, operation (a transfer from the bank
    // becomes "TB"), comment, and the signed amount into its payment lines; for a closing one
    // line per counted amount, in the form's order. "" or the refusal; nothing is stored.
    static std::string cashDrawerApply(Doc& op, const GenControls& controls);
    // Stores the applied operation: its local id, or 0 with the store's refusal in error.
    static std::int64_t cashDrawerStore(Doc& op, std::string& error);

    // --- Shared ---

    // What a log line names of a document: its local id, journal and number, nothing of its
    // customer or rows.
    static std::string logIds(const Doc& doc);
    // The journal code the header holds ("" when none or no journal control).
    std::string headerJournalId(const GenControls& controls);
    // Controls to document: the form's fields read into `into`. A field whose control is absent
    // keeps its value. "" or why the document's payments could not be read.
    static std::string readControls(Doc& into, GenControls& controls);
    // The form holds a started row: the row control "row" and an item, a name, a unit price or a
    // quantity in the row fields.
    static bool hasStartedRow(const GenControls& controls);

    static constexpr const char* kNoJournal = "Please select a Journal before creating a new document.";
    static constexpr const char* kRowSavedNotTerminated =
        "The row is saved. The document is not terminated yet: Save again to terminate it.";
    static constexpr const char* kNegativeAmount =
        "The amount cannot be negative: the operation gives its sign.";

private:
    struct SearchDictionary;
    // Where the next page of the journal list starts, so that it is read by key.
    struct NextPage {
        std::optional<std::string> journalId;
        std::string search;
        std::int64_t offset = 0;
        DocListKey key;
    };
    // The ids listed for the current filter while its pages are read.
    struct FilterIds {
        std::int64_t docId = 0;
        std::vector<std::int64_t> ids;
    };

    std::weak_ptr<UiGenDoc> self();
    FieldDictionary& fieldDicSearch();
    GenControlPtr journalControl();
    GenControlPtr findJournalControl(const GenControls& controls);
    void toggleSearch(const GenControls& controls);
    Result<std::vector<Doc>> journalPage(const GenRequest& r, const std::string& journalCode, const std::string& search);
    Result<std::vector<Doc>> filterPage(const GenRequest& r, const DocFilter& filter, const std::string& search);
    GenControls filterRows();
    // What the editor built last shares with its handlers: the guard time and the action in
    // flight, so that one page runs one row action at a time.
    // A handler that changed the list's structure leaves it here and asks the page to fetch the
    // form again ("{CMD:REFRESH_ALL}"): the page's list is its own copy, so the next form build
    // of the same document answers this list, whose controls keep what the user typed.
    // The screen owns the editor of its latest build (editor_); the handlers of the controls hold
    // it weakly, since the editor holds those controls (live): a build that replaces it frees the
    // old list, and the old list's row actions then do nothing.
    struct Editor {
        std::int64_t docId = 0;
        std::int64_t lastInsertDeleteMs = 0;
        bool busy = false;
        bool pending = false;
        GenControls live;
    };
    // Marks the editor busy for one action; released when it goes.
    class EditorBusy {
    public:
        explicit EditorBusy(std::shared_ptr<Editor> editor);
        ~EditorBusy();
        EditorBusy(const EditorBusy&) = delete;
        EditorBusy& operator=(const EditorBusy&) = delete;
        bool acquired() const { return acquired_; }

    private:
        std::shared_ptr<Editor> editor_;
        bool acquired_ = false;
    };

    GenControls formGetControls(std::int64_t objectId, const std::optional<GenControls>& searchControls);
    void mainFormControls(GenControls& controls, Doc& doc, const std::shared_ptr<Editor>& editor);
    void addThirdParty(GenControls& controls, const Doc& doc);
    void addPopupForm(GenControls& controls, const Doc& doc);
    void addCurrency(GenControls& controls, const Doc& doc);
    void addBtnPaySaveOrUndelete(GenControls& controls, const Doc& doc, const std::shared_ptr<Editor>& editor);

    // Rows and totals (ui_gen_doc_form_rows.cpp).
    void addRowsPart(GenControls& controls, Doc& doc, const std::shared_ptr<Editor>& editor);
    GenControlPtr cardControl(const Doc& doc, const DocRow& row, const std::shared_ptr<Editor>& editor);
    void addBtnAddRow(GenControls& controls, const std::shared_ptr<Editor>& editor);
    std::string addRowEdit(GenControls& controls, const std::shared_ptr<Editor>& editor);
    static void removeRowEdit(GenControls& controls);
    static void addTotals(GenControls& controls, const Doc& doc);
    bool isDoubleInsertDelete(Editor& editor);
    std::string insertRowCard(GenControls& controls, const Doc& doc, const DocRow& row,
                              const std::shared_ptr<Editor>& editor);
    static std::string deleteRowCard(GenControls& controls, std::int64_t rowOrder);
    static std::string renumberCards(GenControls& controls, int begin, std::int64_t first, std::int64_t last, int step);
    // After a check failed once the store changed: the cards are built again from the stored rows.
    void rebuildCards(GenControls& controls, const Doc& doc, const std::shared_ptr<Editor>& editor);

    std::string validateThirdParty(GenControls controls);
    static std::string validateCurrencyCode(const GenControls& controls);
    static std::string validateCurrencyRate(const GenControls& controls);
    std::string validateBtnAddRow(GenControls& controls, const std::shared_ptr<Editor>& editor);
    std::string validateBtnSaveRow(GenControls& controls, const std::shared_ptr<Editor>& editor);
    std::string validateBtnDeleteRow(GenControls& controls, const std::shared_ptr<Editor>& editor);
    std::string insertRow(GenControls& controls, std::int64_t rowOrder, const std::shared_ptr<Editor>& editor);
    std::string deleteRow(GenControls& controls, std::int64_t rowOrder, const std::shared_ptr<Editor>& editor);
    std::string moveRow(GenControls& controls, std::int64_t rowId, std::int64_t from, std::int64_t to,
                        const std::shared_ptr<Editor>& editor);
    static Task<std::string> onPay(std::weak_ptr<UiGenDoc> weak, std::shared_ptr<Editor> editor, GenControls controls,
                                   PageRef context);

    static Task<std::optional<std::string>> onFilterSearch(std::weak_ptr<UiGenDoc> weak, GenControls controls);
    static Task<std::string> onJournalChosen(std::weak_ptr<UiGenDoc> weak, GenControls controls);
    static Task<std::optional<std::string>> onJournalSearch();
    static Task<std::string> onToggle(std::weak_ptr<UiGenDoc> weak, GenControls controls);
    static Task<std::string> onActivateFilter(std::weak_ptr<UiGenDoc> weak, GenControls controls, int index);
    static Task<std::string> onRemoveFilter(std::weak_ptr<UiGenDoc> weak, int index);
    static Task<std::string> onPlus(std::weak_ptr<UiGenDoc> weak, GenControls controls);

    // Answers the patched list to the page's next fetch; the command that asks for it.
    static std::string patched(const std::shared_ptr<Editor>& editor, const GenControls& controls,
                               const std::string& focus = {});

    std::unique_ptr<SearchDictionary> fieldDicSearch_;
    std::shared_ptr<Editor> editor_;
    std::optional<NextPage> nextPage_;
    std::optional<FilterIds> filterIds_;
};

}  // namespace neska
