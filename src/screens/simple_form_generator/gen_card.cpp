#include "screens/simple_form_generator/gen_card.h"

namespace neska {

namespace {
std::string idOrNew(std::string id) { return id.empty() ? newUuidV4() : id; }
}  // namespace

GenCardColumn::GenCardColumn(GenControls controls, int width, WidthType widthType, std::string uniqueId)
    : uniqueId(idOrNew(std::move(uniqueId))), width(width), widthType(widthType), controls(std::move(controls)) {}

GenCardColumn GenCardColumn::fixedWidth(GenControls controls, int width) {
    return GenCardColumn(std::move(controls), width, WidthType::fixedPixels);
}

GenCardColumn GenCardColumn::variableWidth(GenControls controls, int width) {
    return GenCardColumn(std::move(controls), width, WidthType::variablePercentage);
}

GenCardAction::GenCardAction(ArgbColor backColor, std::optional<GenIcon> icon, std::string label,
                             std::function<Task<std::string>()> onPressed, Args args)
    : uniqueId(idOrNew(std::move(args.uniqueId))),
      label(std::move(label)),
      textStyle(args.textStyle ? *args.textStyle : TextStyle{.color = 0xFFFFFFFF}),
      icon(std::move(icon)),
      backColor(backColor),
      onPressed(std::move(onPressed)),
      pluginOnPressed(std::move(args.pluginOnPressed)) {}

GenCard::GenCard(std::vector<GenCardColumn> columns, std::int64_t objectId, Args args)
    : uniqueId(idOrNew(std::move(args.uniqueId))),
      objectId(objectId),
      index(args.index),
      columns(std::move(columns)),
      backColor(args.backColor ? std::move(*args.backColor) : std::vector<ArgbColor>{0xFFFFFFFF}),
      backColorPressed(args.backColorPressed ? std::move(*args.backColorPressed) : std::vector<ArgbColor>{0xFFBDBDBD}),
      backColorOver(args.backColorOver ? std::move(*args.backColorOver) : std::vector<ArgbColor>{0xFFE0E0E0}),
      actions(std::move(args.actions)),
      isDraggable(args.isDraggable) {}

}  // namespace neska
