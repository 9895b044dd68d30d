/*
 * Holds sample plug-in sources as text constants and hands them out by function type. Each
 * constant is a complete script with its own explanatory comments, and nothing here parses or runs
 * it. A table built on first use pairs each type name with its script; one function returns the
 * whole table, the other searches it and answers a pointer to the matching entry. The table is
 * never changed after it is built, so both can be called in any order.
 */
#include "logic/plugin/plugin_examples.h"

#include <string>
#include <vector>

namespace neska {

namespace {

// The first '@unit' control decides and later ones are not looked at: a value of 0 answers 'Unit
// is required', 5 answers ''. A form without that field is accepted. As in the other raw literals
// here, the script starts right after the opening parenthesis and ends at the first closing
// parenthesis followed by a double quote, so the script itself must not contain that pair.
const char* const kValidate = R"(// Validates a field of a form: runs when the field is checked, before or after the form's own check.
// controls: the form's controls as maps ("fieldName", "value", ...).
// context: the JSON text {"objectId": ..., "tableName": ..., "fieldName": ...}.
// Answers the empty text when the value is accepted, otherwise the message to show.
// The unit is picked from a list: its value is the id of the code, 0 while none is chosen.
Future<String> validBeforeSave(List<dynamic> controls, String context) async {
  for (final control in controls) {
    if (control['fieldName'] == '@unit') {
      final value = control['value'];
      if (value == null || value == 0 || value.toString().isEmpty) {
        return 'Unit is required';
      }
      return '';
    }
  }
  return '';
}
)";

// The list passed in is changed in place and returned. With '@itemId' at index 2 the new field
// lands at 3 and later controls move up by one; a search result of -1 leaves the list untouched.
const char* const kAfterBuildUI = R"(// Reworks the controls of a form or preview after the screen has built them.
// controls: the screen's controls as maps; the answer is the list of controls to show.
// Adds a text field after the control of the field "@itemId".
List<dynamic> exampleAfterBuildUI(List<dynamic> controls) {
  final index = controls.indexWhere((control) => control['fieldName'] == '@itemId');
  if (index < 0) {
    return controls;
  }
  controls.insert(index + 1, {
    'controlType': 'textField',
    'label': 'Example Field',
    'fieldName': 'exampleFieldName',
    'initialValue': '',
  });
  return controls;
}
)";

// Only the first entry's title is replaced, in the map that was passed in. The emptiness check
// guards items[0], which has no element to reach in an empty menu.
const char* const kBuildMenu = R"(// Rebuilds a menu after the host has made its entries.
// items: the menu entries as maps ("title", "childTableName", ...); the answer is the menu to show.
Future<List<dynamic>> exampleBuildMenu(List<dynamic> items) async {
  if (items.isNotEmpty) {
    items[0]['title'] = 'Menu from Plugin';
  }
  return items;
}
)";

// As it stands it lets every save go on; the method is static, so it is reached through its class
// name.
const char* const kCanSave = R"(// Decides whether a record may be saved, before anything is read from the form.
// Answers the empty text when the save may go on, otherwise the error message to show.
class source2 {
  static Future<String> canSave(String tableName, List<dynamic> controls, int objectId) async {
    return '';
  }
}
)";

// Uses the same class name as the canSave sample but takes the controls first and the table name
// second, so the argument lists are not interchangeable.
const char* const kBeforeSave = R"(// Runs after the record was filled from the form and before it is stored.
// record: the record about to be saved, as a map.
// Answers the empty text when the save may go on, otherwise the error message to show.
class source2 {
  static Future<String> beforeSave(List<dynamic> controls, String tableName, Map<String, dynamic> record) async {
    return '';
  }
}
)";

// Unlike the validate sample, a valid unit does not end the loop: a second '@unit' control that is
// empty still gives code -1. With no such control the answer is code 1.
const char* const kFunction = R"(// A function to call from other plug-in code: checks the unit of a form.
// controls: the form's controls as maps; object: the record as a map.
// Answers {"code": 1, ...} when the unit is valid, {"code": -1, ...} when it is missing.
Future<Map<String, dynamic>> testFunc(List<dynamic> controls, Map<String, dynamic> object) async {
  for (final control in controls) {
    if (control['fieldName'] == '@unit') {
      final value = control['value'];
      if (value == null || value == 0 || value.toString().isEmpty) {
        return {'code': -1, 'message': 'Unit is required'};
      }
    }
  }
  return {'code': 1, 'message': 'Unit is valid'};
}
)";

// Each method answers the empty value of its return type: '', [], {} or 0. Argument order differs
// between similar methods: genListGetCards takes parentId before parentTableName, genListGetCard
// the reverse.
const char* const kListForm = R"(// A list screen written as a plug-in: register it as a ListForm with this class name.
// Each operation is a static function taking the values in this order; args is the JSON text of the
// screen's arguments ('' when there are none).
class ExampleListForm {
  static Future<String> genListGetTitle(int parentId, String parentTableName, String args) async {
    return '';
  }

  static Future<List<dynamic>> genListFirstControls(int parentId, String parentTableName, String args) async {
    return [];
  }

  static Future<List<dynamic>> genListGetCards(String filter, int offset, int count, int parentId, String parentTableName, List<dynamic> controls, String args) async {
    return [];
  }

  static Future<Map<String, dynamic>> genListGetCard(int objectId, String parentTableName, int parentId, List<dynamic> controls, String args) async {
    return {};
  }

  static Future<String> genListNavigateBack(List<dynamic> controls) async {
    return '';
  }

  static Future<List<dynamic>> genPreviewGetControls(int objectId, bool isSelect, String args) async {
    return [];
  }

  static Future<String> genGetDropdownDisplay(int id, String args) async {
    return '';
  }

  static Future<String> genGetSearchCode(int id, String args) async {
    return '';
  }

  // subForm: always the empty text.
  static Future<String> genFormGetTitle(int objectId, int parentId, String parentTableName, String subForm, String args) async {
    return '';
  }

  // source: always the empty text; searchControls: the controls of the list's search.
  static Future<List<dynamic>> genFormGetControls(int objectId, int parentId, String parentTableName, String subForm, String source, List<dynamic> searchControls, String args) async {
    return [];
  }

  // Answers the saved record's id, 0 when nothing was saved.
  static Future<int> genFormSave(List<dynamic> controls, int objectId, int parentId, String parentTableName, bool? fromSaveButton, String subForm, String args) async {
    return 0;
  }

  // Answers the deleted record's id, 0 when nothing was deleted.
  static Future<int> genFormDelete(int objectId, String args) async {
    return 0;
  }

  static Future<String> genFormNavigateBack(List<dynamic> controls, int objectId) async {
    return '';
  }
}
)";

}  // namespace

const std::vector<PluginExample>& pluginExamples() {
    // Being a function-local static, the table is initialised once even if several threads make
    // the first call.
    static const std::vector<PluginExample> examples = {
        {"validate", kValidate}, {"afterBuildUI", kAfterBuildUI}, {"buildMenu", kBuildMenu}, {"canSave", kCanSave},
        {"beforeSave", kBeforeSave}, {"function", kFunction}, {"ListForm", kListForm}};
    return examples;
}

// The match is exact and case-sensitive: "ListForm" is found, "listForm" gives null. The pointer
// refers into the static table, so the caller must not free it and must test it for null.
const PluginExample* pluginExample(const std::string& functionType) {
    // The loop variable has to stay a reference, since its address is returned; a copy would leave
    // the pointer dangling.
    for (const PluginExample& e : pluginExamples())
        if (e.functionType == functionType) return &e;
    return nullptr;
}

}  // namespace neska
