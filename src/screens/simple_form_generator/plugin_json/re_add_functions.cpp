/*
 * Gives the controls that came back from a plug-in the callbacks of the controls that were handed
 * over, pairing the two trees level by level. reAddFunctions pairs two lists and passes each pair
 * to reAddFunction, which goes down into the card and the sheet. A card's columns lead back to
 * reAddFunctions, so nested controls are reached by recursion. The returned objects are changed
 * through their pointers, while the given ones are only read.
 */
#include "screens/simple_form_generator/plugin_json/re_add_functions.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"

namespace neska {
namespace {

void reAddCard(GenCard& returned, const GenCard& given) {
    // Cards of different ids count as unrelated: neither the actions nor the columns below them
    // are compared.
    if (returned.uniqueId != given.uniqueId) return;
    returned.select = given.select;
    for (GenCardAction& action : returned.actions) {
        for (const GenCardAction& g : given.actions) {
            if (g.uniqueId == action.uniqueId) {
                action.onPressed = g.onPressed;
                break;
            }
        }
    }
    for (GenCardColumn& column : returned.columns) {
        for (const GenCardColumn& g : given.columns) {
            if (g.uniqueId == column.uniqueId) {
                column.controls = reAddFunctions(column.controls, g.controls);
                break;
            }
        }
    }
}

void reAddSheet(const NeskaSheet& returned, const NeskaSheet& given) {
    const SheetRows& rows = returned.data();
    const SheetRows& givenRows = given.data();
    // Cells are compared only within the same row index, so a control that moved to another row
    // finds no match, and rows beyond the shorter sheet are skipped.
    for (size_t r = 0; r < rows.size() && r < givenRows.size(); ++r) {
        for (const SheetCell& cell : rows[r]) {
            GenControlPtr control = genControlOf(cell);
            if (!control) continue;
            for (const SheetCell& g : givenRows[r]) {
                GenControlPtr match = genControlOf(g);
                if (match && match->fieldName == control->fieldName) {
                    reAddFunction(*control, *match);
                    break;
                }
            }
        }
    }
}

}  // namespace

GenControls reAddFunctions(const GenControls& returned, const GenControls& given) {
    GenControls out;
    out.reserve(returned.size());
    // A form's list is matched through an index; a card column's few controls one by one. Of two
    // given controls of one field name, the first.
    constexpr std::size_t kIndexFrom = 16;
    // The keys are views into the given controls' names and the values plain pointers, so the
    // index holds only while the given controls live and keep their names.
    std::unordered_map<std::string_view, const GenControl*> byName;
    if (given.size() >= kIndexFrom) {
        byName.reserve(given.size());
        // emplace leaves a key that is already there alone, which gives the same winner as the
        // break in the loop below.
        for (const GenControlPtr& g : given)
            if (g) byName.emplace(g->fieldName, g.get());
    }
    for (const GenControlPtr& r : returned) {
        if (!r) continue;
        const GenControl* match = nullptr;
        if (given.size() >= kIndexFrom) {
            if (auto it = byName.find(r->fieldName); it != byName.end()) match = it->second;
        } else {
            for (const GenControlPtr& g : given) {
                if (g && g->fieldName == r->fieldName) {
                    match = g.get();
                    break;
                }
            }
        }
        // A control without a match still goes into the list, with the callbacks it arrived with.
        if (match) reAddFunction(*r, *match);
        out.push_back(r);
    }
    return out;
}

void reAddFunction(GenControl& returned, const GenControl& given) {
    returned.validate = given.validate;
    returned.onChanged = given.onChanged;
    returned.select = given.select;
    returned.getArgs = given.getArgs;
    returned.key = given.key;
    if (returned.genCard && given.genCard) reAddCard(*returned.genCard, *given.genCard);
    std::vector<GenExpandIcon> icons;
    for (GenExpandIcon& icon : returned.expandIcons) {
        for (const GenExpandIcon& g : given.expandIcons) {
            if (g.uniqueId == icon.uniqueId) {
                // The callback is set before the icon is moved out, and the break ends the search
                // at once because the moved-from icon's id can no longer be compared.
                icon.validate = g.validate;
                icons.push_back(std::move(icon));
                break;
            }
        }
    }
    returned.expandIcons = std::move(icons);
    if (returned.neskaSheet && given.neskaSheet) reAddSheet(*returned.neskaSheet, *given.neskaSheet);
}

// The list is taken by value, so a caller's own copy is not altered; an entry without a match
// keeps its select.
std::vector<GenMenuItem> reAddFunctionsMenuItems(std::vector<GenMenuItem> returned,
                                                 const std::vector<GenMenuItem>& given) {
    for (GenMenuItem& item : returned) {
        for (const GenMenuItem& g : given) {
            if (g.uniqueId == item.uniqueId) {
                item.select = g.select;
                break;
            }
        }
    }
    return returned;
}

}  // namespace neska
