/*
 * Writes a grid snapshot to a PDF or a spreadsheet file. Both exports build the file beside its
 * target and put it in place only once it is complete, so a cancel or a failure leaves an earlier
 * file at the path as it was. The PDF path draws the optional header block, then lays out and
 * draws one row at a time, breaking pages as it goes; the spreadsheet path streams rows through
 * libxlsxwriter. Both poll the cancel flag before each row and report the outcome as a
 * GridExportResult. A column's type and format are found by the number in front of the caret in
 * its name, whereas its cells are found by position.
 */
#include "screens/simple_form_generator/grid_export.h"

#include <xlsxwriter.h>

#include <QByteArray>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <locale.h>
#include <map>
#include <type_traits>
#include <unistd.h>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "logic/invoice/pdf/pdf_text.h"
#include "logic/invoice/pdf/styles/generic_style.h"
#include "logic/invoice/pdf/styles/text_style.h"

namespace neska {

namespace {

constexpr double kMaxPdfColumnWidth = 300;
constexpr double kPageMargin = 40;
// Ordinary cells; a cell holding only the check mark is drawn larger.
constexpr double kCellFontSize = 8;
constexpr double kCheckFontSize = 12;
constexpr double kCellPaddingX = 3;
constexpr double kCellPaddingY = 2;
// Between the header block and the grid.
constexpr double kHeaderGap = 2;
constexpr double kEpsilon = 1e-9;
constexpr const char* kCheckMark = "\u2713";
// An export text cannot hold more characters.
constexpr int64_t kMaxXlsxText = 32767;

// k is the number taken from the column's name. A column without one, or with one outside the list
// of types, counts as not numeric and its cells keep their plain text.
bool isNumericType(const GridSnapshot& grid, const std::optional<int>& k) {
    if (!k || *k < 0 || static_cast<size_t>(*k) >= grid.types.size()) return false;
    const GridColumnType t = grid.types[static_cast<size_t>(*k)];
    return t == GridColumnType::integer || t == GridColumnType::decimal;
}

// The column's format text, or fallback when the sheet has none for it.
const std::string& formatOf(const GridSnapshot& grid, const std::optional<int>& k, const std::string& fallback) {
    if (!k || *k < 0 || static_cast<size_t>(*k) >= grid.formats.size()) return fallback;
    return grid.formats[static_cast<size_t>(*k)];
}

// A row may be shorter than the column list; the cells it lacks read as empty. The shared empty
// cell is static because a reference to it is returned.
const GridCell& cellAt(const std::vector<GridCell>& row, size_t column) {
    static const GridCell none;
    return column < row.size() ? row[column] : none;
}

// As the grid shows a date-time and a boolean.
std::string dateText(const DateTime& d) { return d.format("dd/MM/yy HH:mm"); }
const char* boolText(bool v) { return v ? kCheckMark : ""; }

// A number as the grid writes it before its column's format: 2 decimals, exponent form from 1e21.
std::string twoDecimals(double value) {
    // The finite test keeps infinities out of this branch, so they go to formatFixed together with
    // NaN.
    if (std::isfinite(value) && std::fabs(value) >= 1e21) return NumericTools::formatShortest(value);
    return NumericTools::formatFixed(value, 2);
}

// Appends the decimals as text instead of converting to double, so a large integer keeps all its
// digits: 7 gives "7.00".
std::string twoDecimals(int64_t value) {
    std::string text = std::to_string(value);
    return text + ".00";
}

bool isNumber(const GridCell& cell) {
    return std::holds_alternative<int64_t>(cell) || std::holds_alternative<double>(cell);
}

// Call only after isNumber answered true; for another kind of cell std::get throws.
double numberOf(const GridCell& cell) {
    if (const auto* i = std::get_if<int64_t>(&cell)) return static_cast<double>(*i);
    return std::get<double>(cell);
}

// The text of a body cell in the PDF, before the numeric columns' formats.
std::string pdfText(const GridCell& cell) {
    struct Visit {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(int64_t v) const { return twoDecimals(v); }
        std::string operator()(double v) const { return twoDecimals(v); }
        std::string operator()(bool v) const { return boolText(v); }
        std::string operator()(const DateTime& d) const { return dateText(d); }
        std::string operator()(const GridControlCell& c) const { return c.label; }
    };
    return std::visit(Visit{}, cell);
}

// Next to the target, so that the final rename never crosses a file system.
std::string scratchPathFor(const std::string& path) {
    // The process id keeps two processes apart and the counter keeps exports within one process
    // apart. The first export of process 4711 to "out.xlsx" writes "out.xlsx.4711-0.part".
    static std::atomic<unsigned> counter{0};
    return path + "." + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".part";
}

// The error_code overload reports through its argument instead of throwing, and a file that does
// not exist is no error, so this may be called whether or not the scratch file was made.
void removeQuietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

GridExportResult failed(std::string error) {
    // Logged first, because the next lines move the text into the result.
    LogService::warning(error);
    GridExportResult r;
    r.error = std::move(error);
    return r;
}

GridExportResult cancelledResult() {
    GridExportResult r;
    r.cancelled = true;
    return r;
}

// A null pointer means that the export cannot be cancelled. Relaxed order is enough, as the flag
// announces no other data.
bool isCancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// --- PDF ---

// Without ligatures, so that a reader copies or searches the texts as they were given ("fi", not
// one glyph of its own); scripts that need shaping keep it.
QFont pdfFont(double size, bool bold = false, bool italic = false) {
    QFont font = PdfTextStyle::font(false, size, bold);
    font.setItalic(italic);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// The fonts are declared before their metrics because the metrics are initialised from them, in
// declaration order. Measuring uses PdfText's device, the same one for both fonts.
struct Fonts {
    QFont cell;
    QFont check;
    QFontMetricsF cellMetrics;
    QFontMetricsF checkMetrics;

    Fonts()
        : cell(pdfFont(kCellFontSize)),
          check(pdfFont(kCheckFontSize)),
          cellMetrics(cell, PdfText::measureDevice()),
          checkMetrics(check, PdfText::measureDevice()) {}
};

// One cell laid out in its column.
struct PdfCell {
    QString text;
    std::string wrappedText;  // kept for the wrapping layout
    bool check = false;
    bool right = false;
    bool wrapped = false;  // needs more than one line, or holds a line feed
    double textHeight = 0;
};

struct PdfRow {
    std::vector<PdfCell> cells;
    double height = 0;
};

// Lays out and draws the grid's part of the PDF. y_ is the top of the next row and pageTop_ the
// top of the grid on the current page; drawRow moves y_ down, and newPage sets both to 0. The
// snapshot, painter and writer are held by reference and must outlive this object.
class PdfGridWriter {
public:
    PdfGridWriter(const GridSnapshot& grid, QPainter& painter, QPdfWriter& writer, double clientWidth,
                  double clientHeight)
        : grid_(grid), painter_(painter), writer_(writer), clientHeight_(clientHeight), border_(QColor(168, 168, 168), 0.2) {
        border_.setCapStyle(Qt::FlatCap);
        std::vector<double> screen;
        for (const GridColumn& c : grid.columns) screen.push_back(c.width);
        widths_ = gridPdfColumnWidths(screen, clientWidth);
        // Holds one entry more than there are columns: entry i is the left edge of column i and
        // the last entry the right edge of the grid. Widths 300 and 214 give 0, 300, 514. The
        // extra entry also keeps back() valid for a grid without columns.
        x_.assign(widths_.size() + 1, 0);
        for (size_t i = 0; i < widths_.size(); ++i) x_[i + 1] = x_[i] + widths_[i];
        for (const GridColumn& c : grid.columns) {
            const std::optional<int> k = gridColumnIndex(c.name);
            numeric_.push_back(isNumericType(grid, k));
            // Points into the snapshot or at defaultFormat_, so neither may change while the
            // writer is in use.
            formats_.push_back(&formatOf(grid, k, defaultFormat_));
        }
    }

    // Answers false when cancelled.
    bool write(double top, const std::atomic<bool>* cancel) {
        PdfRow header;
        for (size_t i = 0; i < grid_.columns.size(); ++i) {
            header.cells.push_back(layCell(gridColumnTitle(grid_.columns[i].name), i, false));
        }
        // The title row may take at most half a page, and a body row at most what then remains. A
        // title row and any one body row therefore fit together on a fresh page, and a page break
        // makes room for the next row.
        finishRow(header, clientHeight_ / 2);
        const double rowRoom = std::max(1.0, clientHeight_ - header.height);

        // The grid starts below the header block on the first page only; later pages start at 0.
        pageTop_ = top;
        y_ = top;
        // Every page starts with the header row; on the first page the grid moves to the next
        // one when not even its header row and first row fit below the header block.
        bool pageHasHeader = false;
        for (const std::vector<GridCell>& source : grid_.rows) {
            if (isCancelled(cancel)) return false;
            PdfRow row = layRow(source);
            finishRow(row, rowRoom);
            if (!pageHasHeader) {
                // The title row waits for the first body row, so that it does not stand alone at
                // the foot of the first page. The epsilon absorbs rounding in the summed heights,
                // which could otherwise push a row that fits exactly onto the next page.
                if (y_ > 0 && y_ + header.height + row.height > clientHeight_ + kEpsilon) newPage();
                drawRow(header);
                pageHasHeader = true;
            } else if (y_ + row.height > clientHeight_ + kEpsilon) {
                newPage();
                drawRow(header);
            }
            drawRow(row);
        }
        // Reached with the flag unset only when the grid has no rows; the document then shows the
        // titles alone.
        if (!pageHasHeader) {
            if (y_ > 0 && y_ + header.height > clientHeight_ + kEpsilon) newPage();
            drawRow(header);
        }
        // The last page gets its column lines here, as no newPage follows to draw them.
        closePage();
        return true;
    }

private:
    // A body cell holding only the check mark is drawn in the larger font; titles never are.
    PdfCell layCell(std::string text, size_t column, bool body = true) {
        PdfCell c;
        c.check = body && text == kCheckMark;
        c.right = numeric_[column];
        c.text = QString::fromStdString(text);
        const QFontMetricsF& m = c.check ? fonts_.checkMetrics : fonts_.cellMetrics;
        const double inner = widths_[column] - 2 * kCellPaddingX;
        c.textHeight = m.height();
        // The padding takes 6 points, so a column narrower than 7 has no room for text. The cell
        // stays empty, but it still counts as a cell of the row and gets its borders.
        if (c.text.isEmpty() || inner < 1) {
            c.text.clear();
            return c;
        }
        // Only a text with a line feed or one wider than the column goes through PdfText; the rest
        // is drawn directly as a single line. The check mark and the alignment must be settled
        // before this point, since the height is measured with them.
        if (c.text.contains(QChar('\n')) || m.horizontalAdvance(c.text) > inner) {
            c.wrapped = true;
            c.wrappedText = std::move(text);
            c.textHeight = PdfText::height(c.wrappedText, c.check ? fonts_.check : fonts_.cell, format(c), inner);
        }
        return c;
    }

    PdfRow layRow(const std::vector<GridCell>& source) {
        PdfRow row;
        row.cells.reserve(grid_.columns.size());
        for (size_t i = 0; i < grid_.columns.size(); ++i) {
            const GridCell& cell = cellAt(source, i);
            // The column's format applies only to real numbers in a numeric column. A text in such
            // a column is shown as it stands, and a number in another column gets two decimals.
            std::string text = numeric_[i] && isNumber(cell) ? formatNumber(numberOf(cell), *formats_[i]) : pdfText(cell);
            row.cells.push_back(layCell(std::move(text), i));
        }
        return row;
    }

    // A row taller than the room of a page is cut at its end.
    void finishRow(PdfRow& row, double room) {
        // Starting from the height of one line keeps a row of empty cells as tall as a row of
        // short texts. The tallest cell then decides, with 2 points of padding above and below.
        double h = fonts_.cellMetrics.height();
        for (const PdfCell& c : row.cells) h = std::max(h, c.textHeight);
        row.height = std::min(h + 2 * kCellPaddingY, room);
    }

    static PdfTextFormat format(const PdfCell& c) {
        PdfTextFormat f;
        f.alignment = (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        return f;
    }

    void drawRow(const PdfRow& row) {
        const double innerTop = y_ + kCellPaddingY;
        const double innerHeight = row.height - 2 * kCellPaddingY;
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const PdfCell& c = row.cells[i];
            if (c.text.isEmpty()) continue;
            const QFont& font = c.check ? fonts_.check : fonts_.cell;
            const double left = x_[i] + kCellPaddingX;
            const double inner = widths_[i] - 2 * kCellPaddingX;
            if (c.wrapped) {
                // The row may have been cut to the room of a page, so the clip keeps the remaining
                // lines of the text from running into the rows below. The save and restore pair
                // confines the clip to this cell.
                painter_.save();
                painter_.setClipRect(QRectF(x_[i], y_, widths_[i], row.height));
                PdfText::draw(painter_, QRectF(left, innerTop, inner, innerHeight), c.wrappedText, font,
                              QBrush(Qt::black), format(c));
                painter_.restore();
                continue;
            }
            const QFontMetricsF& m = c.check ? fonts_.checkMetrics : fonts_.cellMetrics;
            const double x = c.right ? left + inner - m.horizontalAdvance(c.text) : left;
            // Text is placed by its baseline, so the line is centred first and the ascent added.
            // With an inner height of 20, a line height of 10 and an ascent of 8, the baseline
            // lies 5 + 8 = 13 below innerTop.
            const double baseline = innerTop + (innerHeight - m.height()) / 2 + m.ascent();
            // Font and pen are set for each cell because the check mark's font and the border pen
            // below change them.
            painter_.setFont(font);
            painter_.setPen(Qt::black);
            painter_.drawText(QPointF(x, baseline), c.text);
        }
        // The cells' borders: the lines between the rows here, the columns' lines per page.
        painter_.setPen(border_);
        const double right = x_.back();
        // Only the first row on a page draws its upper line; for later rows it is the lower line
        // of the row above. The exact comparison holds because both values are assigned together
        // when a page begins.
        if (y_ == pageTop_) painter_.drawLine(QPointF(0, y_), QPointF(right, y_));
        y_ += row.height;
        painter_.drawLine(QPointF(0, y_), QPointF(right, y_));
    }

    // Draws the column lines from the grid's top to the last row on this page, so it must run
    // before newPage resets the two positions. On a page where no row was drawn it does nothing.
    void closePage() {
        if (y_ <= pageTop_) return;
        painter_.setPen(border_);
        for (double x : x_) painter_.drawLine(QPointF(x, pageTop_), QPointF(x, y_));
    }

    void newPage() {
        closePage();
        // The exception ends the layout; exportToPdf catches it and turns it into a failure
        // result.
        if (!writer_.newPage()) throw std::runtime_error("The PDF writer cannot add a page");
        pageTop_ = 0;
        y_ = 0;
    }

    const GridSnapshot& grid_;
    QPainter& painter_;
    QPdfWriter& writer_;
    const double clientHeight_;
    QPen border_;
    Fonts fonts_;
    // For numeric columns without a format of their own: two decimals, and a zero prints as
    // nothing because the format starts with "#".
    const std::string defaultFormat_ = "#.##";
    std::vector<double> widths_;
    std::vector<double> x_;
    std::vector<bool> numeric_;
    std::vector<const std::string*> formats_;
    double pageTop_ = 0;
    double y_ = 0;
};

// Only a is lowered, so b must be given in lower case.
bool equalsIgnoringCase(const std::string& a, const char* b) { return StringTools::toLower(a) == b; }

void drawHeaderCell(QPainter& painter, const GridHeaderCell& cell, double x, double y, double w, double h) {
    const QRgb background = gridHeaderColor(cell.backgroundColor);
    // The background is painted before the checks below, so a cell without usable text settings
    // still shows its colour.
    painter.fillRect(QRectF(x, y, w, h), QColor::fromRgb(background));
    // Written as negated comparisons so that a NaN size is turned away as well.
    if (cell.fontSize <= 0 || !(w > 0) || !(h > 0)) return;
    const QFont font =
        pdfFont(cell.fontSize, equalsIgnoringCase(cell.fontStyle, "bold"), equalsIgnoringCase(cell.fontStyle, "italic"));
    const QFontMetricsF metrics(font, PdfText::measureDevice());
    const QStringList lines = QString::fromStdString(cell.data).split(QChar('\n'));
    const double lineHeight = metrics.height();
    const double textHeight = lines.size() * lineHeight;
    // Top alignment is the default for any other value. For a cell 40 high with two lines of 10
    // and a bottom padding of 4, "center" starts the text at y + 10 and "bottom" at y + 16.
    // Centring does not use the padding.
    double top = y + cell.paddingTop;
    if (cell.verticalAlignment == "center") top = y + (h - textHeight) / 2;
    else if (cell.verticalAlignment == "bottom") top = y + h - textHeight - cell.paddingBottom;
    const Qt::Alignment horizontal = cell.textAlign == "center"  ? Qt::AlignHCenter
                                     : cell.textAlign == "right" ? Qt::AlignRight
                                                                 : Qt::AlignLeft;
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(gridHeaderColor(cell.fontColor)));
    const double width = w - cell.paddingLeft - cell.paddingRight;
    if (!(width > 0)) return;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF rect(x + cell.paddingLeft, top + static_cast<double>(i) * lineHeight, width, lineHeight);
        // Each piece between line feeds is drawn as one line; nothing is wrapped to the cell's
        // width.
        painter.drawText(rect, static_cast<int>(horizontal | Qt::AlignTop) | Qt::TextSingleLine, lines[i]);
    }
}

// Starts at the top left of the client area and stacks the rows downwards. A row with a negative
// or non-finite height counts as 0 high and does not move the rows after it. The grid's own start
// comes from the block's height in exportToPdf, not from the sum made here.
void drawHeaderBlock(QPainter& painter, const GridHeaderBlock& block, double rowWidth) {
    double y = 0;
    for (const GridHeaderRow& row : block.rows) {
        const double height = std::isfinite(row.height) ? std::max(0.0, row.height) : 0.0;
        const std::vector<double> widths = gridHeaderCellWidths(row, rowWidth);
        double x = 0;
        for (size_t i = 0; i < row.cells.size(); ++i) {
            drawHeaderCell(painter, row.cells[i], x, y, widths[i], height);
            x += widths[i];
        }
        y += height;
    }
}

// --- Spreadsheet ---

// The text as a cell takes it: valid UTF-8 (a damaged sequence becomes U+FFFD) of at most the
// characters a cell holds. A plain short text is used as it is; others are mended into scratch.
const char* xlsxText(const std::string& text, std::string& scratch) {
    // Up to the limit in bytes and pure ASCII, the text needs neither mending nor cutting. The
    // result points into text or scratch, so it holds only until either of them changes or goes
    // away.
    bool plain = text.size() <= static_cast<size_t>(kMaxXlsxText);
    for (size_t i = 0; plain && i < text.size(); ++i) plain = static_cast<unsigned char>(text[i]) < 0x80;
    if (plain) return text.c_str();
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (s.size() > kMaxXlsxText) {
        qsizetype cut = kMaxXlsxText;
        // The limit is counted in UTF-16 units. When the last unit kept is the first half of a
        // surrogate pair, it is dropped too, since half a pair is no valid character.
        if (s.at(cut - 1).isHighSurrogate()) --cut;
        s.truncate(cut);
    }
    const QByteArray bytes = s.toUtf8();
    scratch.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return scratch.c_str();
}

// Owns the library's workbook. Without a call to close, as after a cancel or an error, the
// destructor releases it and the workbook is not written.
class Workbook {
public:
    explicit Workbook(const std::string& path) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
        book_ = workbook_new_opt(path.c_str(), &options);
    }
    ~Workbook() {
        if (book_) lxw_workbook_free(book_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return book_; }
    // Writes the file; the workbook is gone afterwards.
    lxw_error close() {
        lxw_workbook* book = book_;
        // Cleared before the call because workbook_close releases the workbook even when it fails;
        // the destructor must not release it a second time.
        book_ = nullptr;
        return workbook_close(book);
    }

private:
    lxw_workbook* book_ = nullptr;
};

std::string xlsxError(lxw_error error) { return lxw_strerror(error); }

// The C library's number texts of this thread in the C locale's form while the scope lasts: the
// spreadsheet library writes its numbers (the cells' values, the columns' widths) with the C
// library's formatting, which follows the process locale, and "1234,5" in the file is no number to
// a spreadsheet. The locale's other parts and the other threads are left as they are.
class CNumbersOnThisThread {
public:
    CNumbersOnThisThread() {
        // A successful newlocale takes over the copied locale, so base is released here only when
        // that call fails. If either call fails, the thread keeps its locale and active() answers
        // false.
        if (locale_t base = duplocale(LC_GLOBAL_LOCALE)) {
            numbers_ = newlocale(LC_NUMERIC_MASK, "C", base);
            if (!numbers_) freelocale(base);
        }
        if (numbers_) previous_ = uselocale(numbers_);
    }
    ~CNumbersOnThisThread() {
        if (!numbers_) return;
        // The thread must leave this locale before it is freed.
        uselocale(previous_);
        freelocale(numbers_);
    }
    CNumbersOnThisThread(const CNumbersOnThisThread&) = delete;
    CNumbersOnThisThread& operator=(const CNumbersOnThisThread&) = delete;

