// What a screen reader finds in the program's windows: it walks each
// window's accessibility tree, the way assistive tools see the windows,
// and looks for controls without a name.
#include "common/application.h"
#include "common/programwindows.h"
#include "generator/writingtips.h"
#include "support/teststeps.h"
#include "support/windows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <functional>

namespace {

// A control is anything the user can give the focus to, type into or act
// on. Menus and drop-down lists count while they are closed too: they are
// reachable in a moment.
bool IsControl(QAccessibleInterface* node)
{
    const QAccessible::State state = node->state();
    if (state.focusable || state.editable)
        return true;
    QAccessibleActionInterface* actions = node->actionInterface();
    return actions && !actions->actionNames().isEmpty();
}

QString Describe(QAccessibleInterface* node)
{
    QObject* object = node->object();
    return QStringLiteral("%1 (%2 \"%3\")")
        .arg(QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(node->role())),
             object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("-"),
             object ? object->objectName() : QString());
}

// Every control below the node whose name a screen reader would say is empty.
void CollectUnnamedControls(QAccessibleInterface* node, QStringList& unnamed, int depth = 0)
{
    QVERIFY2(depth < 50, "the tree runs too deep: a cycle?");
    if (IsControl(node) && node->text(QAccessible::Name).trimmed().isEmpty())
        unnamed << Describe(node);
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        QVERIFY2(child, qPrintable(QStringLiteral("child %1 of %2 is missing").arg(i).arg(Describe(node))));
        VERIFY_STEP(CollectUnnamedControls(child, unnamed, depth + 1));
    }
}

QStringList UnnamedControls(QWidget* window)
{
    QStringList unnamed;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    if (!root)
        return {QStringLiteral("the window itself has no accessible interface")};
    CollectUnnamedControls(root, unnamed);
    return unnamed;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpApplication(*qApp); }

    void cleanup() { CloseAllWindows(); }

    void everyControlHasAName_data()
    {
        QTest::addColumn<std::function<void()>>("show");
        QTest::addColumn<QLatin1String>("window");
        QTest::newRow("generator window") << std::function<void()>(ShowGeneratorWindow) << GeneratorWindowName;
        QTest::newRow("About window") << std::function<void()>(ShowAboutWindow) << AboutWindowName;
        QTest::newRow("manual window") << std::function<void()>(ShowManualWindow) << ManualWindowName;
    }

    void everyControlHasAName()
    {
        QFETCH(std::function<void()>, show);
        QFETCH(QLatin1String, window);
        show();
        QWidget* top = OpenWindow(window);
        QVERIFY(top);
        QVERIFY(QTest::qWaitForWindowExposed(top));
        const QStringList unnamed = UnnamedControls(top);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    void aWritingTipBoxHasNoUnnamedControl()
    {
        // The box is modal: it is walked from a timer while it is open.
        QStringList unnamed{QStringLiteral("the box never opened")};
        QTimer::singleShot(0, this, [&unnamed] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            unnamed = UnnamedControls(box);
            box->close();
        });
        ShowWritingTip(WritingTip::TitleSecrets);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // A field is named after the caption beside it: the label over it or
    // the check box that switches it on.
    void fieldsAreNamedAfterTheCaptionBesideThem_data()
    {
        QTest::addColumn<std::function<void()>>("show");
        QTest::addColumn<QLatin1String>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        const QList<std::pair<const char*, const char*>> generatorFields{
            {"txtTitle", "lblTitle"},         {"txtDescription", "lblDescription"}, {"txtKeywords", "lblKeywords"},
            {"cboClass", "chkClass"},         {"cboRating", "chkRating"},           {"cboRobots", "chkRobots"},
            {"txtRevisit", "chkRevisit"},     {"txtAuthor", "chkAuthor"},           {"txtReplyTo", "chkReplyTo"},
            {"txtCopyright", "chkCopyright"}, {"txtRedirectURL", "Label4"},         {"txtJavatime", "Label5"},
            {"txtOutput2", "lblOutput"},
        };
        for (const auto& [field, caption] : generatorFields)
            QTest::newRow(field) << std::function<void()>(ShowGeneratorWindow) << GeneratorWindowName
                                 << QString::fromLatin1(field) << QString::fromLatin1(caption);
        QTest::newRow("txtMetaManual") << std::function<void()>(ShowManualWindow) << ManualWindowName
                                       << QStringLiteral("txtMetaManual") << QStringLiteral("Label1");
    }

    void fieldsAreNamedAfterTheCaptionBesideThem()
    {
        QFETCH(std::function<void()>, show);
        QFETCH(QLatin1String, window);
        QFETCH(QString, field);
        QFETCH(QString, caption);
        show();
        QWidget* top = OpenWindow(window);
        QWidget* fieldWidget = Control(top, qPrintable(field));
        QWidget* captionWidget = Control(top, qPrintable(caption));

        QString captionText;
        if (auto* label = qobject_cast<QLabel*>(captionWidget))
            captionText = label->text();
        else
            captionText = qobject_cast<QAbstractButton*>(captionWidget)->text();
        QVERIFY(!captionText.isEmpty());

        // On Linux Qt reports a combo box's current text as its name; the
        // user types into its text field, which carries the caption.
        QWidget* typedInto = fieldWidget;
        if (auto* combo = qobject_cast<QComboBox*>(fieldWidget)) {
            typedInto = combo->lineEdit();
            QCOMPARE(combo->accessibleName(), captionText);
            QCOMPARE(QAccessible::queryAccessibleInterface(combo->view())->text(QAccessible::Name), captionText);
        }
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(typedInto);
        QVERIFY(node);
        QCOMPARE(node->text(QAccessible::Name), captionText);

        // A label is also announced as what labels the field.
        if (qobject_cast<QLabel*>(captionWidget)) {
            QAccessibleInterface* labelNode = QAccessible::queryAccessibleInterface(captionWidget);
            bool labelled = false;
            for (const auto& [other, relation] : node->relations(QAccessible::Label))
                labelled = labelled || other == labelNode;
            QVERIFY2(labelled, "the field does not report its label");
        }
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
