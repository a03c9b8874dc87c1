#include "desk/kit/date_range_button.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "kit_fixture.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QApplication>

namespace tillora::test {

// Nothing typed is dropped: the field keeps the text, and while it is no
// number by the rules problem() names the field and says why. Only a length
// limit refuses an edit, whole, never trimmed to what fits.
TEST(NumberFields, the_text_is_kept_and_what_is_no_number_is_named) {
    struct Case {
        const char* before;
        const char* typed;   // inserted at the end
        const char* problem; // "" when the text is a number (or empty)
        bool nowhere = false; // no further typing makes it a number
        bool negatives = true;
    };
    const Case cases[] = {
        {"", "12", ""},
        {"", "1,200", ""}, // the thousands separator is the language's own
        {"1,2", "00", ""},
        {"12", ",", "Amount takes a number: \"12,\" is not one."}, // on its way to 12,000
        {"", "-", "Amount takes a number: \"-\" is not one."},
        {"-", "3", ""},
        {"", ".5", ""},
        {"", " 450 ", ""},
        {"12", "a", "Amount takes a number: \"12a\" is not one.", true},
        {"1", "e9", "Amount takes a number: \"1e9\" is not one.", true},
        {"1.5", ".", "Amount takes a number: \"1.5.\" is not one.", true},
        {"12", "-", "Amount takes a number: \"12-\" is not one.", true},
        {"", "KSh 1,200.50", "Amount takes a number: \"KSh 1,200.50\" is not one.", true},
        {"", "\u0663", "Amount takes a number: \"\u0663\" is not one.", true},
        {"", "-1", "Amount cannot be below 0.", true, false},
        {"2", "-", "Amount cannot be below 0.", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " + " + c.typed);
        QLineEdit edit;
        auto* validator = new DeskNumberValidator({.what = "Amount", .negatives = c.negatives}, &edit);
        edit.setValidator(validator);
        int rejected = 0;
        QObject::connect(&edit, &QLineEdit::inputRejected, [&] { ++rejected; });
        edit.setText(QString::fromUtf8(c.before));
        edit.end(false);
        edit.insert(QString::fromUtf8(c.typed));
        const QString text = QString::fromUtf8(c.before) + QString::fromUtf8(c.typed);
        EXPECT_EQ(edit.text(), text) << "kept as typed";
        EXPECT_EQ(rejected, 0);
        EXPECT_EQ(validator->problem(text), QString::fromUtf8(c.problem));
        EXPECT_EQ(validator->leadsNowhere(text), c.nowhere);
        EXPECT_EQ(edit.hasAcceptableInput(), *c.problem == 0);
    }
    // A length limit refuses a longer paste whole instead of cutting it.
    QLineEdit edit;
    auto* validator = new DeskNumberValidator({.what = "Quantity", .negatives = false, .maxLength = 4}, &edit);
    edit.setValidator(validator);
    edit.insert("12345");
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(validator->refusal(), "Quantity takes at most 4 figures.");
}

TEST(NumberFields, what_reads_as_a_number) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"12", 12},  {" 4 ", 4},  {"-3.5", -3.5},   {".5", 0.5},        {"2.", 2},          {"", std::nullopt},
        {"-", std::nullopt},      {".", std::nullopt}, {"-.", std::nullopt}, {"1.2.3", std::nullopt},
        {"abc", std::nullopt},    {"1e3", std::nullopt}, {"inf", std::nullopt}, {"12abc", std::nullopt},
        // Thousands separators as the language writes them, in their places only.
        {"1,200", 1200},          {"12,345.50", 12345.5}, {"-1,000", -1000}, {"1,2", std::nullopt},
        {"12,00", std::nullopt},  {"1,200,0", std::nullopt}, {",200", std::nullopt}, {"1,200.5.0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(deskNumber(QString::fromUtf8(c.text)), c.value);
    }
}

