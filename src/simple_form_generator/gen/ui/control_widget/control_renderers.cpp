/*
 * Calls registerListControl() as the single step of installing the control renderers.
 */
#include "simple_form_generator/gen/ui/control_widget/control_renderers.h"

#include "simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {

void installControlRenderers() { registerListControl(); }

}  // namespace neska
