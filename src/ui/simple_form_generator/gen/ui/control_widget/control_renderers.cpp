/*
 * Fills the renderer registry by calling the register function of one control family after the
 * other. The date picker and the drop-downs, for example, each store a factory under their
 * GenControlType in the single RendererRegistry instance. Registering builds no widget; that
 * happens when a factory is called with a slot and a parent.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"

#include "ui/simple_form_generator/gen/ui/control_widget/chart_control.h"
#include "ui/simple_form_generator/gen/ui/control_widget/check_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/date_time_picker.h"
#include "ui/simple_form_generator/gen/ui/control_widget/dropdown_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/folder_picker.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/image_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/layout_designer_control.h"
#include "ui/simple_form_generator/gen/ui/control_widget/media_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/popup_form.h"
#include "ui/simple_form_generator/gen/ui/control_widget/sheet_viewer.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_field.h"

namespace neska {

// A new control family has to be added to this list by hand, as nothing here looks for register
// functions by itself.
void installControlRenderers() {
    registerListControl();
    registerTextFieldControl();
    registerTextControls();
    registerCheckControls();
    registerDateTimePickerControl();
    registerDropdownControls();
    registerPopupFormControl();
    registerImageControls();
    registerMediaControls();
    registerChartControl();
    registerSheetViewerControl();
    registerLayoutDesignerControl();
    installFolderPicker();
}

}  // namespace neska