TEST_F(KitTest, number_fields_refuse_text_that_is_not_a_number_instead_of_saving_0) {
    DeskField* amount = field("Amount", {.number = true});
    std::unique_ptr<DeskField> owner(amount);
    EXPECT_EQ(amount->optionalNumber(), std::nullopt) << "empty";
    try {
        amount->number();
        ADD_FAILURE() << "an empty amount was taken";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), "Enter a number for Amount.");
    }
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"-", "\"-\" is not a number. Enter a number for Amount."},
        {".", "\".\" is not a number. Enter a number for Amount."},
        {"abc", "\"abc\" is not a number. Enter a number for Amount."}, // set, not typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        amount->setText(c.text);
        try {
            amount->number();
            ADD_FAILURE() << "taken as a number";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // Typed by keys: every key is kept; the field wears the error look while
    // its text is no number, and the message shows once per wrong text, not
    // at each key typed into it.
    amount->setText("");
    window->show();
    amount->setParent(window.get());
    amount->show();
    QLineEdit* edit = amount->lineEdit();
    type(edit, "-1.5");
    EXPECT_FALSE(edit->property("deskError").toBool());
    EXPECT_FALSE(toast());
    type(edit, "x");
    EXPECT_EQ(amount->text(), "-1.5x");
    EXPECT_TRUE(edit->property("deskError").toBool());
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->isError());
    EXPECT_EQ(toast()->message(), "Amount takes a number: \"-1.5x\" is not one.");
    toast()->dismiss();
    QApplication::processEvents();
    type(edit, "9");
    EXPECT_EQ(amount->text(), "-1.5x9");
    EXPECT_FALSE(toast()) << "the same wrong entry is not told again at each key";
    try {
        amount->number();
        ADD_FAILURE() << "\"-1.5x9\" was taken as a number";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), "\"-1.5x9\" is not a number. Enter a number for Amount.");
    }
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(edit->property("deskError").toBool()) << "mended";
    EXPECT_DOUBLE_EQ(amount->number(), -1.5);
    type(edit, "e");
    ASSERT_TRUE(toast()) << "a new wrong entry is told again";
    EXPECT_EQ(toast()->message(), "Amount takes a number: \"-1.5e\" is not one.");
    amount->setParent(nullptr);
}

TEST_F(KitTest, field_options) {
    QStringList changes;
    std::unique_ptr<DeskField> note(field("Note", {.lines = 4, .onChanged = [&](const QString& t) { changes << t; }}));
    ASSERT_TRUE(note->textEdit());
    EXPECT_FALSE(note->lineEdit());
    note->setText("two\nlines");
    EXPECT_EQ(note->text(), "two\nlines");
    EXPECT_EQ(changes.last(), "two\nlines");

    std::unique_ptr<DeskField> pin(field("PIN", {.lines = 3, .obscure = true}));
    ASSERT_TRUE(pin->lineEdit()) << "an obscured field has one line";
    EXPECT_EQ(pin->lineEdit()->echoMode(), QLineEdit::Password);

    std::unique_ptr<DeskField> dose(field("Dose", {.number = true, .suffix = "mg"}));
    auto* unit = dose->findChild<QLabel*>("fieldSuffix");
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->text(), "mg");
    EXPECT_GT(dose->lineEdit()->textMargins().right(), 0);

    std::unique_ptr<DeskField> label(field("<b>Name</b>"));
    EXPECT_EQ(label->findChild<QLabel*>("fieldLabel")->textFormat(), Qt::PlainText);
}

TEST_F(KitTest, field_row_shares_the_width_equally) {
    DeskField* a = field("First");
    DeskField* b = field("Second", {.lines = 3});
    std::unique_ptr<QWidget> row(fieldRow({a, b}));
    row->resize(612, 200);
    row->show();
    EXPECT_EQ(a->width(), b->width());
    EXPECT_EQ(b->x() - (a->x() + a->width()), 12);
    EXPECT_EQ(a->y(), b->y()) << "aligned at their tops";
    EXPECT_EQ(row->layout()->contentsMargins().bottom(), 12);
}

// A text field beside a drop-down in a row: the same height and top, so
// their boxes and texts line up.
TEST_F(KitTest, field_row_lines_text_fields_up_with_drop_downs) {
    DeskField* dose = field("Dose");
    auto* box = new QComboBox();
    box->addItems({"tablet", "capsule"});
    DeskField* days = field("Days (0 = ongoing)");
    std::unique_ptr<QWidget> row(fieldRow({dose, labelledField("Unit", box), days}));
    row->resize(700, 200);
    row->show();
    QCoreApplication::processEvents();
    const QWidget* top = row.get();
    for (const DeskField* f : {dose, days}) {
        SCOPED_TRACE(f->label().toStdString());
        EXPECT_EQ(f->lineEdit()->height(), box->height());
        EXPECT_EQ(f->lineEdit()->mapTo(top, QPoint(0, 0)).y(), box->mapTo(top, QPoint(0, 0)).y());
    }
    // Text fields alone keep their own height.
    DeskField* a = field("First");
    DeskField* b = field("Second");
    std::unique_ptr<QWidget> plain(fieldRow({a, b}));
    plain->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(a->lineEdit()->height(), a->lineEdit()->sizeHint().height());
}

