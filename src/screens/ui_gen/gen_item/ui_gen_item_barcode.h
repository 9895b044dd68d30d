#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

struct Barcode;

// The barcode a text field of the form stands for. Kept beside the field rather than parsed back
// from its name: a code or size may hold any character.
struct BarcodeSlot {
    std::int64_t id = 0;  // 0: the field of a new barcode
    std::string itemId;
    std::string colorId;
    std::string size;
    std::int64_t sizeIndex = -1;  // -1 without sizes
};

// One built form: its fields' barcodes and whether a stored size index was found wrong. Each form
// has its own, so two open forms never see each other's state.
struct BarcodeForm {
    bool isSizeIndexError = false;
    std::vector<std::pair<std::weak_ptr<GenControl>, BarcodeSlot>> fields;
    // The place in fields of each field's control, checked against the weak pointer.
    std::unordered_map<const GenControl*, std::size_t> places;

    const BarcodeSlot* find(const GenControl* control) const;
};

// The barcodes of one item: one text field per barcode and one for a new barcode, for every
// colour and size of the item. Opened under an item (parentId, parentTableName "Item").
class UiGenItemBarcode : public GenListForm {
public:
    UiGenItemBarcode();

    // "520^Barcodes" for parentId 0, else "521^Barcodes for {0}" with the item code (or the id).
    Task<std::string> genFormGetTitle(GenRequest r) override;
    // parentId: the item's fields, grouped by colour then size, and Save and Cancel.
    Task<GenControls> genFormGetControls(GenRequest r) override;
    // Writes the changed barcodes in one transaction and answers 1; answers 0 with lastError
    // naming the barcodes when one names a record that is gone or belongs elsewhere, or a text
    // that is taken. Then an export run, in a cloud folder.
    Task<std::int64_t> genFormSave(GenRequest r) override;

    // The form the controls were built as; null for controls of no open barcode form.
    std::shared_ptr<const BarcodeForm> formOf(const GenControls& controls) const;

    // Opens the barcode form of the item (local id) from a page and waits for it to close;
    // answers "{CMD:REFRESH}", or "" when the page was gone before the form opened.
    static Task<std::string> openForItem(PageRef context, std::int64_t itemLocalId);

    // The field name of a barcode control, as the user's saved layouts know it.
    static std::string fieldNameOf(const BarcodeSlot& slot, const std::string& itemCode);

private:
    std::shared_ptr<BarcodeForm> formFor(const GenControls& controls) const;
    void addBarcodes(GenControls& controls, BarcodeForm& form, const std::shared_ptr<BarcodeForm>& shared,
                     const std::vector<Barcode>& barcodes, const BarcodeSlot& base);
    GenControlPtr addBarcode(BarcodeForm& form, const std::shared_ptr<BarcodeForm>& shared, const BarcodeSlot& slot,
                             const std::string& text);

    std::vector<std::weak_ptr<BarcodeForm>> forms_;
};

}  // namespace neska
