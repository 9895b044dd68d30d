// Drives the program's window into named states on fresh fixture folders and writes each as a PNG
// (scripts/screens runs it under Xvfb with the fonts pinned).
// Usage: neska_screen_states --list | [--out FOLDER] [--language E|F|N] STATE...
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "screen_state.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/shown_controls.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "logic/layout/invoice_templates/classic_code_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/classic_description_amount.h"
#include "logic/layout/invoice_templates/classic_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/invoice_templates.h"
#include "logic/layout/invoice_templates/invoice_with_address_background_image.h"
#include "logic/layout/invoice_templates/invoice_with_address_on_blue_background.h"
#include "logic/layout/invoice_templates/template_receipt.h"
#include "app/main/app_globals.h"
#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "ui/simple_form_generator/gen/ui/shared/app_look.h"
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"
#include "base/services/file_tools.h"
#include "logic/services/settings_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/services/shared_pref.h"
#include "logic/services/login_service.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "app/wiring/app_hooks.h"

namespace neska {
namespace {

// The folder list holds the local-only folder "demo", remembered as the last folder, and nobody is
// logged in: the window opens on the login route.
std::unique_ptr<QWidget> openLogin() {
    // An open function has no error return, so each failure is thrown; run() catches it and
    // reports it for this state alone.
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    LoginService::logout();
    InitAppResult init = initAppData();
    if (!init.data) throw std::runtime_error(init.error);
    // Any other route would still give a plausible picture, only of the wrong screen, so the state
    // fails here instead.
    if (init.data->initialRoute != "/login")
        throw std::runtime_error("the first route is " + init.data->initialRoute + ", not /login");
    return std::make_unique<MainPage>(*init.data);
}

// The flow of a page that asks; the pop-up stays open until the window goes.
Task<void> askOverPage(PageRef page) {
    // The coroutine waits here for a button. Nothing in the state presses one, so the pop-up is
    // still there when render() grabs the screen.
    const std::string button = co_await page.popup(PopupRequest{"Login", "Open the folder demo without logging in?",
                                                                {"Yes", "No"}, true});
    (void)button;
}

// A pop-up of the login page open over it.
std::string openPopup(QWidget& window) {
    // The cast gives null for a window that is not a MainPage, and the page stack may have no top
    // page; both cases end in the one error text below.
    auto* main = qobject_cast<MainPage*>(&window);
    PageHost* host = main ? main->pageStack()->topHost() : nullptr;
    if (!host) return "the window has no page to open a pop-up over";
    // The flow runs on its own while openPopup returns "" at once. A failure that comes later can
    // therefore only be printed; it does not make the state fail.
    spawn(askOverPage(host->ref()),
          [](const std::string& text) { std::cerr << "screens: the pop-up's flow failed: " << text << "\n"; });
    return "";
}

// A form of the layout fixture at that screen width: a frame of three rows of text fields, a
// pop-up group, three draggable cards and a hidden control.
std::function<std::unique_ptr<QWidget>()> openFormLayout(double width) {
    // The width is captured by value because the table keeps this function and calls it long after
    // openFormLayout has returned. The controls and the window are built anew at each call.
    return [width]() -> std::unique_ptr<QWidget> {
        // Each field asks for half of the width, so two of them, such as name and code, can share
        // a line.
        const auto field = [](const char* name, const char* label, const char* value) {
            GenControl::TextFieldArgs args;
            args.initialValue = GenValue(std::string(value));
            args.widthPercentage = 50;
            return GenControl::textField(name, label, args);
        };
        // The two columns split the card 60 to 40, and the id also makes the control's name: id 2
        // gives "card2". Ids must differ to keep the names apart.
        const auto card = [](std::int64_t id, const char* name, const char* city) {
            GenCard::Args args;
            args.isDraggable = true;
            GenCardPtr c = GenCard::make({GenCardColumn::variableWidth({GenControl::text(name)}, 60),
                                          GenCardColumn::variableWidth({GenControl::text(city)}, 40)},
                                         id, args);
            return GenControl::genCardControl(c, "card" + std::to_string(id));
        };
        // The control stays in the list with its visibility off, so the picture also shows that
        // the layout passes over it.
        GenControlPtr hidden = field("hidden", "Hidden", "not shown");
        hidden->isVisible = false;
        // The list is flat and its order is the structure: startRow and endRow nest like brackets,
        // here two deep, and popupFormBegin holds what follows up to popupFormEnd. Keep the pairs
        // balanced when adding a control.
        GenControls controls = {GenControl::text("Customer", {.fieldName = "title"}),
                                GenControl::stick(),
                                GenControl::startRow(),
                                field("name", "Name", "Garage Dupont"),
                                field("code", "Code", "C1"),
                                GenControl::startRow(),
                                GenControl::row(),
                                field("street", "Street", "Rue de la Station 12"),
                                field("zip", "Zip", "4000"),
                                GenControl::row(),
                                GenControl::endRow(),
                                field("city", "City", "Liège"),
                                field("country", "Country", "BE"),
                                GenControl::endRow(),
                                GenControl::stick(),
                                GenControl::popupFormBegin("contacts", "Contacts"),
                                field("phone", "Phone", "+32 4 123 45 67"),
                                GenControl::popupFormEnd(),
                                hidden,
                                card(1, "Oil filter", "2 x 12.50"),
                                card(2, "Brake pads, front", "1 x 64.90"),
                                card(3, "Labour (hours)", "2 x 55.00")};
        auto window = std::make_unique<QWidget>();
        // With this set, Qt fills the window with the palette's Window colour, so the area round
        // the form is white whatever the style's own colour is.
        window->setAutoFillBackground(true);
        QPalette look = window->palette();
        look.setColor(QPalette::Window, Qt::white);
        window->setPalette(look);
        LayoutOptions options;
        options.screen = {width, 800};
        // The limit lies between the two widths in the table, 1200 and 599, so only the wide state
        // can show it at work.
        options.maxWidth = 1000;
        options.embedded = true;
        // The window is the parent of the form, and of the column layout below, so Qt deletes both
        // with it; the returned unique_ptr is the only owner to care for.
        auto* form = new FormLayoutWidget(FormLayoutContext{}, options, window.get());
        form->setControls(controls);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        // Given an alignment, the layout does not stretch the form over the whole window but keeps
        // it at the top, centred across.
        column->addWidget(form, 0, Qt::AlignTop | Qt::AlignHCenter);
        window->resize(static_cast<int>(width), 560);
        return window;
    };
}

// Add a state here: its name, what it shows, how its window is opened and then driven.
// A sale of three rows to a customer of the local-only folder "demo", stored for the printing.
Doc storeThreeRowSale() {
    // The journal and the customer are stored ahead of the document, which refers to them by their
    // ids "VF" and "C1". Each save answers "" or an error text, and an error is thrown.
    Journal journal;
    journal.journalId = "VF";
    journal.type = "CI";
    journal.names = {"Invoice"};
    journal.sysUId = "uid-jnl-VF";
    if (std::string e = JournalLDAO::justSaveSync(journal); !e.empty()) throw std::runtime_error(e);
    ThirdParty customer;
    customer.thirdPartyId = "C1";
    customer.thirdPartyCode = "C1";
    customer.name = "Garage Dupont";
    customer.addrStreet = "Rue de la Station 12";
    customer.addrZip = "4000";
    customer.addrCity = "Liège";
    customer.sysUId = "uid-tp-C1";
    if (std::string e = ThirdPartyLDAO::justSaveSync(customer); !e.empty()) throw std::runtime_error(e);
    Doc doc;
    doc.docId = "D1";
    doc.journalId = "VF";
    doc.journalType = "CI";
    doc.number = 17;
    doc.thirdPartyId = "C1";
    // A fixed date, like the fixed ids and number, keeps the printed page the same from run to
    // run.
    doc.date = DateTime::local(2026, 12, 16, 10, 0);
    doc.sysUId = "uid-doc-D1";
    // This first save comes before the rows because each row takes doc.id as its link to the
    // document.
    if (std::string e = DocLDAO::justSaveSync(doc); !e.empty()) throw std::runtime_error(e);
    const struct {
        const char* name;
        double qty;
        double price;
    } rows[] = {{"Oil filter", 2, 12.5}, {"Brake pads, front", 1, 64.9}, {"Labour (hours)", 2, 55}};
    int64_t order = 0;
    for (const auto& r : rows) {
        DocRow row;
        row.doc_id = doc.id;
        row.journalId = doc.journalId;
        row.number = doc.number;
        // Counts from 1, and the same number goes into both row ids, so the first row is "row-1"
        // and "uid-row-1" and no two rows clash.
        row.rowOrder = ++order;
        row.name = r.name;
        row.qty = r.qty;
        row.unitPrice = r.price;
        // Amounts are not rounded here. The oil filter gives 2 x 12.5 = 25 and, with 21 % VAT,
        // 30.25; the brake pads give 64.9 and 78.529. If the rate changes, vatCode, vatPc and the
        // factor 1.21 must change together.
        row.amount = r.qty * r.price;
        row.vatCode = "21";
        row.vatPc = 21;
        row.amountVatIncluded = row.amount * 1.21;
        row.docRowId = "row-" + std::to_string(order);
        row.sysUId = "uid-row-" + std::to_string(order);
        if (std::string e = DocRowLDAO::justSaveSync(row); !e.empty()) throw std::runtime_error(e);
    }
    // Only the document is passed, so its rows must already be stored for the totals to be
    // computed from them. The second save then stores the document with these totals.
    if (std::string e = DocLDAO::computeTotals(doc); !e.empty()) throw std::runtime_error(e);
    if (std::string e = DocLDAO::justSaveSync(doc); !e.empty()) throw std::runtime_error(e);
    return doc;
}

// The company of the printed pages.
void storeCompany() {
    // The values are saved as settings of the folder in use, which is why printedPage opens the
    // folder "demo" before it calls this.
    const std::pair<const char*, const char*> settings[] = {
        {"COMPANY_NAME", "Atelier Neska"},     {"COMPANY_ADDRESS", "Quai de la Batte 3"},
        {"COMPANY_ZIP", "4020"},               {"COMPANY_CITY", "Liège"},
        {"COMPANY_TEL", "+32 4 123 45 67"},    {"COMPANY_EMAIL", "info@example.com"},
        {"COMPANY_VAT", "BE0123456789"},       {"COMPANY_WEB", "www.example.com"},
    };
    for (const auto& [key, value] : settings)
        if (std::string e = SettingsService::saveSettingIsolateSync(key, DynValue(std::string(value))); !e.empty())
            throw std::runtime_error(e);
}

// Page 1 of a built-in layout printed for the three-row sale, as pdftoppm draws it.
std::function<std::string(const QString&)> printedPage(std::function<std::unique_ptr<InvoiceTemplate>()> make) {
    // Nothing is printed while the table is built: this function keeps the maker and runs it when
    // the state is drawn. It stores the company and the sale, fills the layout's text with them,
    // writes a PDF and has pdftoppm draw page 1 to the file that render() reads back.
    return [make](const QString& file) -> std::string {
        if (std::string e = openFirstFolder("demo"); !e.empty()) return "the folder demo: " + e;
        storeCompany();
        const Doc doc = storeThreeRowSale();
        const std::unique_ptr<InvoiceTemplate> layout = make();
        Result<std::string> filled = InvoiceTemplates::fillTemplate(doc, std::string(layout->templateText()));
        if (!filled.ok()) return filled.error();
        // The PDF stands beside the picture for a moment: "layout-blue.png" is drawn from
        // "layout-blue.png.pdf".
        const QString pdf = file + ".pdf";
        if (std::string e = InvoiceTemplates::createPdfFromTemplate(filled.value(), pdf.toStdString()); !e.empty())
            return e;
        QString base = file;
        base.chop(4);  // pdftoppm adds ".png" itself
        // With -singlefile pdftoppm adds no page number to the name, so the result is exactly the
        // file asked for. -f 1 -l 1 limits the drawing to the first page.
        const std::string command = "pdftoppm -png -r 80 -f 1 -l 1 -singlefile '" + pdf.toStdString() + "' '" +
                                    base.toStdString() + "'";
        const int status = std::system(command.c_str());
        // Removed before the status is looked at, so the PDF does not stay behind when pdftoppm
        // fails either.
        QFile::remove(pdf);
        if (status != 0) return "pdftoppm failed";
        return "";
    };
}

// Turns a layout class into a plain function, so that the table can pass a class to printedPage as
// a value. Each call makes a new layout.
template <typename Layout>
std::unique_ptr<InvoiceTemplate> make() {
    return std::make_unique<Layout>();
}

// The table is built at the first call and then lives unchanged until the program ends, so run()
// may keep pointers to its states.
const std::vector<ScreenState>& states() {
    static const std::vector<ScreenState> all = [] {
        // An empty {} leaves that function unset, and render() chooses its way by which ones are
        // set. The printed layouts have neither open nor drive, only a picture; the login state
        // has open alone.
        std::vector<ScreenState> list = {
        {"login", "the main window on the login route", openLogin, {}},
        {"popup", "a pop-up open over the login page", openLogin, openPopup},
        {"layout-ticket", "page 1 of the default layout, printed for a sale of three rows", {}, {},
         printedPage(make<TemplateClassicDescriptionQtyPriceAmount>)},
        {"layout-classic-code", "page 1 of the layout with item codes", {}, {},
         printedPage(make<TemplateClassicCodeDescriptionQtyPriceAmount>)},
        {"layout-classic-amount", "page 1 of the layout of descriptions and amounts", {}, {},
         printedPage(make<TemplateClassicDescriptionAmount>)},
        {"layout-blue", "page 1 of the layout with the address on a blue band", {}, {},
         printedPage(make<TemplateInvoiceWithAddressOnBlueBackground>)},
        {"layout-blue-pictures", "page 1 of the blue layout with item pictures", {}, {},
         printedPage(make<TemplateInvoiceWithAddressBackgroundImage>)},
        {"layout-receipt", "page 1 of the receipt layout", {}, {}, printedPage(make<TemplateReceipt>)},
        {"form-layout-1200", "a form's frame of rows, pop-up group and draggable cards, 1200 wide",
         openFormLayout(1200), {}},
        {"form-layout-599", "the same form on a phone, 599 wide", openFormLayout(599), {}},
        };
        // Each entry is a function that returns a new vector, so its states can be moved out.
        // Their order here is the order of --list and of a run without names, and since all states
        // share one process, what a group leaves behind reaches the groups after it.
        for (auto* more : {&shellLookStates, &shellBarStates, &shellFrameStates, &formPageStates, &listPageStates,
                           &listControlStates, &textFieldStates, &smallControlStates, &dateControlStates,
                           &dropdownStates, &popupImageStates, &mediaStates, &fileSyncStates, &chartStates,
                           &sheetViewerStates, &menuStates, &docRowStates, &startStates, &docStates, &masterDataStates,
                           &itemStates, &docEditorStates, &docPreviewStates, &posPaymentStates, &posStates,
                           &gridStates, &batchSerialStates, &lookupTableStates, &journalStates, &lookupCodeStates,
                           &agentSelectStates, &dashboardStates, &cashDrawerStates, &docOpsStates, &itemBarcodeStates,
                           &itemPriceStates, &itemPictureStates, &itemPreviewPictureStates, &itemPreviewStates,
                           &textReplacementStates, &discountAnalyticsStates, &launcherStates,
                           &docSelectStates,
                           &settingsStates,
                           &settingsItemStates,
                           &settingsPayStates,
                           &actionStates,
                           &settingsAccountStates,
                           &settingsCompanyStates,
                           &settingsLayoutStates,
                           &layoutFormsStates,
                           &pluginStates,
                           &pluginHookStates,
                           &orderReviewStates,
                           &layoutCanvasStates,
                           &layoutDesignerStates,
                           &settingsCompanyStates, &settingsPeppolStates,
                           &settingsTemplatesStates,
                           &toolStates,
                           &samplesStates,
                           &exampleStates,
                           // The invoice e-mail page leaves the session's server address on its own.
                           &settingsEmailStates,
                           // Last: they leave the session's server address on the access point's.
                           &peppolSupplierStates})
            for (ScreenState& state : more()) list.push_back(std::move(state));
        return list;
    }();
    return all;
}

// The session language each state starts in (--language): its folder's first user takes it.
std::string& startLanguage() {
    // The reference lets run() set the language once; it has to do so before the first Fixture is
    // made, as the constructor reads it.
    static std::string language = "E";
    return language;
}

// The program's folders (documents, configuration, working folder) in a fresh folder of the state.
class Fixture {
public:
    // The order matters: the folders are made, then the environment and the working folder point
    // to them, and only then are the preferences, the folder database and the root folder set up,
    // so that they start from this state's folders and not from the previous one's.
    Fixture() {
        // QTemporaryDir does not throw when it cannot make its folder; isValid is the only sign of
        // it.
        if (!dir_.isValid()) throw std::runtime_error("cannot make a temporary folder");
        const std::filesystem::path top = dir_.path().toStdString();
        for (const char* sub : {"documents", "config", "work"}) std::filesystem::create_directories(top / sub);
        // Replacing the permissions drops whatever the umask left to the group and to others, so
        // only the owner can enter the folder.
        std::filesystem::permissions(top / "config", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("NESKA_DOCUMENTS_DIR", (top / "documents").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (top / "config").c_str(), 1);
        std::filesystem::current_path(top / "work");
        // Forgets the root folder of the state before, so that getRootDir below works it out
        // again.
        FileTools::setRootDir(std::nullopt);
        // The start of the window, as the program does it.
        if (std::string e = SharedPref::init(); !e.empty()) throw std::runtime_error(e);
        CloudDbAccessLDAO::init();
        FileTools::getRootDir();
        // Loaded again for this root folder, so that its workers find their copy of the texts.
        SessionService::setLanguage(startLanguage());
        TS::setLanguage("E");
        TS::setLanguage(startLanguage());
    }
    // Undoes what would reach the next state: the login, the bridged program's name, the working
    // folder and the root folder. The members go after this body, so the temporary folder is
    // removed last.
    ~Fixture() {
        LoginService::logout();
        // A state of a bridged folder names the bridged program; the next state's folder is not one.
        SessionService::setDbfPackage(package_);
        std::error_code ec;
        // The process leaves the "work" folder before that folder is deleted. The error_code form
        // is used because an exception must not leave a destructor.
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
        FileTools::setRootDir(std::nullopt);
    }

private:
    QTemporaryDir dir_;
    // Read while the members are initialised, before the constructor's body and the state can
    // change it, so it holds the value to give back.
    const std::string package_ = SessionService::dbfPackage();
};

// Tells an empty drawing from a real one: a single differing pixel is enough for false. The image
// must not be null, as pixel (0, 0) is read at once; the callers test that first.
bool oneColour(const QImage& image) {
    // In this format every pixel is one 32-bit QRgb with full opacity, which allows a scan line to
    // be read as an array of QRgb and keeps transparency out of the comparison.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (line[x] != first) return false;
    }
    return true;
}

// One pass over the events is not enough, since handling an event may post others or start short
// timers. Five rounds of 20 ms give these about a tenth of a second to run out.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

// Page `page` (from 1) of a PDF state whose picture would be file: NAME-page-N.png beside it.
QString pdfPageFile(const QString& file, int page) {
    // Cuts four characters without looking, so the name must end in ".png": page 2 of
    // "invoice.png" becomes "invoice-page-2.png".
    QString base = file;
    base.chop(4);  // ".png"
    return base + "-page-" + QString::number(page) + ".png";
}

// Writes the state's PDF and draws its first pages through pdftoppm, run without a shell.
std::string renderPdfPages(const ScreenState& state, const QString& file) {
    // Holds the PDF and the raw pages, and is deleted at every return below, so only the finished
    // pictures remain.
    QTemporaryDir work;
    if (!work.isValid()) return "cannot make a temporary folder";
    const QString pdf = work.filePath("state.pdf");
    if (std::string e = state.pdf(pdf); !e.empty()) return e;
    QProcess pdftoppm;
    // -l stops at pdfPages, so the PDF may be longer than the pictures wanted; one that is shorter
    // shows up in the page count below.
    pdftoppm.start("pdftoppm", {"-png", "-r", "80", "-f", "1", "-l", QString::number(state.pdfPages), pdf,
                                work.filePath("page")});
    if (!pdftoppm.waitForStarted(10000))
        return "pdftoppm cannot be run (" + pdftoppm.errorString().toStdString() +
               "); scripts/install-deps installs it with poppler-utils";
    if (!pdftoppm.waitForFinished(60000)) {
        // After the kill a second wait lets the process really end before its QProcess and the
        // work folder are destroyed.
        pdftoppm.kill();
        pdftoppm.waitForFinished(5000);
        return "pdftoppm did not end within a minute";
    }
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (pdftoppm.exitStatus() != QProcess::NormalExit || pdftoppm.exitCode() != 0)
        return "pdftoppm failed: " + QString::fromLocal8Bit(pdftoppm.readAllStandardError()).trimmed().toStdString();
    // pdftoppm pads every page number to the digits of the page count, so the names sort in page order.
    const QStringList pages = QDir(work.path()).entryList({"page-*.png"}, QDir::Files, QDir::Name);
    if (pages.size() != state.pdfPages)
        return "pdftoppm drew " + std::to_string(pages.size()) + " of the " + std::to_string(state.pdfPages) +
               " pages asked for";
    // The number in the target name comes from the position, not from the drawn name. For a PDF of
    // 12 pages with pdfPages 3, "page-01.png" to "page-03.png" end up as -page-1 to -page-3.
    for (int i = 0; i < pages.size(); ++i) {
        const QString drawn = work.filePath(pages[i]);
        const QImage image(drawn);
        const std::string page = "page " + std::to_string(i + 1);
        if (image.isNull()) return "pdftoppm wrote no picture of " + page;
        if (oneColour(image)) return page + " is all one colour: nothing was drawn";
        const QString target = pdfPageFile(file, i + 1);
        // QFile::copy refuses to overwrite, so a picture from an earlier run has to go first.
        QFile::remove(target);
        if (!QFile::copy(drawn, target)) return "cannot write " + target.toStdString();
    }
    return "";
}

// What the shown windows (the state's and what it opened over it) show wrongly: controls that
// overlap or that their layout put outside their parent, and texts saying "not implemented".
std::string faultsShown() {
    // Gathers every fault instead of stopping at the first, each on a line of its own after the
    // class name of its window. An empty text means that nothing was found.
    std::string out;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Qt also lists top-level widgets that are hidden; what they hold is not in the picture.
        if (!window->isVisible()) continue;
        const std::string name = window->metaObject()->className();
        for (const std::string& fault : test::layoutFaults(window)) out += "\n  " + name + ": " + fault;
        for (const QString& text : test::shownTextsSaying(window, "not implemented"))
            out += "\n  " + name + " shows \"" + text.toStdString() + "\"";
    }
    return out;
}

// Shows the window at the screen's corner, activates it, drives it, lets its events run, and grabs
// the screen's area under it, so that a pop-up over it is in the picture too.
std::string render(const ScreenState& state, const QString& file) {
    // Declared first and so destroyed last: the window further down is gone before the fixture
    // logs out and its folder is deleted.
    Fixture fixture;
    // A PDF state goes first, then a picture state, and both return without a window; open is
    // called only when neither is set.
    if (state.pdf) return renderPdfPages(state, file);
    if (state.picture) {
        if (std::string e = state.picture(file); !e.empty()) return e;
        // The state's own "" is not taken as proof: the file is read back and must hold a picture
        // with more than one colour.
        const QImage image(file);
        if (image.isNull()) return "no picture was written";
        if (oneColour(image)) return "the picture is all one colour: nothing was drawn";
        return "";
    }
    std::unique_ptr<QWidget> window = state.open();
    window->move(0, 0);
    window->show();
    window->raise();
    window->activateWindow();
    // Both waits come before drive, which relies on a window that is shown and active. Each gives
    // up after five seconds, so a window that never appears fails its state instead of hanging the
    // run.
    if (!QTest::qWaitForWindowExposed(window.get(), 5000)) return "the window was never shown";
    if (!QTest::qWaitForWindowActive(window.get(), 5000)) return "the window was never activated";
    settle();
    if (state.drive) {
        if (std::string e = state.drive(*window); !e.empty()) return e;
        settle();
        // What the state opened over the window (a pop-up) is shown and active before the grab.
        if (QWidget* active = QApplication::activeWindow(); active && active != window.get()) {
            if (!QTest::qWaitForWindowExposed(active, 5000)) return "what was opened over the window was never shown";
            settle();
        }
    }
    QScreen* screen = window->screen();
    const QRect area = window->frameGeometry();
    // Window id 0 stands for the whole screen, from which the window's rectangle with its frame is
    // cut. A pop-up that reaches beyond this rectangle is cropped at its edge.
    const QPixmap picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (picture.isNull()) return "the screen could not be grabbed";
    // Tested before the save, so an empty grab writes no file.
    if (oneColour(picture.toImage())) return "the picture is all one colour: nothing was drawn";
    if (!picture.save(file, "PNG")) return "cannot write " + file.toStdString();
    // Comes after the save: a state with layout faults counts as failed, yet its picture is there
    // to show them.
    return faultsShown();
}

// Returns 0 when every chosen state was drawn, 1 when at least one failed, and 2 for a command
// line it cannot use.
int run(int argc, char** argv) {
    std::vector<std::string> names;
    // The default is taken now, while the working folder is still the one the program was started
    // in; each Fixture moves it later.
    QString out = QDir::currentPath();
    std::string language = "E";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list") {
            // Ends the run at once, whatever arguments follow, before a QApplication is made. Name
            // and description are separated by a tab.
            for (const ScreenState& s : states()) std::cout << s.name << "\t" << s.description << "\n";
            return 0;
        }
        // An option that is last and lacks its value does not match here; it falls through to the
        // usage message, as an unknown option does.
        if (arg == "--out" && i + 1 < argc) {
            out = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--language" && i + 1 < argc) {
            language = argv[++i];
            if (language != "E" && language != "F" && language != "N") {
                std::cerr << "screens: the language is E, F or N\n";
                return 2;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "usage: neska_screen_states --list | [--out FOLDER] [--language E|F|N] [STATE...]\n";
            return 2;
        } else {
            names.push_back(arg);
        }
    }
    std::vector<const ScreenState*> chosen;
    // All names are looked up before anything is drawn, so one wrong name stops the run with no
    // picture made.
    for (const std::string& name : names) {
        const ScreenState* found = nullptr;
        for (const ScreenState& s : states())
            if (s.name == name) found = &s;
        if (!found) {
            std::cerr << "screens: no state " << name << " (--list names them)\n";
            return 2;
        }
        chosen.push_back(found);
    }
    if (names.empty())
        for (const ScreenState& s : states()) chosen.push_back(&s);

