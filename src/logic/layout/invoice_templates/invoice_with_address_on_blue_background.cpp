#include "logic/layout/invoice_templates/invoice_with_address_on_blue_background.h"

namespace neska {

TemplateInvoiceWithAddressOnBlueBackground::TemplateInvoiceWithAddressOnBlueBackground()
    : InvoiceTemplate("invoice_with_address_on_blue_background", {"invoice_with_address_on_blue_background"}, "3044^Invoice with address on blue background") {}

// Helvetica 8; white on the blue band and in the footer.
std::string_view TemplateInvoiceWithAddressOnBlueBackground::templateText() const {
    static constexpr std::string_view text = R"LAYOUT(define label = {"textStyle":{"font":"helvetica","size":8,"bold":true,"color":"#000000","textAlign":"left","verticalAlign":"center"}}
define value = {"textStyle":{"font":"helvetica","size":8,"bold":false,"color":"#000000","textAlign":"left","verticalAlign":"center"}}
define rightValue = {"textStyle":{"font":"helvetica","size":8,"bold":false,"color":"#000000","textAlign":"right","verticalAlign":"center"}}
define headerTitle = {"textStyle":{"font":"helvetica","size":20,"bold":true,"color":"#000000","textAlign":"right","verticalAlign":"center"}}
define itemHead = {"font":"helvetica","size":8,"bold":true,"color":"#000000","textAlign":"left","verticalAlign":"bottom"}
define itemText = {"font":"helvetica","size":8,"bold":false,"color":"#000000","textAlign":"left","verticalAlign":"top"}
define borderWhite = {"borders":{"left":{"color":"#ffffff","width":1},"right":{"color":"#ffffff","width":1},"top":{"color":"#ffffff","width":1},"bottom":{"color":"#ffffff","width":1}}}
define borderTopBlack = {"borders":{"left":{"color":"#ffffff","width":1},"right":{"color":"#ffffff","width":1},"top":{"color":"#000000","width":1},"bottom":{"color":"#ffffff","width":1}}}
define borderBottomBlack = {"borders":{"left":{"color":"#ffffff","width":1},"right":{"color":"#ffffff","width":1},"top":{"color":"#ffffff","width":1},"bottom":{"color":"#000000","width":1}}}
define borderTopBottomBlack = {"borders":{"left":{"color":"#ffffff","width":1},"right":{"color":"#ffffff","width":1},"top":{"color":"#000000","width":1},"bottom":{"color":"#000000","width":1}}}
define vLabelLeft = {"textStyle":{"font":"helvetica","size":8,"bold":true,"color":"#000000","textAlign":"left","verticalAlign":"center"},"borders":{"left":{"color":"#ffffff","width":1},"right":{"color":"#ffffff","width":1},"top":{"color":"#ffffff","width":1},"bottom":{"color":"#ffffff","width":1}}}
define vRightValue = {"textStyle":{"font":"helvetica","size":8,"bold":false,"color":"#000000","textAlign":"right","verticalAlign":"center"},"borders":{"left":{"color":"#ffffff","width":1},"right":{"color":"#ffffff","width":1},"top":{"color":"#ffffff","width":1},"bottom":{"color":"#ffffff","width":1}}}
define vLabelLeftBorderBottom = {"textStyle":{"font":"helvetica","size":8,"bold":true,"color":"#000000","textAlign":"left","verticalAlign":"center"},"borders":{"left":{"color":"#ffffff","width":1},"right":{"color":"#ffffff","width":1},"top":{"color":"#ffffff","width":1},"bottom":{"color":"#000000","width":1}}}
define vRightValueBorderBottom = {"textStyle":{"font":"helvetica","size":8,"bold":false,"color":"#000000","textAlign":"right","verticalAlign":"center"},"borders":{"left":{"color":"#ffffff","width":1},"right":{"color":"#ffffff","width":1},"top":{"color":"#ffffff","width":1},"bottom":{"color":"#000000","width":1}}}

[
  {"type": "text", "text": "INVOICE", "width": 510, "height": 30, "textStyle": {"font": "helvetica", "size": 20, "bold": true, "color": "#015B99", "textAlign": "left", "verticalAlign": "center"}, "variable": "headerTitle"},
  {
    "type": "row", "width": 510, "height": 72,
    "children": [
      {"type": "image", "isLogo": true, "width": 110, "height": 72, "horizontalAlign": "left", "verticalAlign": "top", "child": {"path": "images/png/color/logo_invoice.png", "width": 100, "height": 40, "horizontalAlign": "left", "verticalAlign": "top"}},
      {
        "type": "column", "width": 200, "height": 72, "color": "#015B99",
        "children": [
          {"type": "text", "text": "{{T.name}}\n{{T.addrStreet}}\n{{T.addrZip}} {{T.addrCity}}", "width": 200, "height": 72, "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#ffffff", "textAlign": "left", "verticalAlign": "top", "lineSpacing": 2}, "padding": {"left": 5, "top": 5}, "variable": "label"}
        ]
      },
      {
        "type": "column", "width": 200, "height": 72, "color": "#015B99",
        "children": [
          {
            "type": "datagrid", "columnWidths": [80, 120], "rowHeights": [20, 10, 10, 10, 10, 10],
            "rows": [
              {
                "data": "plain",
                "columns": [
                  {
                    "type": "text", "text": "{{L.number}}",
                    "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#ffffff", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variable": "vLabelLeft"
                  },
                  {
                    "type": "text", "text": "{{D.number}}",
                    "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#ffffff", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variables": ["value", "borderWhite"]
                  }
                ]
              },
              {
                "data": "plain",
                "columns": [
                  {
                    "type": "text", "text": "{{L.date}}",
                    "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#ffffff", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variable": "vLabelLeft"
                  },
                  {
                    "type": "text", "text": "{{D.date}}",
                    "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#ffffff", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variables": ["value", "borderWhite"]
                  }
                ]
              },
              {
                "data": "plain",
                "columns": [
                  {
                    "type": "text", "text": "{{L.dueDate}}",
                    "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#ffffff", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variable": "vLabelLeft"
                  },
                  {
                    "type": "text", "text": "{{D.dueDate}}",
                    "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#ffffff", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variables": ["value", "borderWhite"]
                  }
                ]
              },
              {
                "data": "plain",
                "columns": [
                  {
                    "type": "text", "text": "{{L.customer}}",
                    "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#ffffff", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variable": "vLabelLeft"
                  },
                  {
                    "type": "text", "text": "{{T.name}}",
                    "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#ffffff", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variables": ["value", "borderWhite"]
                  }
                ]
              },
              {
                "data": "plain",
                "columns": [
                  {
                    "type": "text", "text": "{{L.vatNr}}",
                    "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#ffffff", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variable": "vLabelLeft"
                  },
                  {
                    "type": "text", "text": "{{T.vatCountryCode}} {{T.vatNumber}}",
                    "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#ffffff", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variables": ["value", "borderWhite"]
                  }
                ]
              },
              {
                "data": "plain",
                "columns": [
                  {
                    "type": "text", "text": "{{L.reference}}",
                    "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#ffffff", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variable": "vLabelLeft"
                  },
                  {
                    "type": "text", "text": "{{D.yourReference}}",
                    "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#ffffff", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variables": ["value", "borderWhite"]
                  }
                ]
              }
            ]
          }
        ]
      }
    ]
  },
  {"type": "emptySpace", "width": 510, "height": 1},
  {"type": "emptySpace", "width": 510, "height": 12},
  {
    "type": "datagrid", "columnWidths": [120, 160, 60, 70, 40, 60], "autoHeights": true,
    "borders": {"left": {"color": "#cecece", "width": 1}, "right": {"color": "#cecece", "width": 1}, "top": {"color": "#cecece", "width": 1}, "bottom": {"color": "#cecece", "width": 1}},
    "rows": [
      {
        "header": true, "color": "#e6e6e6",
        "borders": {"left": {"color": "#cecece", "width": 1}, "right": {"color": "#cecece", "width": 1}, "top": {"color": "#cecece", "width": 1}, "bottom": {"color": "#cecece", "width": 1}},
        "data": "plain",
        "columns": [
          {
            "type": "text", "text": "{{L.reference}}",
            "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#000000", "textAlign": "left", "verticalAlign": "center"},
            "borders": {"left": {"color": "#cecece", "width": 1}, "right": {"color": "#cecece", "width": 1}, "top": {"color": "#cecece", "width": 1}, "bottom": {"color": "#cecece", "width": 1}},
            "padding": {"left": 2, "right": 2}, "variable": "itemHead"
          },
          {
            "type": "text", "text": "{{L.item}}",
            "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#000000", "textAlign": "left", "verticalAlign": "center"},
            "borders": {"left": {"color": "#cecece", "width": 1}, "right": {"color": "#cecece", "width": 1}, "top": {"color": "#cecece", "width": 1}, "bottom": {"color": "#cecece", "width": 1}},
            "padding": {"left": 2, "right": 2}, "variable": "itemHead"
          },
          {
            "type": "text", "text": "{{L.quantity}}",
            "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "center"},
            "borders": {"left": {"color": "#cecece", "width": 1}, "right": {"color": "#cecece", "width": 1}, "top": {"color": "#cecece", "width": 1}, "bottom": {"color": "#cecece", "width": 1}},
            "padding": {"left": 2, "right": 2}, "variable": "itemHead"
          },
          {
            "type": "text", "text": "{{L.unitPrice}}",
            "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "center"},
            "borders": {"left": {"color": "#cecece", "width": 1}, "right": {"color": "#cecece", "width": 1}, "top": {"color": "#cecece", "width": 1}, "bottom": {"color": "#cecece", "width": 1}},
            "padding": {"left": 2, "right": 2}, "variable": "itemHead"
          },
          {
            "type": "text", "text": "%",
            "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "center"},
            "borders": {"left": {"color": "#cecece", "width": 1}, "right": {"color": "#cecece", "width": 1}, "top": {"color": "#cecece", "width": 1}, "bottom": {"color": "#cecece", "width": 1}},
            "padding": {"left": 2, "right": 2}, "variable": "itemHead"
          },
          {
            "type": "text", "text": "{{L.amount}} {{D.€}}",
            "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "center"},
            "borders": {"left": {"color": "#cecece", "width": 1}, "right": {"color": "#cecece", "width": 1}, "top": {"color": "#cecece", "width": 1}, "bottom": {"color": "#cecece", "width": 1}},
            "padding": {"left": 2, "right": 2}, "variable": "itemHead"
          }
        ]
      },
      {
        "borders": {"left": {"color": "#cecece", "width": 1}, "right": {"color": "#cecece", "width": 1}, "top": {"color": "#cecece", "width": 1}, "bottom": {"color": "#cecece", "width": 1}},
        "data": "R",
        "columns": [
          {
            "type": "text", "text": "{{R.name}}",
            "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#000000", "textAlign": "left", "verticalAlign": "top"},
            "borders": {"left": {"color": "#cecece", "width": 1}, "right": {"color": "#cecece", "width": 1}, "top": {"color": "#cecece", "width": 1}, "bottom": {"color": "#cecece", "width": 1}},
            "padding": {"left": 2, "right": 2, "top": 2}, "variable": "itemText"
          },
          {
            "type": "text", "text": "{{R.comment}}",
            "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#000000", "textAlign": "left", "verticalAlign": "top"},
            "borders": {"left": {"color": "#cecece", "width": 1}, "right": {"color": "#cecece", "width": 1}, "top": {"color": "#cecece", "width": 1}, "bottom": {"color": "#cecece", "width": 1}},
            "padding": {"left": 2, "right": 2, "top": 2}, "variable": "itemText"
          },
          {
            "type": "text", "text": "{{R.qtyUnit}}",
            "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "top"},
            "borders": {"left": {"color": "#cecece", "width": 1}, "right": {"color": "#cecece", "width": 1}, "top": {"color": "#cecece", "width": 1}, "bottom": {"color": "#cecece", "width": 1}},
            "padding": {"left": 2, "right": 2, "top": 2}, "variable": "itemText"
          },
          {
            "type": "text", "text": "{{R.unitPrice}}",
            "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "top"},
            "borders": {"left": {"color": "#cecece", "width": 1}, "right": {"color": "#cecece", "width": 1}, "top": {"color": "#cecece", "width": 1}, "bottom": {"color": "#cecece", "width": 1}},
            "padding": {"left": 2, "right": 2, "top": 2}, "variable": "itemText"
          },
          {
            "type": "text", "text": "{{R.vatPc}}",
            "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "top"},
            "borders": {"left": {"color": "#cecece", "width": 1}, "right": {"color": "#cecece", "width": 1}, "top": {"color": "#cecece", "width": 1}, "bottom": {"color": "#cecece", "width": 1}},
            "padding": {"left": 2, "right": 2, "top": 2}, "variable": "itemText"
          },
          {
            "type": "text", "text": "{{R.amount}}",
            "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "top"},
            "borders": {"left": {"color": "#cecece", "width": 1}, "right": {"color": "#cecece", "width": 1}, "top": {"color": "#cecece", "width": 1}, "bottom": {"color": "#cecece", "width": 1}},
            "padding": {"left": 2, "right": 2, "top": 2}, "variable": "itemText"
          }
        ]
      }
    ]
  },
  {
    "type": "datagrid", "columnWidths": [60, 90, 90, 90, 80, 100], "rowHeights": [12, 12, 12],
    "pageFooter": true, "height": 56, "padding": {"bottom": 20},
    "rows": [
      {
        "header": true, "data": "plain",
        "columns": [
          {"type": "text", "text": "%", "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#000000", "textAlign": "left", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{L.base}}", "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{L.vatAmount}}", "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{L.vatIncl}}", "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "", "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "", "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}}
        ]
      },
      {
        "data": "plain", "vatLine": true,
        "columns": [
          {"type": "text", "text": "{{D.totalVatPcs#vat}}", "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#000000", "textAlign": "left", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{D.totalBaseAmounts#vat}} {{D.€}}", "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{D.totalVatAmounts#vat}} {{D.€}}", "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "@{{ {{D.totalBaseAmounts#vat}} + {{D.totalVatAmounts#vat}} }} {{D.€}}", "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "", "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "", "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}}
        ]
      },
      {
        "data": "plain",
        "columns": [
          {"type": "text", "text": "{{L.total}}", "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#000000", "textAlign": "left", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{D.totalBaseAmount}} {{D.€}}", "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#015B99", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{D.totalVatAmount}} {{D.€}}", "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#015B99", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{D.amountToPay}} {{D.€}}", "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{L.total}} {{L.amount}} {{D.€}}", "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{D.amountToPay}}", "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#015B99", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}}
        ]
      }
    ]
  },
  {
    "type": "datagrid", "columnWidths": [510], "rowHeights": [15, 12, 12, 15], "pageFooter": true, "height": 65,
    "color": "#015B99",
    "rows": [
      {
        "data": "plain",
        "columns": [
          {"type": "text", "text": "{{SET.COMPANY_NAME}}", "textStyle": {"font": "helvetica", "size": 9, "bold": true, "color": "#ffffff", "textAlign": "center", "verticalAlign": "center"}}
        ]
      },
      {
        "data": "plain",
        "columns": [
          {"type": "text", "text": "{{SET.COMPANY_ADDRESS}} - {{SET.COMPANY_ZIP}} {{SET.COMPANY_CITY}} - Tel {{SET.COMPANY_TEL}} - Fax {{SET.COMPANY_FAX}}", "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#ffffff", "textAlign": "center", "verticalAlign": "center"}}
        ]
      },
      {
        "data": "plain",
        "columns": [
          {"type": "text", "text": "VAT: {{SET.COMPANY_VAT}} - Email: {{SET.COMPANY_EMAIL}}", "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#ffffff", "textAlign": "center", "verticalAlign": "center"}}
        ]
      },
      {
        "data": "plain",
        "columns": [
          {"type": "text", "text": "{{SET.COMPANY_WEB}}", "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#ffffff", "textAlign": "center", "verticalAlign": "center"}}
        ]
      }
    ]
  }
]
)LAYOUT";
    return text;
}

}  // namespace neska
