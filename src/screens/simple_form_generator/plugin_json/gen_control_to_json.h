#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/sheet/header_layout.h"
#include "model/sheet/sheet_cell.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/plugin_json/plugin_json.h"

namespace neska {

class NeskaSheet;

// The objects a plug-in receives. Every key is written, in a fixed order; an absent value is
// null, an absent nested object {}. Host callbacks and screen keys are always null.

// The 53 keys of a control. An empty field name goes out as "fn_" and a new UUID (the control
// keeps its empty name).
PluginJson controlToJson(const GenControl& control);
PluginJson controlsToJson(const GenControls& controls);

// "#AARRGGBB", or "#RRGGBB" when the alpha is 0.
std::string colorToHex(ArgbColor color);
// none: null; a date-time its ISO text; a button value {"isSelected": ..}; an icon its object;
// a chart its map; anything else unchanged.
PluginJson serializeValue(const GenValue& value);
PluginJson sheetCellToJson(const SheetCell& cell);
PluginJson textStyleToJson(const std::optional<TextStyle>& style);
// {} for none and for a name the icon font does not know.
PluginJson iconToJson(const std::optional<GenIcon>& icon);
PluginJson buttonStyleToJson(const ButtonStyles* style);
PluginJson paddingToJson(const EdgeInsets& padding);
PluginJson expandIconsToJson(const std::vector<GenExpandIcon>& icons);

PluginJson genCardToJson(const GenCard* card);
PluginJson columnToJson(const GenCardColumn& column);
PluginJson actionToJson(const GenCardAction& action);

PluginJson neskaSheetToJson(const NeskaSheet* sheet);
PluginJson headerLayoutToJson(const std::optional<HeaderLayout>& layout);
PluginJson columnToJsonForHeader(const HeaderColumn& cell);

}  // namespace neska
