// Pictures of the kit in both palettes, for people to look at: each scene is
// built offscreen and saved as a PNG under the build folder (kit_gallery).
#include "desk/kit/date_range_button.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/grid.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/splash.h"
#include "desk/pickers.h"
#include "desk/kit/prompts.h"
#include "desk/kit/ui.h"
#include "kit_fixture.h"
#include "picker_settle.h"

#include <memory>

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <iterator>

namespace tillora::test {

namespace {

// The icons' names in the order of DeskIcon, for the icon sheet.
constexpr const char* kIconNames[] = {
    "search", "calendar", "dropDown", "chevronLeft", "chevronRight", "check", "close", "back", "person",
    "personSearch", "personOff", "medicine", "inbox", "money", "chart", "cart", "box", "warning", "people",
    "dashboard", "till", "receipt", "prescription", "document", "swap", "clock", "phone", "tag", "truck",
    "history", "clipboard", "ledger", "trendUp", "trendDown", "compare", "trash", "checklist", "hourglass",
    "gauge", "block", "layers", "spreadsheet", "percent", "factory", "creditCard", "star", "repeat", "message",
    "shield", "heartPulse", "bolt", "scale", "label", "translate", "camera", "stethoscope", "snowflake",
    "wallet", "coins", "cloudUpload", "lightbulb", "gear", "badge", "printer", "cloud", "cloudOff", "backup",
    "book", "info", "sun", "moon", "bell", "lock", "pin", "filter", "menu", "key", "logout", "plus",
    "calendarOff", "update", "eye", "eyeOff", "mail", "shop", "location", "searchOff",
    "personAdd", "flag", "copy", "folderOpen", "forward",
};
// The count comes from the last enumerator, so "forward" has to stay the last one, and an icon
// added after it means changing this line. The assertion below compares counts alone: a name in
// the wrong position still compiles and puts a wrong caption on the sheet.
constexpr int kIconCount = static_cast<int>(DeskIcon::forward) + 1;
static_assert(static_cast<int>(std::size(kIconNames)) == kIconCount, "every DeskIcon has its name on the sheet");

// Adds to the kit's fixture an output folder, a palette switch and a helper that turns a widget
// into a picture.
class GalleryTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The folder is made before any scene runs, because QImage::save does not create missing
        // folders.
        QDir().mkpath(QStringLiteral(KIT_GALLERY_DIR));
    }
    void TearDown() override {
        // The palette belongs to the whole application, so a test that ended in light would change
        // the colours of the tests after it. Dark is put back while the fixture still stands.
        DeskState::instance().setDark(true);
        applyDeskTheme(*qApp);
        KitTest::TearDown();
    }

    // The choice is stored first and the theme applied after it. Scenes call this before they
    // build their widgets, since many colours are read once, when a widget is constructed.
    static void usePalette(bool dark) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
    }
    static QString suffix(bool dark) { return dark ? QStringLiteral("dark") : QStringLiteral("light"); }

    // Lays the widget out at its size, draws it and saves the picture.
    static QImage shoot(QWidget& widget, const QSize& size, const QString& name) {
        widget.resize(size);
        widget.show();
        // Runs the pending layout and show events, so the picture is taken of the finished layout
        // at the requested size.
        QApplication::processEvents();
        const QImage image = widget.grab().toImage();
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        // The name carries the palette, so the dark and light pictures lie side by side. A later
        // run writes over them.
        EXPECT_TRUE(image.save(QDir(QStringLiteral(KIT_GALLERY_DIR)).filePath(name + QStringLiteral(".png"))));
        return image;
    }

    // Fixed rows keep the pictures the same from run to run. The first is S-00041 of 10 March with
    // a total of 1250.5 and a quantity of 1.5, and the last is S-00048 of 17 March with 10004 and
    // 8.5.
    static std::vector<Json> sales() {
        std::vector<Json> rows;
        const char* names[] = {"Wanjiru Kamau", "Otieno Ouma", "Amina Hassan", "Kiprop Cheruiyot", "Achieng Atieno",
                               "Mwangi Njoroge", "Fatuma Ali", "Barasa Wekesa"};
        for (int i = 0; i < 8; ++i)
            rows.push_back(Json{{"id", i + 1},
                                {"invoice", "S-000" + std::to_string(41 + i)},
                                {"customer", names[i]},
                                {"total", 1250.5 * (i + 1)},
                                {"qty", i + 1.5},
                                {"date", "2026-03-" + std::to_string(10 + i) + " 14:30:00"}});
        return rows;
    }
};

} // namespace