    bool active() const { return numbers_ != nullptr; }

private:
    locale_t numbers_{};
    locale_t previous_{};
};

// Answers the reason of a failure, "" when written, or "cancelled".
std::string writeWorkbook(const GridSnapshot& grid, const std::string& path, const std::atomic<bool>* cancel,
                          bool& cancelled) {
    const size_t columns = grid.columns.size();
    if (columns > LXW_COL_MAX) return "A spreadsheet holds at most " + std::to_string(LXW_COL_MAX) + " columns";
    // The titles take row 0, so the body may hold one row fewer than the sheet.
    if (grid.rows.size() + 1 > LXW_ROW_MAX)
        return "A spreadsheet holds at most " + std::to_string(LXW_ROW_MAX - 1) + " rows under its titles";
    // Declared before the workbook and so destroyed after it: the locale is still in force while
    // close writes the file.
    const CNumbersOnThisThread numbers;
    if (!numbers.active()) return "The workbook's number format cannot be set";
    Workbook book(path);
    if (!book.get()) return "The workbook cannot be made";
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), nullptr);
    if (!sheet) return "The worksheet cannot be made";

    // One number format per distinct format text.
    std::map<std::string, lxw_format*> made;
    std::vector<lxw_format*> numberFormats;
    // A named string, because formatOf may return a reference to it. Columns without a format show
    // two decimals here, zeros included.
    const std::string fallback = "0.00";
    for (const GridColumn& c : grid.columns) {
        const std::string& text = formatOf(grid, gridColumnIndex(c.name), fallback);
        auto it = made.find(text);
        if (it == made.end()) {
            lxw_format* f = workbook_add_format(book.get());
            if (!f) return "The number format cannot be made";
            // An empty format text is the general number format.
            if (!text.empty()) format_set_num_format(f, text.c_str());
            format_set_align(f, LXW_ALIGN_RIGHT);
            it = made.emplace(text, f).first;
        }
        // One entry per column in column order; columns with equal format texts share the same
        // format object.
        numberFormats.push_back(it->second);
    }

    lxw_error error = LXW_NO_ERROR;
    // Remembers the first error only, as later calls may fail merely as a result of it.
    auto check = [&error](lxw_error e) {
        if (error == LXW_NO_ERROR && e != LXW_NO_ERROR) error = e;
    };
    for (size_t c = 0; c < columns; ++c) {
        const double width = grid.columns[c].width;
        // A width that is not a positive finite number leaves the column at the default width;
        // others are limited to 10000 pixels before the conversion to an integer.
        if (std::isfinite(width) && width > 0)
            check(worksheet_set_column_pixels(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                              static_cast<uint32_t>(std::min(width, 10000.0)), nullptr));
    }
    std::string scratch;
    // The title is a temporary and xlsxText may return a pointer into it, so the write has to stay
    // within the same expression.
    for (size_t c = 0; c < columns; ++c)
        check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                                     xlsxText(gridColumnTitle(grid.columns[c].name), scratch), nullptr));
    if (error != LXW_NO_ERROR) return xlsxError(error);

    // In constant-memory mode a row cannot be returned to once a later one has begun, so the
    // titles go first and the body follows strictly downwards.
    lxw_row_t r = 1;
    for (const std::vector<GridCell>& row : grid.rows) {
        if (isCancelled(cancel)) {
            cancelled = true;
            return "cancelled";
        }
        for (size_t c = 0; c < columns && c < row.size(); ++c) {
            const GridCell& cell = row[c];
            const lxw_col_t col = static_cast<lxw_col_t>(c);
            // Answers the text still to be written, or null when nothing is left to do. Numbers
            // are written inside the visit because they need the column's format.
            const char* text = std::visit(
                [&](const auto& v) -> const char* {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::monostate>) {
                        return nullptr;
                    } else if constexpr (std::is_same_v<T, std::string>) {
                        return xlsxText(v, scratch);
                    } else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, double>) {
                        const double number = static_cast<double>(v);
                        // A number cell cannot hold infinity or NaN, so such a value goes in as
                        // text.
                        if (!std::isfinite(number)) return (scratch = NumericTools::formatFixed(number, 0)).c_str();
                        check(worksheet_write_number(sheet, r, col, number, numberFormats[c]));
                        return nullptr;
                    } else if constexpr (std::is_same_v<T, bool>) {
                        return boolText(v);
                    } else if constexpr (std::is_same_v<T, DateTime>) {
                        return (scratch = dateText(v)).c_str();
                    } else {
                        return xlsxText(v.label, scratch);
                    }
                },
                cell);
            // Empty texts, such as that of a false boolean, create no cell.
            if (text && *text) check(worksheet_write_string(sheet, r, col, text, nullptr));
        }
        if (error != LXW_NO_ERROR) return xlsxError(error);
        ++r;
    }
    // The file is completed here, so a failure to write it may appear only now.
    if (lxw_error e = book.close(); e != LXW_NO_ERROR) return xlsxError(e);
    return "";
}

}  // namespace