// A figure wider than its narrow field is drawn smaller so it shows whole
// (never below 11 px); one wider still is whole in the tooltip beside the
// field's own; a short one goes back to the field's size.
TEST_F(KitTest, a_number_field_draws_a_wide_figure_smaller_to_show_it_whole) {
    QLineEdit edit;
    deskNumberInput(&edit, {.what = "Qty"});
    edit.setFixedWidth(70);
    QFont own = edit.font();
    own.setPointSizeF(deskPt(14));
    edit.setFont(own);
    edit.setToolTip("Quantity");
    edit.show();
    QApplication::processEvents();
    const auto fits = [&] {
        // The field's text room: its width less the frame and the few pixels each side.
        return QFontMetrics(edit.font()).horizontalAdvance(edit.text()) <= edit.width() - 12;
    };
    const struct {
        const char* text;
        bool smaller;
        bool inTip;
    } cases[] = {{"12", false, false}, {"100000", true, false}, {"123456789012345678", true, true}, {"5", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        edit.setText(c.text);
        QApplication::processEvents();
        EXPECT_EQ(edit.font().pointSizeF() < own.pointSizeF() - 0.01, c.smaller);
        EXPECT_GE(edit.font().pointSizeF(), deskPt(11) - 0.01);
        if (!c.inTip) EXPECT_TRUE(fits());
        EXPECT_EQ(edit.toolTip(), c.inTip ? QStringLiteral("Quantity\n") + c.text : QStringLiteral("Quantity"));
    }
}

TEST_F(KitTest, search_box_reports_every_change) {
    QStringList seen;
    DeskSearch search([&](const QString& t) { seen << t; }, "Search medicines");
    type(&search, "amo");
    EXPECT_EQ(seen, (QStringList{"a", "am", "amo"}));
    EXPECT_EQ(search.width(), 320);
    EXPECT_EQ(search.placeholderText(), "Search medicines");
}

TEST_F(KitTest, period_button_caption_menu_and_presets) {
    setNow("2026-03-13 10:00:00");
    std::vector<DateRange> changes;
    DateRangeButton button(DateRange::preset("This month"), [&](const DateRange& r) { changes.push_back(r); });
    EXPECT_EQ(button.text(), QString::fromUtf8("This month: 1 Mar \u2013 13 Mar 2026"));
    EXPECT_EQ(button.toolTip(), "Choose period");
    EXPECT_EQ(button.height(), 40);
    EXPECT_EQ(DateRangeButton::caption({QDate(2026, 3, 4), QDate(2026, 3, 9), "Custom"}),
              QString::fromUtf8("4 Mar \u2013 9 Mar 2026"));

    QStringList entries;
    for (QAction* a : button.periodMenu()->actions()) entries << a->text();
    EXPECT_EQ(entries, (QStringList{"Today", "Yesterday", "Last 7 days", "This month", "Last month", "Last 30 days",
                                    "This year", QString::fromUtf8("Custom range\u2026")}));
    button.periodMenu()->actions()[4]->trigger();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].label, "Last month");
    EXPECT_EQ(changes[0].from, QDate(2026, 2, 1));
    EXPECT_EQ(changes[0].to, QDate(2026, 2, 28));
    EXPECT_EQ(button.range().label, "This month") << "the screen keeps the range";
    button.setRange(changes[0]);
    EXPECT_EQ(button.text(), QString::fromUtf8("Last month: 1 Feb \u2013 28 Feb 2026"));
}

// In Swahili the button names its period and lists its entries in Swahili,
// the dates as they are; an entry still chooses the English-named preset the
// screens keep, and a change of the view's language shows at once.
TEST_F(KitTest, period_button_speaks_the_desk_language_and_chooses_by_the_english_name) {
    setNow("2026-03-13 10:00:00");
    std::vector<DateRange> changes;
    state().setLocale("sw");
    auto* button = new DateRangeButton(
        DateRange::preset("This month"), [&](const DateRange& r) { changes.push_back(r); }, window.get());
    EXPECT_EQ(button->text(), QString::fromUtf8("Mwezi huu: 1 Mar \u2013 13 Mar 2026"));
    EXPECT_EQ(button->toolTip(), "Chagua kipindi");
    QStringList entries;
    for (QAction* a : button->periodMenu()->actions()) entries << a->text();
    EXPECT_EQ(entries, (QStringList{"Leo", "Jana", "Siku 7 zilizopita", "Mwezi huu", "Mwezi uliopita",
                                    "Siku 30 zilizopita", "Mwaka huu", QString::fromUtf8("Kipindi maalum\u2026")}));
    button->periodMenu()->actions()[2]->trigger();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].label, "Last 7 days");
    button->setRange(changes[0]);
    EXPECT_EQ(button->text(), QString::fromUtf8("Siku 7 zilizopita: 7 Mar \u2013 13 Mar 2026"));
    button->setRange({QDate(2026, 3, 4), QDate(2026, 3, 9), "Custom"});
    EXPECT_EQ(button->text(), QString::fromUtf8("4 Mar \u2013 9 Mar 2026"));

    // Back to English, as the program's window takes the new language.
    button->setRange(DateRange::preset("Today"));
    state().setLocale("en");
    window->setLocale(QLocale(QLocale::Swahili, QLocale::Kenya));
    window->setLocale(QLocale(QLocale::English, QLocale::Kenya));
    EXPECT_EQ(button->text(), "Today: 13 Mar 2026");
    EXPECT_EQ(button->periodMenu()->actions()[1]->text(), "Yesterday");
    EXPECT_EQ(button->toolTip(), "Choose period");
    delete button;
}