TEST_F(GalleryTest, scenes_in_both_palettes) {
    signIn();
    // Two customers for the picker scene, one with an allergy and one without, so both kinds of
    // row are in the picture. They are added once, before the loop, and serve both palettes.
    db().run("INSERT INTO parties (business_id, name, type, phone, allergies) VALUES (?, 'Wanjiru Kamau', 'Retailer', "
             "'0712 345678', 'Penicillin'), (?, 'Otieno Ouma', 'Retailer', '0733 100200', NULL)",
             {state().session()->businessId, state().session()->businessId});
    // Each scene sits in its own block, so its widgets are destroyed before the next scene and
    // before the palette changes.
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(suffix(dark).toStdString());
        usePalette(dark);
        const QString s = suffix(dark);

        {
            DeskSplash splash;
            // The animation is stopped first, otherwise it could move on from the chosen frame
            // before the picture is taken.
            splash.animation()->stop();
            splash.showAt(0.55);
            const QImage image = shoot(splash, QSize(1000, 680), "splash-" + s);
            // The splash keeps its deep blue in both palettes, so the expected colour does not
            // depend on the loop.
            EXPECT_EQ(image.pixelColor(5, 5).name(), hue::deepBlue.name());
        }

        {
            // Widgets made with new and no parent are handed to a layout, a panel or the page, and
            // they go when that owner goes.
            auto* kpis = new QWidget();
            auto* row = new QHBoxLayout(kpis);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(12);
            // This card has a click action and a line below the figure. The next has neither, and
            // the third has just the line, so the row shows the variants together.
            row->addWidget(new Kpi("Sales today", "KSh 48,250.00", deskIcon(DeskIcon::money, hue::teal), hue::teal,
                                   "23 receipts", [] {}));
            row->addWidget(new Kpi("Stock value", "KSh 1,284,910.00", deskIcon(DeskIcon::box, deskColors().accent),
                                   deskColors().accent));
            row->addWidget(new Kpi("Expiring in 90 days", "14 batches", deskIcon(DeskIcon::warning, hue::amber),
                                   hue::amber, "KSh 22,400.00 at cost"));
            auto* grid = new DeskGrid({DeskCol::text("Receipt", "invoice"), DeskCol::text("Customer", "customer", 2),
                                       DeskCol::date("Date", "date"), DeskCol::num("Items", "qty", {}, 1, false),
                                       DeskCol::num("Total", "total", hue::teal)},
                                      sales());
            grid->setOnOpen([](const Json&) {});
            grid->setRowColor([](const Json& r) -> std::optional<QColor> {
                // The row with id 6 is tinted red and the others return nothing, which leaves them
                // their usual colour.
                if (r["id"] == 6) return withAlpha(hue::red, 0.14);
                return std::nullopt;
            });
            // Columns count from 0, so 4 is the Total column. The selection below goes by the
            // row's id and not by its position, so it does not depend on the order of the rows.
            grid->clickHeader(4);
            grid->setSelectedId(3);
            auto* status = new QWidget();
            auto* pills = new QHBoxLayout(status);
            pills->setContentsMargins(0, 0, 0, 0);
            pills->addWidget(pill("Paid", hue::teal));
            pills->addWidget(pill("On credit", hue::amber));
            pills->addWidget(pill("Voided", hue::red));
            pills->addStretch(1);
            auto* panel = new DeskPanel(grid, "Sales", status, QMargins(0, 0, 0, 0), true);
            auto* body = new QWidget();
            auto* column = new QVBoxLayout(body);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(14);
            column->addWidget(kpis);
            column->addWidget(panel, 1);
            auto* search = new DeskSearch({}, "Search receipts");
            auto* period = new DateRangeButton(DateRange::preset("This month"), {});
            auto* add = new QPushButton("New sale");
            add->setProperty("kind", "filled");
            DeskPage page("Sales history", body, "Every receipt of the period", {search, period, add});
            deskToast("Saved Sales_History.xlsx", DeskToastAction{"Show in folder", [] {}});
            // A toast appears on the current host, so the page has to become the host before the
            // toast that belongs in the picture. The one before it went to the test window.
            setDeskToastHost(&page);
            deskToast("Saved Sales_History.xlsx", DeskToastAction{"Show in folder", [] {}});
            const QImage image = shoot(page, QSize(1280, 760), "desk_page-" + s);
            EXPECT_EQ(image.pixelColor(3, 3).name(), deskColors().page.name());
            // The page is destroyed at the end of this block, so the host goes back to the window
            // first. Otherwise it would point at a widget that no longer exists.
            setDeskToastHost(window.get());
        }

        {
            auto* body = new QWidget();
            auto* form = new QVBoxLayout(body);
            form->setContentsMargins(0, 0, 0, 0);
            form->addWidget(field("Medicine name", {.autofocus = true}));
            DeskField* price = field("Selling price", {.number = true, .suffix = "KSh"});
            price->setText("120.50");
            form->addWidget(fieldRow({price, field("Pack size", {.number = true, .suffix = "tabs"})}));
            form->addWidget(field("Manager PIN", {.obscure = true}));
            form->addWidget(field("Notes", {.lines = 3}));
            // The save action throws on purpose, so that the picture shows the form after a
            // refused save. startSave() below sets it off without a click.
            DeskFormDialog dialog(window.get(), body, [] { throw FormatError("Enter the amount."); },
                                  {.title = "Add medicine", .extraActions = {new QPushButton("Print label")}});
            dialog.startSave();
            // At least 640 by 520, and larger when the dialog asks for more.
            shoot(dialog, dialog.sizeHint().expandedTo(QSize(640, 520)), "form_dialog-" + s);
        }

        // The handler is set up before the dialog opens, because the call that opens it does not
        // return until the dialog is closed. Each handler takes its picture and then rejects,
        // which lets the test go on.
        answerNext([&](QDialog& d) {
            shoot(d, d.sizeHint(), "confirm-" + s);
            d.reject();
        });
        deskConfirm(window.get(), "Delete sale", "Delete receipt S-00042 of KSh 1,250.50? Its stock goes back.",
                    "Delete", true);

        answerNext([&](QDialog& d) {
            // The first pick gives one end of the range and the second the other, so the picture
            // shows 2 to 9 March marked. The cast to a reference throws if some other dialog
            // opened instead.
            dynamic_cast<RangeCalendar&>(d).pick(QDate(2026, 3, 2));
            dynamic_cast<RangeCalendar&>(d).pick(QDate(2026, 3, 9));
            shoot(d, QSize(400, 460), "range_calendar-" + s);
            d.reject();
        });
        // Choosing this entry opens the calendar. The text has to match the entry exactly,
        // including the single ellipsis character at its end.
        DateRangeButton(DateRange::preset("This month"), {}).choose(QString::fromUtf8("Custom range\u2026"));

        answerNext([&](QDialog& d) {
            // The picker is settled before the picture, so that it shows the customers and not a
            // list still on its way.
            settlePicker(&dynamic_cast<PickerSheet&>(d));
            shoot(d, QSize(720, 420), "customer_picker-" + s);
            d.reject();
        });
        tlPickCustomer(window.get(), *state().session());

        answerNext([&](QDialog& d) {
            shoot(d, d.sizeHint(), "ask_number-" + s);
            d.reject();
        });
        // The last argument is the number the field starts with, a fraction here.
        tlAskNumber(window.get(), "Doses per day", "For example 3", 2.5);

        {
            auto* tabs = new QTabBar();
            tabs->addTab("Stock");
            tabs->addTab("Money");
            tabs->addTab("Owner");
            auto* body = new QWidget();
            auto* grid = new QGridLayout(body);
            grid->setContentsMargins(16, 16, 16, 16);
            grid->setSpacing(12);
            grid->addWidget(new TlStat("Days of stock left", "42 days", hue::teal, DeskIcon::chart), 0, 0);
            grid->addWidget(new TlStat("Low or no profit", "7 medicines", hue::red, DeskIcon::warning), 0, 1);
            grid->addWidget(new TlStat("Customer points", "12,480", deskColors().accent, DeskIcon::people), 0, 2);
            auto* cardBody = new QWidget();
            auto* cardRow = new QHBoxLayout(cardBody);
            cardRow->setContentsMargins(0, 0, 0, 0);
            // The label takes all the spare width, which pushes the badge to the right edge of the
            // card.
            cardRow->addWidget(plainLabel("Metformin 500mg \u00B7 Wanjiru Kamau", deskFont(14, 600), deskColors().ink,
                                          cardBody),
                               1);
            cardRow->addWidget(tlBadge("Due today", hue::amber));
            grid->addWidget(new TlCard(cardBody, [] {}), 1, 0, 1, 3);
            grid->addWidget(new TlEmpty(DeskIcon::inbox, "No refills due", "Chronic patients show here."), 2, 0, 1, 3);
            grid->addWidget(new TlButton("Save", [] {}), 3, 0, 1, 2);
            // An empty action stands beside a button that has one, so both looks can be compared.
            grid->addWidget(new TlButton("Delete", {}, DeskIcon::close, hue::red), 3, 2);
            auto* fab = new QPushButton("+");
            fab->setFixedSize(56, 56);
            // A radius of half the 56 pixel side makes the button a circle. Its colours are fixed,
            // so it looks the same in both palettes.
            fab->setStyleSheet("background: #0B5CAB; color: white; border-radius: 28px; font-size: 20pt;");
            // tlPage returns a bare pointer that the caller owns. The smart pointer deletes the
            // page, with the widgets placed on it, at the end of the block.
            const std::unique_ptr<DeskPage> pageOwned(tlPage("Refills", body, {new QPushButton("Export")}, fab, tabs));
            DeskPage& page = *pageOwned;
            page.setOnBack([] {});
            // tlToast is given the page directly, so the shared toast host does not have to be
            // switched as it was above.
            tlToast(&page, "Refill reminder sent.");
            shoot(page, QSize(1100, 720), "tl_page-" + s);
        }

        {
            // No rows at all, so the grid shows its message in place of a list.
            DeskGrid empty({DeskCol::text("Medicine", "name"), DeskCol::num("Qty", "qty")}, {});
            empty.setEmptyText("No medicines match the search.");
            shoot(empty, QSize(600, 260), "empty_grid-" + s);
        }
    }
    // The pictures are read back from disk after the loop, which also proves that they were
    // written. The compared pixel lies in the page's background, near the corner.
    QImage dark(QDir(QStringLiteral(KIT_GALLERY_DIR)).filePath("desk_page-dark.png"));
    QImage light(QDir(QStringLiteral(KIT_GALLERY_DIR)).filePath("desk_page-light.png"));
    ASSERT_FALSE(dark.isNull());
    EXPECT_NE(dark.pixelColor(3, 3), light.pixelColor(3, 3)) << "the two palettes differ";
}