// Reads the number in front of the caret: "12^Amount" gives 12, while "Amount", "^Amount" and
// "12a^Amount" give nullopt because the whole part must be a number. A negative number is returned
// as it is, so callers check the range.
std::optional<int> gridColumnIndex(const std::string& name) {
    const size_t caret = name.find('^');
    const std::string_view head = std::string_view(name).substr(0, caret);
    int k = 0;
    const auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), k);
    if (ec != std::errc() || end != head.data() + head.size() || head.empty()) return std::nullopt;
    return k;
}

// Takes the part between the first and the second caret: "12^Amount^x" gives "Amount". A name
// without a caret is its own title.
std::string gridColumnTitle(const std::string& name) {
    const size_t caret = name.find('^');
    if (caret == std::string::npos) return name;
    const size_t next = name.find('^', caret + 1);
    return name.substr(caret + 1, next == std::string::npos ? std::string::npos : next - caret - 1);
}

// Reads three things from the format: a leading "#" blanks a zero, a comma or else a space groups
// the thousands, and the characters after the first point count the decimals. 1234567.891 with
// "#,##0.00" gives "1,234,567.89", and 12345.6 with "# ##0.000" gives "12 345.600".
std::string formatNumber(double value, const std::string& format) {
    // Only an exact zero is blanked; 0.001 with "#.##" still prints as "0.00".
    if (value == 0 && !format.empty() && format[0] == '#') return "";
    if (!std::isfinite(value)) return NumericTools::formatFixed(value, 0);
    if (std::fabs(value) >= 1e21) return NumericTools::formatShortest(value);
    const char* separator = format.find(',') != std::string::npos   ? ","
                            : format.find(' ') != std::string::npos ? " "
                                                                    : "";
    int64_t decimals = 0;
    if (const size_t dot = format.find('.'); dot != std::string::npos) {
        const size_t next = format.find('.', dot + 1);
        decimals = StringTools::length(std::string_view(format).substr(
            dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1));
    }
    // More decimals than a double holds say nothing more.
    decimals = std::min<int64_t>(decimals, 20);
    const std::string fixed = NumericTools::formatFixed(value, static_cast<int>(decimals));
    const size_t point = fixed.find('.');
    std::string integer = fixed.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : fixed.substr(point + 1);
    if (*separator) {
        // Skips the sign, so that it is not counted as a digit: -1234 becomes "-1,234".
        const size_t first = integer.find_first_of("0123456789");
        std::string grouped = integer.substr(0, first);
        const size_t digits = integer.size() - first;
        for (size_t i = 0; i < digits; ++i) {
            // A separator goes in wherever the number of digits still to come is a multiple of
            // three, but not before the first digit.
            if (i > 0 && (digits - i) % 3 == 0) grouped += separator;
            grouped += integer[first + i];
        }
        integer = std::move(grouped);
    }
    return decimals == 0 ? integer : integer + "." + fraction;
}