    // Must exist before any widget, font or style is used. The set-up from here to the loop is
    // done once for all states; what a state needs afresh is left to its Fixture.
    QApplication app(argc, argv);
    // The program's own look, as it starts.
    applyAppLook();
    QCoreApplication::setApplicationName("Neska");
    AppHooks::install();
    TimerHost::install(std::make_shared<QtTimerHost>());
    AppGlobals::init();
    // Emptied first, so that the registry holds just what common() registers.
    GenListForm::clearRegisteredAll();
    RegisterGenListForm::common();
    SessionService::setSqlite(true);
    SessionService::setVersion("1.0.0", "43");
    QDir().mkpath(out);
    // Every state's folder starts in that language; its pictures are named after it.
    startLanguage() = language;
    // English pictures keep the plain name and the others get the language added: "login.png" for
    // E, "login-F.png" for F.
    const QString suffix = language == "E" ? QString() : QString::fromStdString("-" + language);

    int failed = 0;
    for (const ScreenState* s : chosen) {
        const QString file = QDir(out).filePath(QString::fromStdString(s->name) + suffix + ".png");
        std::string error;
        // Caught for each state separately, so a state that throws is counted as failed and the
        // next one still runs.
        try {
            error = render(*s, file);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (error.empty()) {
            QString written = file;
            if (s->pdf) {
                // A PDF state writes no file under the plain name, so the message lists its page
                // pictures instead.
                written = pdfPageFile(file, 1);
                for (int page = 2; page <= s->pdfPages; ++page) written += ", " + pdfPageFile(file, page);
            }
            // The pixels depend on the font and the style, so the message names the ones in use,
            // which helps when the same state looks different elsewhere.
            std::cout << "screens: " << s->name << " -> " << written.toStdString() << " (font "
                      << QFontInfo(QApplication::font()).family().toStdString() << " "
                      << QFontInfo(QApplication::font()).pixelSize() << " px, "
                      << QApplication::style()->name().toStdString() << ")\n";
        } else {
            std::cerr << "screens: " << s->name << " failed: " << error << "\n";
            ++failed;
        }
    }
    return failed ? 1 : 0;
}

}  // namespace
}  // namespace neska

int main(int argc, char** argv) { return neska::run(argc, argv); }