TEST_F(KitTest, period_button_custom_range_from_the_calendar) {
    setNow("2026-03-13 10:00:00");
    std::vector<DateRange> changes;
    DateRangeButton button(DateRange::preset("Today"), [&](const DateRange& r) { changes.push_back(r); });

    answerNext([](QDialog& d) {
        auto& picker = dynamic_cast<RangeCalendar&>(d);
        EXPECT_EQ(picker.calendar()->minimumDate(), QDate(2015, 1, 1));
        EXPECT_EQ(picker.calendar()->maximumDate(), QDate(2026, 3, 13).addDays(366));
        EXPECT_LE(picker.maximumWidth(), 420);
        EXPECT_LE(picker.maximumHeight(), 620);
        EXPECT_EQ(picker.from(), QDate(2026, 3, 13)) << "starts on the current range";
        picker.pick(QDate(2026, 3, 9)); // the later day first: the range still runs forward
        EXPECT_TRUE(picker.saveButton()->isEnabled()) << "one day is a period too";
        EXPECT_EQ(picker.to(), QDate(2026, 3, 9));
        picker.pick(QDate(2026, 3, 4));
        picker.pick(QDate(2014, 12, 31)); // outside the calendar: ignored
        picker.saveButton()->click();
    });
    button.choose(QString::fromUtf8("Custom range\u2026"));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].from, QDate(2026, 3, 4));
    EXPECT_EQ(changes[0].to, QDate(2026, 3, 9));
    EXPECT_EQ(changes[0].label, "Custom");

    answerNext([](QDialog& d) {
        auto& picker = dynamic_cast<RangeCalendar&>(d);
        picker.pick(QDate(2026, 1, 2));
        picker.reject();
    });
    button.choose(QString::fromUtf8("Custom range\u2026"));
    EXPECT_EQ(changes.size(), 1u) << "cancelling changes nothing";
}

} // namespace tillora::test

namespace tillora::test {

// Tab in a form dialog goes as the eye reads the form, however its widgets
// were made: the body's fields in their rows, a scroll area's fields in
// their place (never the scroll area itself), then Cancel and Save.
TEST_F(KitTest, tab_reads_a_form_dialog_as_the_eye_does) {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    DeskField* second = field("Second"); // made first, laid out second
    DeskField* first = field("First");
    second->lineEdit()->setObjectName("second");
    first->lineEdit()->setObjectName("first");
    column->addWidget(fieldRow({first, second}));
    auto* scroll = new QScrollArea();
    auto* inside = new QWidget();
    auto* rows = new QVBoxLayout(inside);
    for (const char* name : {"inner1", "inner2"}) {
        auto* e = new QLineEdit();
        e->setObjectName(name);
        rows->addWidget(e);
    }
    scroll->setWidget(inside);
    scroll->setWidgetResizable(true);
    column->addWidget(scroll);
    auto* hidden = new QLineEdit();
    hidden->setObjectName("hidden");
    hidden->hide();
    column->addWidget(hidden);
    auto* notes = new QLineEdit();
    notes->setObjectName("notes");
    column->addWidget(notes);
    QStringList stops;
    answerNext([&](QDialog& d) {
        auto& dialog = dynamic_cast<DeskFormDialog&>(d);
        dialog.cancelButton()->setObjectName("cancel");
        dialog.saveButton()->setObjectName("save");
        d.show(); // the driver answers before the dialog would show
        QApplication::setActiveWindow(&d);
        first->lineEdit()->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        for (int i = 0; i < 7 && QApplication::focusWidget(); ++i) {
            QWidget* at = QApplication::focusWidget();
            EXPECT_TRUE(at->isVisible()) << at->objectName().toStdString();
            stops << at->objectName();
            QTest::keyClick(at, Qt::Key_Tab);
        }
        EXPECT_EQ(scroll->focusPolicy(), Qt::NoFocus);
        dialog.reject();
    });
    deskDialog(window.get(), body, [] {});
    EXPECT_EQ(stops, QStringList({"first", "second", "inner1", "inner2", "notes", "cancel", "save"}));
}

} // namespace tillora::test