// Scales the screen widths to fill the page, caps each at 300 and shares the room this frees among
// the columns below the cap. For a client width of 515 the page is 514: screen widths 400 and 114
// scale by 1, the first is cut to 300, and the second gets the free 100 and becomes 214.
std::vector<double> gridPdfColumnWidths(const std::vector<double>& screenWidths, double clientWidth) {
    const double page = clientWidth - 1;
    // Scaling by the screen's visible width would cancel out in the fit below, so the screen
    // widths are used as they are.
    std::vector<double> w;
    double sum = 0;
    for (double s : screenWidths) {
        w.push_back(std::isfinite(s) && s > 0 ? s : 0.0);
        sum += w.back();
    }
    // When no column has a usable width, the scale is 1 and all widths stay 0; the sharing below
    // then splits the page evenly. Four such columns on a client width of 401 get 100 each.
    const double fit = sum > 0 ? page / sum : 1;
    std::vector<double> widths;
    size_t uncapped = 0;
    double total = 0;
    for (double v : w) {
        const double scaled = v * fit;
        if (scaled <= kMaxPdfColumnWidth) ++uncapped;
        widths.push_back(std::min(scaled, kMaxPdfColumnWidth));
        total += widths.back();
    }
    if (total < page && uncapped > 0) {
        const double extra = (page - total) / static_cast<double>(uncapped);
        for (double& v : widths)
            if (v < kMaxPdfColumnWidth) v += extra;
    }
    return widths;
}

