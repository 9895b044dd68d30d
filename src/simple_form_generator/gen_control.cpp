/*
 * Builds the objects that describe a form's icons and fields. GenControl takes its settings from
 * an Init struct, and text() is a factory that fills just the part of Init a text field uses.
 */
#include "simple_form_generator/gen_control.h"

#include <uuid/uuid.h>

namespace neska {

std::string newUuidV4() {
    uuid_t id;
    uuid_generate_random(id);
    // 36 characters of UUID text plus the terminating zero.
    char text[37];
    uuid_unparse_lower(id, text);
    return text;
}

// An empty uniqueId is replaced by a new random UUID, so icons made without an id can still be
// told apart. Inside the parentheses of the initializers the names mean the parameters, which hide
// the members of the same name.
GenExpandIcon::GenExpandIcon(GenIcon icon, std::string iconTextKey, std::string text, GenValidate validate,
                             std::string uniqueId)
    : uniqueId(uniqueId.empty() ? newUuidV4() : std::move(uniqueId)),
      text(std::move(text)),
      iconTextKey(std::move(iconTextKey)),
      icon(std::move(icon)),
      validate(std::move(validate)) {}

// init is taken by value, so its strings and callbacks can be moved out. initialValue feeds three
// members: two copy it and value, the last, moves it. Members are initialized in the order the
// class declares them, not the order written here, so value has to be declared after initialValue
// and previousValue, or they would copy a moved-from value.
GenControl::GenControl(GenControlType controlType, Init init)
    : controlType(controlType),
      buttonType(init.buttonType),
      fieldName(std::move(init.fieldName)),
      label(std::move(init.label)),
      labelWidth(init.labelWidth),
      format(std::move(init.format)),
      initialValue(init.initialValue),
      previousValue(init.initialValue),
      value(std::move(init.initialValue)),
      textStyle(std::move(init.textStyle)),
      textAlign(init.textAlign),
      childTableName(std::move(init.childTableName)),
      subForm(std::move(init.subForm)),
      parentId(init.parentId),
      onChanged(std::move(init.onChanged)),
      validate(std::move(init.validate)),
      backColor(init.backColor),
      buttonStyle(std::move(init.buttonStyle)),
      dropdownItems(std::move(init.dropdownItems)),
      dropdownDisplayList(init.dropdownDisplayList),
      dropdownDisplayControl(init.dropdownDisplayControl),
      isMultiline(init.isMultiline),
      maxLines(init.maxLines),
      isReadOnly(init.isReadOnly),
      isNotEmpty(init.isNotEmpty),
      isEmail(init.isEmail),
      isNumeric(init.isNumeric),
      isInt(init.isInt),
      isButtons(init.isButtons),
      isSmall(init.isSmall),
      isVisible(init.isVisible),
      isTag(init.isTag),
      showLoadingForValidate(init.showLoadingForValidate),
      maxLength(init.maxLength),
      widthPercentage(init.widthPercentage),
      genCard(std::move(init.genCard)),
      pdfFilePath(std::move(init.pdfFilePath)) {}

GenControlPtr GenControl::text(std::string label, TextArgs args) {
    // Init fields not named here keep their defaults. Designated initializers must follow the
    // order in which Init declares its fields, so a new one has to go in at its place.
    return std::make_shared<GenControl>(GenControlType::text, Init{.fieldName = std::move(args.fieldName),
                                                                   .label = std::move(label),
                                                                   .textStyle = std::move(args.textStyle),
                                                                   .textAlign = args.textAlign,
                                                                   .widthPercentage = args.widthPercentage});
}

}  // namespace neska
