// The generator window as the user sees it when it opens: every control's
// kind, place, text, font, colours and state, the menus, the three lists
// entry by entry, and the pixels of the redirect panel's outline.
#include "common/application.h"
#include "common/programwindows.h"
#include "support/designcaptions.h"
#include "support/designtable.h"
#include "support/windows.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

const QColor LightGrey(224, 224, 224);
const QColor Black(0, 0, 0);
// The background of the status label lblACP while it reads "OFF".
const QColor Red(255, 0, 0);

DesignedFont Font(const char* face, qreal points, bool bold = false, bool italic = false)
{
    return {QLatin1String(face), points, bold, italic};
}

// Labels are opaque, in the window's face colour unless they name another.
QColor FaceColour()
{
    // Read at each call because the palette belongs to the running application. It could not be a
    // constant like the colours above, which are set before the application exists.
    return QApplication::palette().color(QPalette::Window);
}

} // namespace

// The design is given in twips and the window is measured in pixels, at 15 twips to the pixel.
// Tests either multiply pixels by 15 or divide twips by it. Each test function and data row gets a
// newly opened window from init(); the drawing tests then grab an image of it and look at single
// pixels.
class GeneratorWindowDesignTest : public QObject {
    Q_OBJECT

private:
    QMainWindow* m_window = nullptr;

    // The area below the menu bar. Places in the table, and pixel positions in the grabbed images
    // of the window, count from its top left corner.
    QWidget* client() const { return m_window->centralWidget(); }

