/*
 * Reads a workbook back by unzipping two of its XML parts and walking through them as streams. The
 * sheet gives cells and column widths, the styles part gives number formats and alignments, and a
 * cell's style number is an index into the latter.
 */
#include "support/xlsx_readback.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include "support/pdf_readback.h"

namespace neska::test {

namespace {

std::string entry(const std::string& xlsx, const std::string& name) {
    int status = -1;
    std::string out = test::commandOutput("unzip -p '" + xlsx + "' '" + name + "'", &status);
    // A failed unzip marks the test as failed but does not stop it; parsing goes on with whatever
    // came out.
    EXPECT_EQ(status, 0) << name;
    return out;
}

QString attribute(const QXmlStreamReader& xml, const char* name) {
    return xml.attributes().value(QLatin1String(name)).toString();
}

}  // namespace

Workbook readWorkbook(const std::string& xlsx) {
    Workbook book;
    {
        const std::string sheet = entry(xlsx, "xl/worksheets/sheet1.xml");
        QXmlStreamReader xml(QByteArray::fromStdString(sheet));
        // Points into the map, whose elements stay in place when others are added. It is null
        // until the first cell, so text before that is ignored.
        XlsxCell* current = nullptr;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) continue;
            const QStringView name = xml.name();
            if (name == u"col") {
                book.columns += attribute(xml, "min").toStdString() + ":" +
                                attribute(xml, "width").toStdString() + ";";
            } else if (name == u"c") {
                current = &book.cells[attribute(xml, "r").toStdString()];
                current->type = attribute(xml, "t").toStdString();
                current->style = attribute(xml, "s").toInt();
            } else if ((name == u"v" || name == u"t") && current) {
                current->value = xml.readElementText().toStdString();
            }
        }
        if (xml.hasError()) book.xmlError = xml.errorString().toStdString();
    }
    const std::string styles = entry(xlsx, "xl/styles.xml");
    QXmlStreamReader xml(QByteArray::fromStdString(styles));
    std::map<int, std::string> codes;
    // Other lists of the styles part hold xf elements too. Only those in cellXfs count, or the
    // indexes of the cells would shift.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"cellXfs") inCellXfs = false;
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"numFmt") {
            codes[attribute(xml, "numFmtId").toInt()] = attribute(xml, "formatCode").toStdString();
        } else if (xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (inCellXfs && xml.name() == u"xf") {
            const int id = attribute(xml, "numFmtId").toInt();
            // Codes are declared ahead of cellXfs, so they are known by now. An id without one,
            // say 14, becomes "#14".
            book.styles.push_back({codes.count(id) ? codes[id] : "#" + std::to_string(id), ""});
        } else if (inCellXfs && xml.name() == u"alignment" && !book.styles.empty()) {
            // The alignment is a child of the xf just added, so it belongs to the last style.
            book.styles.back().align = attribute(xml, "horizontal").toStdString();
        }
    }
    if (xml.hasError()) book.xmlError += xml.errorString().toStdString();
    return book;
}

}  // namespace neska::test
