#pragma once

#include <vector>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_menu_item.h"

namespace neska {

// What a plug-in hands back carries no host callbacks: they are given back from what was handed
// over. Controls match by field name; cards, actions, columns, expand icons and menu entries by
// uniqueId.

// A new list of the returned controls, in their order; each with a given match takes its
// callbacks and key (reAddFunction). Given controls the plug-in left out are dropped.
GenControls reAddFunctions(const GenControls& returned, const GenControls& given);
// In place: validate, onChanged, select, getArgs and key; the card's, its actions' and columns'
// callbacks; the expand icons' (unmatched icons are dropped); the controls of the sheet's cells.
void reAddFunction(GenControl& returned, const GenControl& given);
// The returned entries, in their order, each with the select of the given entry of its uniqueId.
std::vector<GenMenuItem> reAddFunctionsMenuItems(std::vector<GenMenuItem> returned,
                                                 const std::vector<GenMenuItem>& given);

}  // namespace neska