// Answers one width per cell, in order. Cells without a width share what the others leave: in a
// row of 500 with one cell of 100 and two without a width, those two get 200 each.
std::vector<double> gridHeaderCellWidths(const GridHeaderRow& row, double rowWidth) {
    std::vector<double> widths;
    double given = 0;
    size_t without = 0;
    for (const GridHeaderCell& c : row.cells) {
        const double w = c.width && std::isfinite(*c.width) ? std::max(0.0, *c.width) : 0.0;
        if (!c.width) ++without;
        given += w;
        widths.push_back(w);
    }
    if (without > 0) {
        // When the given widths already exceed the row, the share is 0 instead of negative.
        const double share = std::max(0.0, (rowWidth - given) / static_cast<double>(without));
        for (double& w : widths)
            if (w == 0) w = share;
    }
    return widths;
}

// Answers an opaque 0xAARRGGBB colour, and black for a text it cannot read. "#1af" is doubled to
// "11aaff" and gives 0xFF11AAFF; any length other than three or six digits gives black.
std::uint32_t gridHeaderColor(const std::string& text) {
    constexpr std::uint32_t kBlack = 0xFF000000;
    std::string hex;
    for (char c : text)
        if (c != '#') hex += c;
    if (hex.size() == 3) hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
    if (hex.size() != 6) return kBlack;
    std::uint32_t rgb = 0;
    const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
    // The parse must reach the end of the text; otherwise "12zz34" would pass as the colour 0x12.
    if (ec != std::errc() || end != hex.data() + hex.size()) return kBlack;
    return 0xFF000000 | rgb;
}

