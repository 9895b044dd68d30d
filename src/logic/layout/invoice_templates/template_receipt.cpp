#include "logic/layout/invoice_templates/template_receipt.h"

namespace neska {

TemplateReceipt::TemplateReceipt() : InvoiceTemplate("receipt", {"ticket"}, "1007^Receipt") {}

// Arial throughout. The header is a grid whose rows follow their texts, so that a long company
// name or address takes the lines it needs: a name of one line (38 high at size 32) is padded to
// 40 and the four address lines (112 at size 24) to 120, 160 in all. The payments are a grid of
// one row too, so that a ticket paid in many ways prints every payment: one line of them (28 high)
// is padded to 40. So is the closing text, whose agent's name may take two lines. The defines are
// pieces of JSON objects that the elements paste in with "@"; no name begins another, and none
// holds a "[" (the document output drops the text before it).
std::string_view TemplateReceipt::templateText() const {
    static constexpr std::string_view text = R"LAYOUT(define typeText = "type": "text"
define pad5left = "padding": {"left": 5}
define pad5right = "padding": {"right": 5}
define textBigCenterBold = "textStyle": {"font": "arial", "size": 32, "bold": true, "color": "#000000", "textAlign": "center", "verticalAlign": "center"}
define textSmallLeft = "textStyle": {"font": "arial", "size": 24, "bold": false, "color": "#000000", "textAlign": "left", "verticalAlign": "top"}
define textSmallCenter = "textStyle": {"font": "arial", "size": 24, "bold": false, "color": "#000000", "textAlign": "center", "verticalAlign": "center"}
define textSmallRight = "textStyle": {"font": "arial", "size": 24, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "top"}
define textMediumRight = "textStyle": {"font": "arial", "size": 28, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "center"}
define borderNone = "borders": {"left": {"color": "#ffffff"}, "right": {"color": "#ffffff"}, "top": {"color": "#ffffff"}, "bottom": {"color": "#ffffff"}}
define borderTopBottom = "borders": {"top": {"color": "#000000", "width": 1}, "bottom": {"color": "#000000", "width": 1}}

[
  {
    "type": "datagrid", "documentHeader": true, "columnWidths": [510], "autoHeights": true,
    "rows": [
      {
        "data": "plain",
        "columns": [
          {@typeText, "text": "{{SET.COMPANY_NAME}}", @textBigCenterBold, "padding": {"left": 0, "top": 1, "right": 0, "bottom": 1}}
        ]
      },
      {
        "data": "plain",
        "columns": [
          {@typeText, "text": "{{SET.COMPANY_ADDRESS}}\n{{SET.COMPANY_ZIP}} {{SET.COMPANY_CITY}}\n{{SET.COMPANY_TEL}}\n{{SET.COMPANY_WEB}}",
           @textSmallCenter, "padding": {"left": 0, "top": 4, "right": 0, "bottom": 4}}
        ]
      }
    ]
  },
  {"type": "emptySpace", "width": 510, "height": 20},
  {@typeText, "text": "{{L.receipt}} - {{D.date}} {{D.date#f=HH:mm}}", "width": 510, "height": 30, @textSmallCenter},
  {"type": "emptySpace", "width": 510, "height": 20},
  {
    "type": "datagrid", "columnWidths": [330, 180], "autoHeights": true,
    "rows": [
      {
        "data": "R", @borderTopBottom,
        "columns": [
          {@typeText, "text": "{{R.name}} {{R.size}} {{R.colorId}}\n  {{R.qtyUnit}} {{R.unitPrice}}{{D.€}}  {{R.discount%#o=-%}}",
           @textSmallLeft, @pad5left},
          {@typeText, "text": "{{R.amountVatIncluded}}{{D.€}}", @textSmallRight, @pad5right}
        ]
      }
    ]
  },
  {"type": "emptySpace", "width": 510, "height": 20},
  {
    "type": "datagrid", "columnWidths": [230, 280], "rowHeights": [40],
    "rows": [
      {
        "data": "plain",
        "columns": [
          {@typeText, "text": "{{L.total}}", @textMediumRight, @borderNone, @pad5right},
          {@typeText, "text": "{{D.amountToPay}}{{D.€}}", @textMediumRight, @borderNone, @pad5right}
        ]
      }
    ]
  },
  {"type": "emptySpace", "width": 510, "height": 20},
  {
    "type": "datagrid", "columnWidths": [90, 140, 140, 140], "autoHeights": true,
    "rows": [
      {
        "data": "plain", @borderTopBottom,
        "columns": [
          {@typeText, "text": "{{L.vat}} %", "textStyle": {"font": "arial", "size": 18, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "top"}, @pad5right},
          {@typeText, "text": "{{L.base}}", "textStyle": {"font": "arial", "size": 18, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "top"}, @pad5right},
          {@typeText, "text": "{{L.vatAmount}}", "textStyle": {"font": "arial", "size": 18, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "top"}, @pad5right},
          {@typeText, "text": "{{L.vatIncl}}", "textStyle": {"font": "arial", "size": 18, "bold": true, "color": "#000000", "textAlign": "right", "verticalAlign": "top"}, @pad5right}
        ]
      },
      {
        "data": "plain", "vatLine": true,
        "columns": [
          {@typeText, "text": "{{D.totalVatPcs#vat}}", "textStyle": {"font": "arial", "size": 18, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "top"}, @pad5right},
          {@typeText, "text": "{{D.totalBaseAmounts#vat}}{{D.€}}", "textStyle": {"font": "arial", "size": 18, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "top"}, @pad5right},
          {@typeText, "text": "{{D.totalVatAmounts#vat}}{{D.€}}", "textStyle": {"font": "arial", "size": 18, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "top"}, @pad5right},
          {@typeText, "text": "@{{ {{D.totalBaseAmounts#vat}} + {{D.totalVatAmounts#vat}} }}{{D.€}}", "textStyle": {"font": "arial", "size": 18, "bold": false, "color": "#000000", "textAlign": "right", "verticalAlign": "top"}, @pad5right}
        ]
      }
    ]
  },
  {"type": "emptySpace", "width": 510, "height": 20},
  {
    "type": "datagrid", "columnWidths": [510], "autoHeights": true,
    "rows": [
      {
        "data": "plain",
        "columns": [
          {@typeText, "text": "{{D.payments}}", @textSmallLeft, "padding": {"left": 0, "top": 0, "right": 0, "bottom": 12}}
        ]
      }
    ]
  },
  {"type": "emptySpace", "width": 510, "height": 20},
  {
    "type": "datagrid", "columnWidths": [510], "autoHeights": true,
    "rows": [
      {
        "data": "plain",
        "columns": [
          {@typeText, "text": "{{L.servedBy}} {{D.agentName}}\n{{L.thankYou}}!\n\n.", @textSmallCenter}
        ]
      }
    ]
  }
]
)LAYOUT";
    return text;
}

}  // namespace neska