// Every icon at twice the size the desk uses, then at 20 px in ink and in the
// accent, with its name, on the surface of each palette: the dark sheet on the
// left, the light one on the right.
TEST_F(GalleryTest, icon_sheet_in_both_palettes) {
    constexpr int columns = 8;
    constexpr int cellWidth = 150;
    constexpr int cellHeight = 78;
    constexpr int margin = 16;
    constexpr int header = 36;
    // Rounds up, so a last row that is not full still gets its height: 92 icons in 8 columns give
    // 99 / 8 = 12 rows. Each panel is then 1232 wide and 36 + 12 * 78 + 16 = 988 high.
    const int rows = (kIconCount + columns - 1) / columns;
    const QSize panel(columns * cellWidth + 2 * margin, header + rows * cellHeight + margin);
    // A new QImage holds undefined pixels. The two panels filled below cover it completely, so
    // none of them reach the saved sheet.
    QImage sheet(panel.width() * 2, panel.height(), QImage::Format_ARGB32);
    std::vector<QImage> drawn;
    QPainter p(&sheet);
    for (const bool dark : {true, false}) {
        // The colours are asked for by palette, so both halves are drawn in one go without
        // switching the application's theme.
        const DeskColors& colors = deskColorsFor(dark);
        const QPoint origin(dark ? 0 : panel.width(), 0);
        p.fillRect(QRect(origin, panel), colors.surface);
        p.setPen(colors.ink);
        p.setFont(deskFont(15, 600));
        p.drawText(QRect(origin + QPoint(margin, 0), QSize(panel.width(), header)), Qt::AlignVCenter,
                   QStringLiteral("DeskIcon \u00B7 ") + suffix(dark));
        p.setFont(deskFont(11));
        for (int i = 0; i < kIconCount; ++i) {
            const auto icon = static_cast<DeskIcon>(i);
            // Icons fill a row from left to right before the next begins. Icon 10 lands in column
            // 2 of row 1, at x 16 + 300 = 316 and y 36 + 78 = 114 within its panel.
            const QPoint cell =
                origin + QPoint(margin + (i % columns) * cellWidth, header + (i / columns) * cellHeight);
            p.drawPixmap(cell + QPoint(0, 4), deskIconPixmap(icon, colors.ink, 40));
            const QPixmap small = deskIconPixmap(icon, colors.ink, 20);
            p.drawPixmap(cell + QPoint(52, 14), small);
            p.drawPixmap(cell + QPoint(80, 14), deskIconPixmap(icon, colors.accent, 20));
            p.setPen(colors.muted);
            p.drawText(QRect(cell + QPoint(0, 50), QSize(cellWidth - 8, 20)), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromLatin1(kIconNames[i]));
            // One picture per icon is enough for the checks below, so just the dark pass collects
            // them, which keeps the index in the list equal to the icon's number.
            if (dark) drawn.push_back(small.toImage());
        }
    }
    // The painter has to finish with the image before the image is saved.
    p.end();
    EXPECT_TRUE(sheet.save(QDir(QStringLiteral(KIT_GALLERY_DIR)).filePath(QStringLiteral("icons.png"))));

    // Each icon draws something, and no two draw the same picture.
    for (int i = 0; i < kIconCount; ++i) {
        // The pixmap starts out transparent, so a single pixel with any opacity proves that the
        // icon drew something. Both loops stop at the first one.
        bool inked = false;
        for (int y = 0; y < drawn[i].height() && !inked; ++y)
            for (int x = 0; x < drawn[i].width() && !inked; ++x) inked = drawn[i].pixelColor(x, y).alpha() > 0;
        EXPECT_TRUE(inked) << kIconNames[i] << " draws nothing";
        // Comparing with the earlier icons alone covers each pair once. The comparison is pixel by
        // pixel at 20 px, where two similar drawings are most likely to turn out the same.
        for (int j = 0; j < i; ++j) EXPECT_NE(drawn[i], drawn[j]) << kIconNames[i] << " looks like " << kIconNames[j];
    }
}

} // namespace tillora::test