// Exceptions from drawing end up as failure results, like the errors reported by the Qt calls. An
// empty path is refused before any file is opened.
GridExportResult exportToPdf(const GridSnapshot& grid, const std::string& path, bool portrait,
                             const std::atomic<bool>* cancel) {
    auto failure = [&path](const std::string& why) {
        return failed(TS::lArgs("2790^Error creating PDF '{0}':\n{1}", {path, why}));
    };
    if (path.empty()) return failure("no file was chosen");
    try {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so each
        // early return below discards what was written.
        QSaveFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::WriteOnly)) return failure(file.errorString().toStdString());
        bool done = false;
        {
            // The writer and painter live in an inner scope so that the document is finished
            // before the file is committed. The painter is declared after the writer and is
            // therefore destroyed before it.
            QPdfWriter writer(&file);
            writer.setResolution(72);  // a unit is a point, as the text measures
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                             portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                                             QMarginsF(kPageMargin, kPageMargin, kPageMargin, kPageMargin),
                                             QPageLayout::Point));
            writer.setCreator(QStringLiteral("Neska"));
            // The area inside the margins, in points. A4 portrait is 595 by 842, so 40 on each
            // side leaves 515 by 762.
            const QRectF client = writer.pageLayout().paintRectPoints();
            QPainter painter;
            if (!painter.begin(&writer)) return failure("the PDF writer cannot start");
            try {
                double top = 0;
                if (grid.header && !grid.header->rows.empty()) {
                    drawHeaderBlock(painter, *grid.header, client.width());
                }
                // The grid starts below the block's stated height, even when the block has no rows
                // to draw.
                if (grid.header && std::isfinite(grid.header->height)) top = std::max(0.0, grid.header->height);
                top += kHeaderGap;
                PdfGridWriter gridWriter(grid, painter, writer, client.width(), client.height());
                done = gridWriter.write(top, cancel);
            } catch (...) {
                painter.end();
                throw;
            }
            // A failing end counts only for a complete document; a cancelled one is thrown away
            // anyway and keeps its own result.
            if (!painter.end() && done) return failure("the PDF writer cannot finish the document");
        }
        if (!done) {
            file.cancelWriting();
            return cancelledResult();
        }
        if (!file.commit()) return failure(file.errorString().toStdString());
    } catch (const std::exception& e) {
        return failure(e.what());
    } catch (...) {
        return failure("unknown failure");
    }
    GridExportResult r;
    r.path = path;
    return r;
}