    QStringList listOf(const char* name) const
    {
        auto* combo = Control<QComboBox>(m_window, name);
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
        return entries;
    }

private slots:
    void initTestCase()
    {
        SetUpApplication(*qApp);
        // cleanup() closes the last window after each test, which would otherwise ask the
        // application to quit between tests. Set after SetUpApplication() so that this value is
        // the one that holds.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        ShowGeneratorWindow();
        // The cast gives null both for a missing window and for one that is no QMainWindow, and
        // the next line catches either.
        m_window = qobject_cast<QMainWindow*>(OpenWindow(GeneratorWindowName));
        QVERIFY(m_window);
        // Qt reports a focus widget only for an active window, so the focus check in
        // windowAsDesigned() depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void cleanup()
    {
        CloseAllWindows();
        m_window = nullptr;
    }

    void windowAsDesigned()
    {
        QCOMPARE(m_window->windowTitle(), QString::fromUtf8(GeneratorCaption));
        // 513 by 531 pixels. Multiplying the pixels up avoids rounding the designed figures, so a
        // window one pixel off shows as 15 twips.
        QCOMPARE(client()->size() * 15, QSize(7695, 7965));
        // Measures the corner of the client area, pixel (123, 42) on the screen, so the height of
        // the title bar and menu bar does not enter into the check of the window's left and top.
        QCOMPARE(client()->mapToGlobal(QPoint(0, 0)) * 15, QPoint(1845, 630));
        const Qt::WindowFlags flags = m_window->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        // Equal limits would fix the window's size; it has to stay resizable.
        QVERIFY(m_window->minimumSize() != m_window->maximumSize());
        QVERIFY(!m_window->windowIcon().isNull());
        QCOMPARE(m_window->palette().color(QPalette::Window), FaceColour());
        QCOMPARE(QApplication::focusWidget(), Control<QWidget>(m_window, "txtTitle"));

        // No default button: Enter presses none.
        for (const QPushButton* button : m_window->findChildren<QPushButton*>()) {
            QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
            // In a dialog an auto-default button becomes the default one as soon as it has the
            // focus, so both properties are checked.
            QVERIFY2(!button->autoDefault(), qPrintable(button->objectName()));
        }
    }

    // MS Sans Serif 8.25 pt, for every control that names no font.
    void windowDefaultFont() { VerifyDesignedFont(m_window->font(), DesignedFont{}); }

    void controlsAsDesigned_data()
    {
        QTest::addColumn<DesignedControl>("row");
        // Adds one row named after its control, so a failure names the control. Place is left,
        // top, width and height in twips: {480, 1440, 6735, 285} is 449 by 19 pixels at (32, 96).
        // Members not named in a row keep the defaults of DesignedControl.
        const auto row = [](const DesignedControl& control) { QTest::newRow(control.Name) << control; };
        // clang-format off
        row({.Name = "lblBanner", .Kind = "QLabel", .Place = {480, 120, 6735, 495}, .Caption = "#1  QUOBI",
             .Font = Font("Times New Roman", 24, true, true), .Text = LightGrey, .Background = Black, .Centred = true});
        // The two leading blanks belong to the caption and are compared with it.
        row({.Name = "Label1", .Kind = "QLabel", .Place = {480, 600, 6735, 495}, .Caption = "  Meta Tag Generator",
             .Font = Font("MS Sans Serif", 18), .Text = LightGrey, .Background = Black, .Centred = true});
        // The label measures 57 by 65 pixels, two more each way than its 55 by 63 picture. It
        // reaches across both banner labels, from the top of lblBanner to the bottom of Label1.
        row({.Name = "Picture1", .Kind = "QLabel", .Place = {1080, 120, 855, 975}, .Background = Black,
             .Picture = {55, 63}});
        row({.Name = "lblTitle", .Kind = "QLabel", .Place = {480, 1200, 2055, 255},
             .Caption = "TITLE - Enter the title here;", .Background = FaceColour()});
        row({.Name = "cmdTitle", .Kind = "QPushButton", .Place = {5640, 1200, 1575, 195}, .Caption = "Title Secrets"});
        // For text boxes and editable lists, Caption is the text they hold at the start, here
        // none.
        row({.Name = "txtTitle", .Kind = "QLineEdit", .Place = {480, 1440, 6735, 285}, .Caption = ""});
        row({.Name = "lblDescription", .Kind = "QLabel", .Place = {480, 1800, 3255, 255},
             .Caption = "DESCRIPTION - Enter the description here;", .Background = FaceColour()});
        row({.Name = "cmdDescription", .Kind = "QPushButton", .Place = {5640, 1800, 1575, 255},
             .Caption = "Description Secrets"});
        row({.Name = "txtDescription", .Kind = "QPlainTextEdit", .Place = {480, 2040, 6735, 495}, .Caption = ""});
        row({.Name = "lblKeywords", .Kind = "QLabel", .Place = {480, 2640, 4575, 255},
             .Caption = "KEYWORDS - Enter each keyword seperated by commas here;", .Background = FaceColour()});
        row({.Name = "cmdKeywords", .Kind = "QPushButton", .Place = {5640, 2640, 1575, 255}, .Caption = "Keyword Secrets"});
        row({.Name = "txtKeywords", .Kind = "QPlainTextEdit", .Place = {480, 2880, 6735, 285}, .Caption = ""});
        row({.Name = "Label10", .Kind = "QLabel", .Place = {120, 3360, 7455, 375},
             .Caption = "Check any of the optional Meta Tags below and select or enter data required.",
             .Font = Font("MS Sans Serif", 9.75), .Background = FaceColour(), .Centred = true});
        // Each of the seven optional tags has a check box that is enabled from the start and a
        // field that is disabled, as its row says, until the box is ticked.
        row({.Name = "chkClass", .Kind = "QCheckBox", .Place = {120, 3720, 1215, 255}, .Caption = "Site Class:"});
        row({.Name = "cboClass", .Kind = "QComboBox", .Place = {1560, 3720, 2535, 315},
             .Caption = "Select Site Classification", .Enabled = false});
        row({.Name = "chkAuthor", .Kind = "QCheckBox", .Place = {4440, 3720, 975, 255}, .Caption = "Author:"});
        row({.Name = "txtAuthor", .Kind = "QLineEdit", .Place = {5520, 3720, 2055, 285},
             .Caption = "Enter Author's  Name", .Enabled = false});
        row({.Name = "chkRating", .Kind = "QCheckBox", .Place = {120, 4080, 1335, 255}, .Caption = "Site Rating:"});
        row({.Name = "cboRating", .Kind = "QComboBox", .Place = {1560, 4080, 2535, 315},
             .Caption = "Select Site Rating", .Enabled = false});
        row({.Name = "chkReplyTo", .Kind = "QCheckBox", .Place = {4440, 4080, 855, 255}, .Caption = "Email:"});
        row({.Name = "txtReplyTo", .Kind = "QLineEdit", .Place = {5520, 4080, 2055, 285},
             .Caption = "Enter Reply To Email", .Enabled = false});
        row({.Name = "chkRobots", .Kind = "QCheckBox", .Place = {120, 4440, 1215, 315}, .Caption = "Robots:"});
        row({.Name = "cboRobots", .Kind = "QComboBox", .Place = {1560, 4440, 2535, 315},
             .Caption = "Select One Option", .Enabled = false});
        row({.Name = "chkCopyright", .Kind = "QCheckBox", .Place = {4440, 4440, 1095, 255}, .Caption = "Copyright:"});
        row({.Name = "txtCopyright", .Kind = "QLineEdit", .Place = {5520, 4440, 2055, 285},
             .Caption = "Enter Copyright Info", .Enabled = false});
        row({.Name = "chkRevisit", .Kind = "QCheckBox", .Place = {120, 4800, 1455, 255}, .Caption = "Robots Revisit:"});
        row({.Name = "txtRevisit", .Kind = "QLineEdit", .Place = {1560, 4800, 855, 285}, .Caption = "15 days",
             .Enabled = false});
        row({.Name = "cmdOutput", .Kind = "QPushButton", .Place = {120, 5280, 2175, 735},
             .Caption = "Create Meta Tags NOW", .Font = Font("MS Sans Serif", 9.75)});
        row({.Name = "Label2", .Kind = "QLabel", .Place = {2640, 4920, 2655, 255}, .Caption = "Advanced Control Panel",
             .Font = Font("MS Sans Serif", 9.75, true, true), .Background = FaceColour()});
        row({.Name = "Label3", .Kind = "QLabel", .Place = {5520, 4920, 2175, 495},
             .Caption = "Add a javascript redirect or meta-refresh to your webpage", .Background = FaceColour()});
        row({.Name = "cmdACPon", .Kind = "QPushButton", .Place = {2640, 5160, 495, 195}, .Caption = "ON"});
        row({.Name = "cmdACPoff", .Kind = "QPushButton", .Place = {3240, 5160, 495, 195}, .Caption = "OFF"});
        row({.Name = "Label6", .Kind = "QLabel", .Place = {3960, 5160, 375, 135}, .Caption = "Status:",
             .Font = Font("MS Serif", 6), .Background = FaceColour()});
        // The panel starts switched off, so the status is red and the type, URL and seconds
        // controls below are disabled.
        row({.Name = "lblACP", .Kind = "QLabel", .Place = {4320, 5160, 375, 135}, .Caption = "OFF",
             .Font = Font("MS Serif", 6), .Background = Red});
        row({.Name = "Label4", .Kind = "QLabel", .Place = {2640, 5400, 2655, 255},
             .Caption = "Redirect or Refresh URL/Webpage.", .Background = FaceColour()});
        row({.Name = "Label5", .Kind = "QLabel", .Place = {5400, 5400, 1095, 255}, .Caption = "Timer:Seconds",
             .Background = FaceColour()});
        row({.Name = "Frame1", .Kind = "QGroupBox", .Place = {6600, 5400, 1095, 855}, .Caption = "Type"});
        // With a Container, Place counts from that control and not from the client area: 6600 +
        // 120 and 5400 + 240 twips put this button at pixel (448, 376).
        row({.Name = "optJava", .Kind = "QRadioButton", .Place = {120, 240, 735, 195}, .Caption = "Java",
             .Enabled = false, .Container = "Frame1"});
        row({.Name = "optMeta", .Kind = "QRadioButton", .Place = {120, 480, 735, 195}, .Caption = "Meta",
             .Enabled = false, .Container = "Frame1"});
        row({.Name = "txtRedirectURL", .Kind = "QLineEdit", .Place = {2640, 5640, 3375, 285}, .Caption = "http://",
             .Enabled = false});
        row({.Name = "txtJavatime", .Kind = "QLineEdit", .Place = {6120, 5640, 375, 285}, .Caption = "0",
             .Enabled = false});
        row({.Name = "lblOutput", .Kind = "QLabel", .Place = {120, 6120, 6375, 255},
             .Caption = "Copy and Paste below Meta Tag Code into webpage in HEAD Section.",
             .Font = Font("MS Sans Serif", 9.75), .Background = FaceColour()});
        // As wide as the whole client area: 7695 twips, or 513 pixels.
        row({.Name = "txtOutput2", .Kind = "QPlainTextEdit", .Place = {0, 6360, 7695, 1335}, .Caption = ""});
        row({.Name = "cmdReturn", .Kind = "QPushButton", .Place = {2760, 7680, 2175, 255}, .Caption = "EXIT"});
        // clang-format on
    }

    void controlsAsDesigned()
    {
        QFETCH(DesignedControl, row);
        // Gets the client area rather than the window, because the places in the rows are measured
        // from it.
        VerifyDesignedControl(client(), row);
    }

    // Covers what the table rows have no member for: wrapping, scroll bars, focus policy, editing
    // and length limits.
    void furtherPropertiesOfTheKinds()
    {
        // Labels wrap at word boundaries and never take the focus.
        for (const char* name : {"lblTitle", "lblDescription", "lblKeywords", "Label10", "Label2", "Label3", "Label4",
                                 "Label5", "Label6", "lblACP", "lblOutput", "lblBanner", "Label1"}) {
            auto* label = Control<QLabel>(m_window, name);
            QVERIFY2(label->wordWrap(), name);
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        }
        QCOMPARE(Control<QLabel>(m_window, "Picture1")->frameShape(), QFrame::NoFrame);

        // The two boxes above wrap at word boundaries without scroll bars; the
        // output box scrolls both ways instead of wrapping.
        for (const char* name : {"txtDescription", "txtKeywords"}) {
            auto* box = Control<QPlainTextEdit>(m_window, name);
            QCOMPARE(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
        auto* output = Control<QPlainTextEdit>(m_window, "txtOutput2");
        QCOMPARE(output->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(output->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(output->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // The output stays editable, so the user can change the tags before copying them.
        QVERIFY(!output->isReadOnly());

        for (const char* name : {"cboClass", "cboRating", "cboRobots"}) {
            auto* combo = Control<QComboBox>(m_window, name);
            QVERIFY2(combo->isEditable(), name);
            // With NoInsert, text typed by the user and confirmed with Enter is not added to the
            // entries, so the lists stay as designed.
            QCOMPARE(combo->insertPolicy(), QComboBox::NoInsert);
        }

        // Left-aligned text boxes with no length limit.
        for (const QLineEdit* edit : client()->findChildren<QLineEdit*>()) {
            // findChildren() goes down through all levels, so the line edits inside the three
            // editable lists are checked too. The alignment is tested as a bit because it may also
            // hold a vertical flag.
            QVERIFY(edit->alignment() & Qt::AlignLeft);
            // Qt's own default is 32,767, so this fails for a box whose limit was not raised.
            QCOMPARE(edit->maxLength(), std::numeric_limits<int>::max());
            QVERIFY(!edit->isReadOnly());
        }
    }

    void menusAsDesigned()
    {
        struct Item {
            const char* name;
            const char* caption;
        };
        struct Menu {
            const char* name;
            const char* title;
            QList<Item> items;
        };
        // Menus and items are compared by position, so their order here is part of the check. The
        // & marks the access key: "E&xit" answers to X.
        const QList<Menu> designed{
            {"mnuFile", "File", {{"mnuCreate", "&Create Meta Tags"}, {"mnuExit", "E&xit"}}},
            {"mnuHelp",
             "Help",
             {{"mnuMeta", "&Meta Tag Manual"},
              {"mnuTitle", "&Title Secrets"},
              {"mnuDescription", "&Description Secrets"},
              {"mnuKeyword", "&Keyword Secrets"}}},
            {"mnuAbout", "About", {{"mnuQuobi", "#1 &QUOBI"}}},
        };

        const QList<QAction*> bar = m_window->menuBar()->actions();
        // Equal counts are what makes bar[m] valid in the loop; QCOMPARE leaves the function when
        // they differ. The item count below does the same for items[i].
        QCOMPARE(bar.size(), designed.size());
        for (qsizetype m = 0; m < designed.size(); ++m) {
            // An action placed straight on the bar has no menu and gives null here, which the next
            // line turns into a failure.
            QMenu* menu = bar[m]->menu();
            QVERIFY(menu);
            QCOMPARE(menu->objectName(), QLatin1String(designed[m].name));
            QCOMPARE(bar[m]->text(), QLatin1String(designed[m].title)); // no access key
            const QList<QAction*> items = menu->actions();              // separators would show among them
            QCOMPARE(items.size(), designed[m].items.size());
            for (qsizetype i = 0; i < items.size(); ++i) {
                const QAction* item = items[i];
                QCOMPARE(item->objectName(), QLatin1String(designed[m].items[i].name));
                QCOMPARE(item->text(), QLatin1String(designed[m].items[i].caption));
                QVERIFY(!item->isSeparator());
                // The items have access keys but no shortcuts, so no key combination starts them
                // while their menu is closed.
                QVERIFY(item->shortcut().isEmpty());
                QVERIFY(!item->isCheckable());
                QVERIFY(item->isEnabled());
                QVERIFY(item->isVisible());
            }
        }
    }

    void siteClassificationList()
    {
        const QStringList designed{
            "Advertising and Marketing",
            "Agriculture",
            "Antiques",
            "Arts and Craft",
            "Avaition",
            "Bar",
            "Business Banking",
            "Business Supplies",
            "Business and Economy",
            "Career Services",
            "Catalogs",
            "Children",
            "Christmas",
            "Commercial",
            "Communications",
            "Communications and Networking",
            "Computer Multimedia",
            "Computers",
            "Construction",
            "Consumer",
            "Consumer Children",
            "Consumer Electronics",
            "Design",
            "Drinks",
            "Education",
            "Emergency Services",
            "Engineering",
            "Entertainment",
            "Entertainment - Information",
            "Entertainment - Software",
            "Entertainment - Support",
            "Entertainment - Site",
            "Family",
            "Family - Services",
            "Flags",
            "Flowers",
            "Flowers and Gardening",
            "Food and Beverage",
            "Freelance Services",
            "Fund Raising",
            "General Hardware",
            "General Merchandise",
            "General Software",
            "Gift Baskets",
            "Gifts",
            "Government",
            "Hardware",
            "Hardware Peripherals",
            "Health",
            "Health Nursing",
            "Hobbies",
            "Human Resources",
            "Index Site",
            "Internet",
            "Internet Services",
            "Macintosh",
            "Mass Storage",
            "Math",
            "Media",
            "Media Services",
            "Medical",
            "Medical Dentistry",
            "Medical Equipment",
            "Museums",
            "Personal",
            "Recreational",
            "Science",
            "Security Services",
            "Social Science",
            "Software",
            "Sports",
            "Tourism Airlines",
            "Travel Agents",
            "Veterinary",
            "Web Hosting",
            "Web Programming",
        };
        // Checks the list above, not the window: a lost comma would silently join two neighbouring
        // literals into one entry and leave 75.
        QCOMPARE(designed.size(), 76);
        // Compared entry by entry, so order and spelling both count and have to follow the window
        // letter for letter.
        QCOMPARE(listOf("cboClass"), designed);
    }

    void siteRatingList()
    {
        // The extra parentheses keep the commas inside the braces from being read as further
        // arguments of the macro.
        QCOMPARE(listOf("cboRating"), (QStringList{"General", "Mature", "Restricted", "Safe For Kids"}));
    }

    void robotsList()
    {
        // The blank after the comma in "NOINDEX, NOFOLLOW" is part of the entry, while
        // "INDEX,FOLLOW" has none.
        QCOMPARE(listOf("cboRobots"),
                 (QStringList{"ALL", "INDEX,FOLLOW", "INDEX", "FOLLOW", "NOINDEX", "NOFOLLOW", "NOINDEX, NOFOLLOW",
                              "NONE"}));
    }

    void panelOutlineIsDrawnInFull_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");

        // In twips, as the lines are given, from the first point to the second.
        QTest::newRow("Line1") << QPoint(2520, 4800) << QPoint(7680, 4800);
        // Line4 and Line2 run upwards, from the larger y to the smaller, so the test has to sort
        // the ends before it builds a rectangle.
        QTest::newRow("Line4") << QPoint(2520, 6000) << QPoint(2520, 4800);
        QTest::newRow("Line5") << QPoint(2520, 6000) << QPoint(6480, 6000);
        QTest::newRow("Line2") << QPoint(6480, 6240) << QPoint(6480, 6000);
    }

    void panelOutlineIsDrawnInFull()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);

        // Every pixel from end to end, both ends included, in the standard
        // text colour: no control covers any part of the line.
        const QPoint first = from / 15;
        // The coordinates of all four lines are multiples of 15, so no rounding takes place: 7680
        // is pixel 512 and 4800 is pixel 320.
        const QPoint last = to / 15;
        // A QRect made from two points includes both and needs the top left one first. Line4 goes
        // from (168, 400) to (168, 320), which becomes a rectangle one pixel wide and 81 high.
        const QRect line(QPoint(std::min(first.x(), last.x()), std::min(first.y(), last.y())),
                         QPoint(std::max(first.x(), last.x()), std::max(first.y(), last.y())));
        // Grabbing a widget draws its children as well, so a control lying over the line shows in
        // the image.
        const QImage image = client()->grab().toImage();
        // The helper returns a description of the pixels that differ, and an empty text when the
        // whole line has the colour.
        const QString wrong = PixelsNotInColour(image, line, QApplication::palette().color(QPalette::WindowText));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Frame1 draws its caption on the top edge of its outline, and the
    // outline runs around the option buttons: no edge of it crosses them,
    // greyed at start or with the panel on and Java selected.
    void typeFrameIsDrawnAroundItsOptions_data()
    {
        // The option buttons are greyed in one row and enabled in the other, and the outline has
        // to be right in both.
        QTest::addColumn<bool>("panelOn");
        QTest::newRow("at start") << false;
        QTest::newRow("panel on, Java selected") << true;
    }

    void typeFrameIsDrawnAroundItsOptions()
    {
        QFETCH(bool, panelOn);
        if (panelOn)
            QTest::mouseClick(Control<QPushButton>(m_window, "cmdACPon"), Qt::LeftButton);

        // In pixels of 15 twips within the client area: the frame at
        // (6600, 5400), 1095 x 855 twips; the option buttons inside it at
        // (120, 240) and (120, 480), 735 x 195 twips each.
        const QRect frame(440, 360, 73, 57);
        // 440 + 120 / 15 gives 448 and 360 + 240 / 15 gives 376; the size is 735 / 15 by 195 / 15.
        // These figures repeat the Frame1, optJava and optMeta rows of the table and have to
        // change with them.
        const QRect java(448, 376, 49, 13);
        const QRect meta(448, 392, 49, 13);
        const QImage image = client()->grab().toImage();
        const QColor face = FaceColour();

        // The rows of the outline's top and bottom edges, told from the
        // buttons' circles and captions by the columns beside the buttons:
        // three quarters of them and more drawn in other than the face
        // colour. The caption breaks the top edge in its left columns only.
        QList<int> edgeRows;
        // Goes through the 57 rows of the frame from the top down, so edgeRows comes out in
        // ascending order and its first and last entries are the outermost edges.
        for (int y = frame.top(); y <= frame.bottom(); ++y) {
            int columns = 0;
            int drawn = 0;
            for (int x = frame.left(); x <= frame.right(); ++x) {
                // Leaves out columns 448 to 496, where circles and captions would count as drawn.
                // That leaves 8 columns on the left and 16 on the right, 24 in all.
                if (x >= java.left() && x <= java.right())
                    continue;
                ++columns;
                drawn += image.pixelColor(x, y) != face;
            }
            // Whole numbers avoid a fraction: with 24 columns at least 18 must be drawn, so the
            // caption may hide up to 6. A row that is crossed by just the two side edges stays far
            // below that.
            if (4 * drawn >= 3 * columns)
                edgeRows << y;
        }
        const auto rowsText = [&edgeRows] {
            QStringList rows;
            for (int y : edgeRows)
                rows << QString::number(y);
            return qPrintable(QStringLiteral("edge rows: %1").arg(rows.join(QLatin1Char(' '))));
        };
        // One row for the top edge and one for the bottom is the least possible; an edge more than
        // one pixel thick gives more. The check also makes first() and last() below valid.
        QVERIFY2(edgeRows.size() >= 2, rowsText());
        const int top = edgeRows.first();
        QVERIFY2(top < java.top(), rowsText());
        // The buttons end at row 404, so the bottom edge has to lie at 405 or lower.
        QVERIFY2(edgeRows.last() > meta.bottom(), rowsText());
        for (int y : edgeRows) {
            // Java fills rows 376 to 388 and Meta 392 to 404. An edge may pass between or around
            // them, but not through either.
            QVERIFY2(y < java.top() || y > java.bottom(), rowsText());
            QVERIFY2(y < meta.top() || y > meta.bottom(), rowsText());
        }

        // "Type" stands on the top edge: its letters reach above the edge and
        // below it, and the edge is broken where they stand.
        const auto darkPixels = [&image](QRect area) {
            // Pixels with a lightness under 100 on the scale of 0 to 255 count as ink, so lighter
            // lines and the face colour do not. An area whose bottom lies above its top gives 0.
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    count += image.pixelColor(x, y).lightness() < 100;
            return count;
        };
        const int captionLeft = frame.left();
        // 496 minus 24, since 49 / 2 is cut to 24: the caption is looked for in columns 440 to
        // 472, the left part of the frame.
        const int captionRight = java.right() - java.width() / 2;
        // If the edge were drawn on the frame's very first row, this area would be empty and the
        // check would fail: the caption needs room above the edge.
        QVERIFY2(darkPixels(QRect(QPoint(captionLeft, frame.top()), QPoint(captionRight, top - 1))) > 0,
                 "no caption above the top edge");
        // Starts two rows below the top edge, so that an edge two pixels thick is not taken for
        // lettering, and stops above the Java button, whose own caption is dark too.
        QVERIFY2(darkPixels(QRect(QPoint(captionLeft, top + 2), QPoint(captionRight, java.top() - 1))) > 0,
                 "no caption below the top edge");
        // A sample of the unbroken edge at column 504, to the right of the caption's columns and 8
        // pixels in from the frame's right side, away from the corner.
        const QColor edge = image.pixelColor(frame.right() - 8, top);
        int broken = 0;
        for (int x = captionLeft; x <= captionRight; ++x)
            broken += image.pixelColor(x, top) != edge;
        // Of the 33 columns searched, at least 10 must differ from the sample. A line drawn
        // straight through the caption would leave hardly any.
        QVERIFY2(broken >= 10, qPrintable(QStringLiteral("the top edge is broken by %1 pixels").arg(broken)));
    }

    // The emblem shares its area with both banner labels, so it is visible in full only if it is
    // stacked above them.
    void emblemLiesOverTheBanner() { QVERIFY(ShowsUncovered(client(), Control<QWidget>(m_window, "Picture1"))); }

    void bannerIsDrawnUnnarrowed()
    {
        // "#1  QUOBI" takes the width of its face at full width: only the
        // sans face is narrowed.
        auto* banner = Control<QLabel>(m_window, "lblBanner");
        // Repeats the font of the lblBanner row, 24 points, bold and italic; the two have to be
        // changed together. The stretch set below is the one thing under test.
        QFont unnarrowed(QStringLiteral("Times New Roman"));
        unnarrowed.setPointSizeF(24);
        unnarrowed.setBold(true);
        unnarrowed.setItalic(true);
        unnarrowed.setStretch(QFont::Unstretched);
        // boundingRect() gives the extent of the drawn characters, which is what the pixel count
        // below measures. The text's advance would also include the space around the glyphs.
        const int designedWidth = QFontMetrics(unnarrowed).boundingRect(banner->text()).width();

        // The drawn text's width: from its leftmost to its rightmost pixel
        // that is not the black background.
        const QImage image = banner->grab().toImage();
        // Start values outside the image on both sides: if no pixel is lit, right stays at -1 and
        // the check after the loops fails instead of reporting a width.
        int left = image.width();
        int right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != Black) {
                    // Any colour other than pure black counts, so the faint pixels of smoothed
                    // letter edges belong to the width.
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY(right >= left);
        // Both end columns count: from 10 to 209 is 200 pixels.
        const int drawnWidth = right - left + 1;
        // Two pixels either way are allowed, since smoothing and rounding can move the outermost
        // columns. A narrowed face would miss by far more on text of this size.
        QVERIFY2(
            std::abs(drawnWidth - designedWidth) <= 2,
            qPrintable(QStringLiteral("drawn %1 pixels wide, %2 at full width").arg(drawnWidth).arg(designedWidth)));
    }
};

QTEST_MAIN(GeneratorWindowDesignTest)
#include "generatorwindow_design_test.moc"
