#include "logic/layout/invoice_templates/classic_code_description_qty_price_amount.h"

namespace neska {

TemplateClassicCodeDescriptionQtyPriceAmount::TemplateClassicCodeDescriptionQtyPriceAmount()
    : InvoiceTemplate("classic_code_description_qty_price_amount", {"invoice modern 2"}, "3045^Classic with code, description, qty, price, amount") {}

// The default layout's styles; the grid of rows starts with the item code.
std::string_view TemplateClassicCodeDescriptionQtyPriceAmount::templateText() const {
    static constexpr std::string_view text = R"LAYOUT(define label = {"textStyle":{"font":"helvetica","size":10,"bold":true,"color":"#000000","textAlign":"left","verticalAlign":"center"}}
define value = {"textStyle":{"font":"helvetica","size":10,"bold":false,"color":"#000000","textAlign":"left","verticalAlign":"center"}}
define rightValue = {"textStyle":{"font":"helvetica","size":10,"bold":false,"color":"#000000","textAlign":"right","verticalAlign":"center"}}
define headerTitle = {"textStyle":{"font":"helvetica","size":22,"bold":true,"color":"#000000","textAlign":"right","verticalAlign":"center"}}
define itemHead = {"font":"helvetica","size":10,"bold":true,"color":"#000000","textAlign":"left","verticalAlign":"bottom"}
define itemText = {"font":"helvetica","size":10,"bold":false,"color":"#000000","textAlign":"left","verticalAlign":"top"}
define borderWhite = {"borders":{"left":{"color":"#ffffff","width":1},"right":{"color":"#ffffff","width":1},"top":{"color":"#ffffff","width":1},"bottom":{"color":"#ffffff","width":1}}}
define borderTopBlack = {"borders":{"left":{"color":"#ffffff","width":1},"right":{"color":"#ffffff","width":1},"top":{"color":"#000000","width":1},"bottom":{"color":"#ffffff","width":1}}}
define borderBottomBlack = {"borders":{"left":{"color":"#ffffff","width":1},"right":{"color":"#ffffff","width":1},"top":{"color":"#ffffff","width":1},"bottom":{"color":"#000000","width":1}}}
define borderTopBottomBlack = {"borders":{"left":{"color":"#ffffff","width":1},"right":{"color":"#ffffff","width":1},"top":{"color":"#000000","width":1},"bottom":{"color":"#000000","width":1}}}
define vLabelLeft = {"textStyle":{"font":"helvetica","size":10,"bold":true,"color":"#000000","textAlign":"left","verticalAlign":"center"},"borders":{"left":{"color":"#ffffff","width":1},"right":{"color":"#ffffff","width":1},"top":{"color":"#ffffff","width":1},"bottom":{"color":"#ffffff","width":1}}}
define vRightValue = {"textStyle":{"font":"helvetica","size":10,"bold":false,"color":"#000000","textAlign":"right","verticalAlign":"center"},"borders":{"left":{"color":"#ffffff","width":1},"right":{"color":"#ffffff","width":1},"top":{"color":"#ffffff","width":1},"bottom":{"color":"#ffffff","width":1}}}
define vLabelLeftBorderBottom = {"textStyle":{"font":"helvetica","size":10,"bold":true,"color":"#000000","textAlign":"left","verticalAlign":"center"},"borders":{"left":{"color":"#ffffff","width":1},"right":{"color":"#ffffff","width":1},"top":{"color":"#ffffff","width":1},"bottom":{"color":"#000000","width":1}}}
define vRightValueBorderBottom = {"textStyle":{"font":"helvetica","size":10,"bold":false,"color":"#000000","textAlign":"right","verticalAlign":"center"},"borders":{"left":{"color":"#ffffff","width":1},"right":{"color":"#ffffff","width":1},"top":{"color":"#ffffff","width":1},"bottom":{"color":"#000000","width":1}}}

[
  {
    "type": "row", "documentHeader": true, "width": 510, "height": 60,
    "children": [
      {
        "type": "column", "width": 255, "height": 60,
        "children": [
          {"type": "image", "isLogo": true, "width": 200, "height": 40, "horizontalAlign": "left", "verticalAlign": "top", "child": {"path": "images/png/color/logo_invoice.png", "width": 200, "height": 40, "horizontalAlign": "left", "verticalAlign": "top"}}
        ]
      },
      {
        "type": "column", "width": 255, "height": 60,
        "children": [
          {"type": "text", "text": "{{J.names#0}}", "width": 255, "height": 25, "textStyle": {"font": "helvetica", "size": 22, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "variable": "headerTitle"},
          {"type": "text", "text": "{{T.name}}\n{{T.addrStreet}}\n{{T.addrZip}} {{T.addrCity}}", "width": 255, "height": 35, "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "left", "verticalAlign": "bottom", "lineSpacing": 2}}
        ]
      }
    ]
  },
  {
    "type": "row", "documentHeader": true, "width": 510, "height": 78,
    "children": [
      {
        "type": "column", "width": 255, "height": 78,
        "children": [
          {
            "type": "datagrid", "columnWidths": [100, 155], "rowHeights": [13, 13, 13, 13, 13, 13],
            "rows": [
              {
                "data": "plain",
                "columns": [
                  {
                    "type": "text", "text": "{{L.number}}",
                    "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variable": "vLabelLeft"
                  },
                  {
                    "type": "text", "text": ": {{D.number}}",
                    "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "left", "verticalAlign": "center"},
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
                    "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variable": "vLabelLeft"
                  },
                  {
                    "type": "text", "text": ": {{D.date}}",
                    "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "left", "verticalAlign": "center"},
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
                    "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variable": "vLabelLeft"
                  },
                  {
                    "type": "text", "text": ": {{D.dueDate}}",
                    "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "left", "verticalAlign": "center"},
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
                    "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variable": "vLabelLeft"
                  },
                  {
                    "type": "text", "text": ": {{T.name}}",
                    "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "left", "verticalAlign": "center"},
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
                    "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variable": "vLabelLeft"
                  },
                  {
                    "type": "text", "text": ": {{T.vatCountryCode}} {{T.vatNumber}}",
                    "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "left", "verticalAlign": "center"},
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
                    "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variable": "vLabelLeft"
                  },
                  {
                    "type": "text", "text": ": {{D.yourReference}}",
                    "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "left", "verticalAlign": "center"},
                    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
                    "variables": ["value", "borderWhite"]
                  }
                ]
              }
            ]
          }
        ]
      },
      {"type": "emptySpace", "width": 255, "height": 78}
    ]
  },
  {"type": "emptySpace", "width": 510, "height": 18},
  {
    "type": "datagrid", "columnWidths": [100, 170, 60, 70, 30, 80], "autoHeights": true,
    "rows": [
      {
        "header": true, "borders": {"bottom": {"color": "#000000", "width": 1}}, "data": "plain",
        "columns": [
          {"type": "text", "text": "{{L.reference}}", "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "left", "verticalAlign": "bottom"}, "padding": {"bottom": 4}, "variable": "itemHead"},
          {"type": "text", "text": "{{L.description}}", "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "left", "verticalAlign": "bottom"}, "padding": {"bottom": 4}, "variable": "itemHead"},
          {"type": "text", "text": "{{L.quantity}}", "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "bottom"}, "padding": {"bottom": 4}, "variable": "itemHead"},
          {"type": "text", "text": "{{L.unitPrice}}", "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "bottom"}, "padding": {"bottom": 4}, "variable": "itemHead"},
          {"type": "text", "text": "", "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "bottom"}, "padding": {"bottom": 4}, "variable": "itemHead"},
          {"type": "text", "text": "{{L.amount}} {{D.€}}", "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "bottom"}, "padding": {"bottom": 4}, "variable": "itemHead"}
        ]
      },
      {
        "borders": {"bottom": {"color": "#ffffff", "width": 1}}, "data": "R",
        "columns": [
          {"type": "text", "text": "{{R.itemId}}", "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "left", "verticalAlign": "top"}, "padding": {"top": 4}, "variable": "itemText"},
          {"type": "text", "text": "{{R.description}}", "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "left", "verticalAlign": "top"}, "padding": {"top": 4}, "variable": "itemText"},
          {"type": "text", "text": "{{R.qtyUnit}}", "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "top"}, "padding": {"top": 4}, "variable": "itemText"},
          {"type": "text", "text": "{{R.unitPrice}}", "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "top"}, "padding": {"top": 4}, "variable": "itemText"},
          {"type": "text", "text": "{{R.discount%#o=-%}}", "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "top"}, "padding": {"top": 4}, "variable": "itemText"},
          {"type": "text", "text": "{{R.amount}}", "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "top"}, "padding": {"top": 4}, "variable": "itemText"}
        ]
      }
    ]
  },
  {"type": "emptySpace", "width": 510, "height": 22},
  {
    "type": "datagrid", "columnWidths": [120, 90, 100, 100, 100], "autoHeights": true,
    "rows": [
      {
        "data": "plain",
        "columns": [
          {"type": "text", "text": "", "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "left", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{L.vat}} %", "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#000000", "width": 1}}},
          {"type": "text", "text": "{{L.base}}", "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#000000", "width": 1}}},
          {"type": "text", "text": "{{L.vatAmount}}", "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#000000", "width": 1}}},
          {"type": "text", "text": "{{L.vatIncl}}", "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#000000", "width": 1}}}
        ]
      },
      {
        "data": "plain", "vatLine": true,
        "columns": [
          {"type": "text", "text": "", "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "left", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{D.totalVatPcs#vat}}", "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{D.totalBaseAmounts#vat}}", "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{D.totalVatAmounts#vat}}", "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "@{{ {{D.totalBaseAmounts#vat}} + {{D.totalVatAmounts#vat}} }}", "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}}
        ]
      },
      {
        "data": "plain",
        "columns": [
          {"type": "text", "text": "", "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "left", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{L.total}}", "textStyle": {"font": "helvetica", "size": 10, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#000000", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{D.totalBaseAmount}}", "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#000000", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{D.totalVatAmount}}", "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#000000", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "", "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#000000", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}}
        ]
      },
      {
        "data": "plain",
        "columns": [
          {"type": "text", "text": "", "textStyle": {"font": "helvetica", "size": 10, "bold": false, "color": "#000000", "textAlign": "left", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#ffffff", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{L.toPay}}", "textStyle": {"font": "helvetica", "size": 12, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#000000", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "", "textStyle": {"font": "helvetica", "size": 12, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#000000", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "", "textStyle": {"font": "helvetica", "size": 12, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#000000", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}},
          {"type": "text", "text": "{{D.amountToPay}}", "textStyle": {"font": "helvetica", "size": 12, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}, "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#000000", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}}}
        ]
      }
    ]
  },
  {"type": "emptySpace", "width": 510, "height": 30, "pageFooter": true},
  {
    "type": "datagrid", "columnWidths": [510], "rowHeights": [14, 20, 12, 12], "pageFooter": true, "height": 60,
    "borders": {"left": {"color": "#ffffff", "width": 1}, "right": {"color": "#ffffff", "width": 1}, "top": {"color": "#000000", "width": 1}, "bottom": {"color": "#ffffff", "width": 1}},
    "rows": [
      {
        "data": "plain",
        "columns": [
          {"type": "text", "text": "{{SET.COMPANY_NAME}}", "textStyle": {"font": "helvetica", "size": 9, "bold": true, "color": "#000000", "textAlign": "center", "verticalAlign": "center"}}
        ]
      },
      {
        "data": "plain",
        "columns": [
          {"type": "text", "text": "{{SET.COMPANY_ADDRESS}} - {{SET.COMPANY_ZIP}} {{SET.COMPANY_CITY}} - Tel {{SET.COMPANY_TEL}} - Email: {{SET.COMPANY_EMAIL}}", "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#505050", "textAlign": "center", "verticalAlign": "center"}}
        ]
      },
      {
        "data": "plain",
        "columns": [
          {"type": "text", "text": "VAT: {{SET.COMPANY_VAT}} - Bank {{SET.COMPANY_BANK}}: {{SET.COMPANY_IBAN}}", "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#505050", "textAlign": "center", "verticalAlign": "center"}}
        ]
      },
      {
        "data": "plain",
        "columns": [
          {"type": "text", "text": "{{SET.COMPANY_WEB}}", "textStyle": {"font": "helvetica", "size": 8, "bold": false, "color": "#505050", "textAlign": "center", "verticalAlign": "center"}}
        ]
      }
    ]
  }
]
)LAYOUT";
    return text;
}

}  // namespace neska