// The workbook goes to a scratch file that is renamed onto the target once it has been written
// without error. Each other way out removes the scratch file.
GridExportResult exportToExcel(const GridSnapshot& grid, const std::string& path, const std::atomic<bool>* cancel) {
    auto failure = [&path](const std::string& why) {
        return failed(TS::lArgs("3747^Error creating the spreadsheet '{0}':\n{1}", {path, why}));
    };
    if (path.empty()) return failure("no file was chosen");
    const std::string scratch = scratchPathFor(path);
    std::string error;
    bool cancelled = false;
    try {
        error = writeWorkbook(grid, scratch, cancel, cancelled);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown failure";
    }
    // Tested before the error, because a cancelled write also returns a non-empty text and would
    // otherwise be reported as a failure.
    if (cancelled) {
        removeQuietly(scratch);
        return cancelledResult();
    }
    if (error.empty()) {
        std::error_code ec;
        // writeWorkbook has returned by now, so the workbook is closed and its file complete. The
        // scratch file lies in the target's directory, where the rename can replace an existing
        // file in one step.
        std::filesystem::rename(scratch, path, ec);
        if (ec) error = ec.message();
    }
    // Covers a failed write and a failed rename alike.
    if (!error.empty()) {
        removeQuietly(scratch);
        return failure(error);
    }
    GridExportResult r;
    r.path = path;
    return r;
}

}  // namespace neska
