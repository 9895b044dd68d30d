#include "ui_gen/register_gen_list_form.h"

#include "simple_form_generator/gen_list_form.h"

namespace neska {

// The screens themselves are added here as they are built.
void RegisterGenListForm::common() {}

void RegisterGenListForm::folder() {}

}  // namespace neska
