// The frame as assistive technology meets it, through Qt's own accessibility interfaces (what a
// screen reader reads over AT-SPI): the toolbar's thirteen buttons, the text box, and a name on
// everything a user can act on.
#include "FrameFixture.h"
#include "app/Module1.h"
#include "app/frmMain.h"
#include "editing/frmDocument.h"
#include "platform/RichTextBox.h"
#include "platform/Toolbar.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

namespace {

// What a button's one action is seen to do.
enum class Effect { NewWindow, Dialog, Cut, Copy, Paste, Toggle, Align };

// Qt keeps and owns the interface it returns, so callers must not delete it.
QAccessibleInterface *accessibleOf(QObject *o)
{
    return QAccessible::queryAccessibleInterface(o);
}

// Every shown element below `iface` that a user can act on, and has no name.
void findUnnamed(QAccessibleInterface *iface, QStringList &unnamed, const QString &path, int depth = 0)
{
    // A hidden element ends the walk for everything below it too. The depth limit stops a tree
    // that nests without end, and the null test covers children that have no interface.
    if (!iface || depth > 40 || iface->state().invisible)
        return;
    static const QList<QAccessible::Role> actedOn = {
        QAccessible::Button,   QAccessible::CheckBox, QAccessible::RadioButton, QAccessible::MenuItem,
        QAccessible::ComboBox, QAccessible::List,     QAccessible::EditableText, QAccessible::PageTab,
        QAccessible::ButtonMenu, QAccessible::ButtonDropDown, QAccessible::SpinBox, QAccessible::Slider};
    const QString name = iface->text(QAccessible::Name);
    // The path adds one step for each level, the role in hexadecimal and then the name, so a
    // failure shows where the unnamed element sits even though it has no name to print.
    const QString here = path + QLatin1Char('/') + QString::number(int(iface->role()), 16) + QLatin1Char(':') + name;
    // Three grounds count as something to act on: a listed role, being focusable, or offering
    // actions. Client areas and windows are left out of the last ground only; a focusable one
    // still needs a name.
    const bool acts = actedOn.contains(iface->role()) || iface->state().focusable
                      || (iface->actionInterface() && !iface->actionInterface()->actionNames().isEmpty()
                          && iface->role() != QAccessible::Client && iface->role() != QAccessible::Window);
    // A name made only of spaces counts as none. Separators are exempt, whatever they offer.
    if (acts && name.trimmed().isEmpty() && iface->role() != QAccessible::Separator)
        unnamed << here;
    // The children are visited even when this element was reported, so one run lists every gap and
    // not just the first.
    for (int i = 0; i < iface->childCount(); ++i)
        findUnnamed(iface->child(i), unnamed, here, depth + 1);
}

} // namespace

// Drives the frame through its accessibility interfaces and checks the outcome in the real
// widgets, so a button must both describe itself rightly and do its work. Every test starts from a
// new frame whose document holds "one two" and "three" on two lines, with "one" selected; the
// texts expected after Cut and Paste follow from that. The helpers look up the active document and
// the buttons afresh at each call.
class tst_frameAccessibility : public QObject {
    Q_OBJECT
    frmMain *f = nullptr;

    // Follows the active window, so after New it is another text box than before. The active child
    // must be a document: the cast is not checked.
    RichTextBox *box() { return qobject_cast<frmDocument *>(f->activeChild())->rtfText; }
    ToolbarButton *button(const QString &key) { return f->tbToolBar->Buttons(key); }
    // The button's interface belongs to the widget the toolbar made for the action, not to the
    // action itself.
    QAccessibleInterface *buttonInterface(const QString &key)
    {
        return accessibleOf(f->tbToolBar->widgetForAction(button(key)->action()));
    }
    // The anchor goes to the first position and the cursor to the second: 0 and 3 select "one".
    // textCursor() returns a copy, so the change counts only once it is set back.
    void select(int from, int to)
    {
        QTextCursor c = box()->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        box()->setTextCursor(c);
    }

private slots:
    void init()
    {
        f = testsupport::startFrame();
        QVERIFY(f);
        box()->setPlainText(QStringLiteral("one two\nthree"));
        select(0, 3);
    }
    void cleanup() { QVERIFY(testsupport::closeFrame()); }

    void toolbarButtons_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("showsState");
        QTest::addColumn<QString>("description");
        // The effect travels as an int, which QtTest can store without the enum being registered
        // as a type; the test casts it back.
        QTest::addColumn<int>("effect");
        const auto row = [](const char *key, bool state, const char *description, Effect effect) {
            QTest::newRow(key) << QString::fromLatin1(key) << state << QString::fromLatin1(description) << int(effect);
        };
        row("New", false, "", Effect::NewWindow);
        row("Open", false, "", Effect::Dialog);
        row("Save", false, "", Effect::Dialog);
        row("Print", false, "", Effect::Dialog);
        row("Cut", false, "", Effect::Cut);
        row("Copy", false, "", Effect::Copy);
        row("Paste", false, "", Effect::Paste);
        // The description doubles as test input: toolbarButtons() turns it into a key sequence and
        // sends it to the text box.
        row("Bold", true, "Ctrl+B", Effect::Toggle);
        row("Italic", true, "Ctrl+I", Effect::Toggle);
        row("Underline", true, "Ctrl+U", Effect::Toggle);
        row("Align Left", true, "Ctrl+L", Effect::Align);
        row("Center", true, "Ctrl+E", Effect::Align);
        row("Align Right", true, "Ctrl+R", Effect::Align);
    }
    // Each button is a push button named by its key; its one action is a click, and runs what a
    // click runs. The seven commands never latch; the six formatting buttons tell their state
    // and name the text box's key that does the same.
    void toolbarButtons()
    {
        QFETCH(QString, key);
        QFETCH(bool, showsState);
        QFETCH(QString, description);
        QFETCH(int, effect);
        QAccessibleInterface *iface = buttonInterface(key);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), key);
        QCOMPARE(iface->text(QAccessible::Description), description);
        QCOMPARE(button(key)->action()->toolTip(), key);
        QCOMPARE(bool(iface->state().checkable), showsState);
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

        const int children = f->childCount();
        const QString clipboardBefore = QStringLiteral("clipboard before");
        // A known text lets Cut and Copy show that they replaced it, and gives Paste something to
        // insert.
        QApplication::clipboard()->setText(clipboardBefore);
        switch (Effect(effect)) {
        case Effect::NewWindow:
            actions->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(f->childCount(), children + 1);
            QCOMPARE(f->activeChild()->windowTitle(), QStringLiteral("Document 2"));
            break;
        case Effect::Dialog:
            testsupport::onNextModal([](QWidget *modal) { modal->close(); });
            actions->doAction(QAccessibleActionInterface::pressAction());
            // Waits for the dialog to be answered, as it need not have happened by the time
            // doAction() returns. The other effects are checked at once.
            QTRY_VERIFY(testsupport::modalAnswered());
            break;
        case Effect::Cut:
            actions->doAction(QAccessibleActionInterface::pressAction());
            // Only the selected "one" goes; the space after it stays at the start of the line.
            QCOMPARE(box()->toPlainText(), QStringLiteral(" two\nthree"));
            QVERIFY(QApplication::clipboard()->text() != clipboardBefore);
            break;
        case Effect::Copy:
            actions->doAction(QAccessibleActionInterface::pressAction());
            QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("one")));
            QCOMPARE(box()->toPlainText(), QStringLiteral("one two\nthree"));
            break;
        case Effect::Paste:
            actions->doAction(QAccessibleActionInterface::pressAction());
            // The pasted text takes the place of the selected "one", and the rest of the line
            // follows it.
            QCOMPARE(box()->toPlainText(), QStringLiteral("clipboard before two\nthree"));
            break;
        case Effect::Toggle: {
            const RichTextBox::CharAttr attr = key == QLatin1String("Bold")     ? RichTextBox::CharAttr::Bold
                                               : key == QLatin1String("Italic") ? RichTextBox::CharAttr::Italic
                                                                                : RichTextBox::CharAttr::Underline;
            // The first press turns the attribute on and the second turns it off, so the key sent
            // afterwards has to turn it on again. The same text stays selected through all three.
            actions->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(box()->SelAttr(attr), RichTextBox::Tri(true));
            QVERIFY(iface->state().checked);
            QVERIFY(iface->state().pressed);
            actions->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(box()->SelAttr(attr), RichTextBox::Tri(false));
            QVERIFY(!iface->state().checked);
            // The key the description names does what the button does, and the button follows.
            QTest::keySequence(box(), QKeySequence::fromString(description));
            QCOMPARE(box()->SelAttr(attr), RichTextBox::Tri(true));
            QVERIFY(iface->state().checked);
            break;
        }
        case Effect::Align: {
            const int code = key == QLatin1String("Align Left") ? RichTextBox::rtfLeft
                             : key == QLatin1String("Center")   ? RichTextBox::rtfCenter
                                                                : RichTextBox::rtfRight;
            // Start from another alignment, set by the key another button names.
            QTest::keySequence(box(), QKeySequence(code == RichTextBox::rtfCenter ? Qt::CTRL | Qt::Key_R
                                                                                   : Qt::CTRL | Qt::Key_E));
            // Makes sure the press has something to change. Center starts from right alignment and
            // the other two start from center, so none begins at its own value.
            QVERIFY(box()->SelAlignment() != code);
            actions->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(box()->SelAlignment(), std::optional<int>(code));
            // One of the group pressed: this one.
            for (const char *k : {"Align Left", "Center", "Align Right"})
                QCOMPARE(bool(buttonInterface(QLatin1String(k))->state().checked), key == QLatin1String(k));
            // Going to the left first makes the named key do the work for Center and Align Right.
            // For Align Left the same key is sent twice, which shows that repeating it keeps the
            // alignment and does not switch it off.
            QTest::keySequence(box(), QKeySequence(Qt::CTRL | Qt::Key_L));
            QTest::keySequence(box(), QKeySequence::fromString(description));
            QCOMPARE(box()->SelAlignment(), std::optional<int>(code));
            QVERIFY(iface->state().checked);
            break;
        }
        }
        // A command button never stays pressed.
        if (!showsState) {
            // Reached after the command has run, so this is the state a press leaves behind.
            QCOMPARE(button(key)->Value(), 0);
            QVERIFY(!iface->state().pressed);
            QVERIFY(!iface->state().checked);
        }
    }

    // A plain button code presses shows it while pressed, and a click does not change that.
    void pressedCommandButtonShowsItsStateUntilReleased()
    {
        ToolbarButton *copy = button(QStringLiteral("Copy"));
        QAccessibleInterface *iface = buttonInterface(QStringLiteral("Copy"));
        // Set from code, a command button can be down although a click never leaves it so. The
        // press that follows still has to leave the value at 1, and later at 0.
        copy->setValue(1);
        QCOMPARE(copy->Value(), 1);
        QVERIFY(iface->state().checked);
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(copy->Value(), 1);
        copy->setValue(0);
        QCOMPARE(copy->Value(), 0);
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(copy->Value(), 0);
    }

    // The text area is named by its document, and follows the caption.
    void textBoxIsNamedByItsDocument()
    {
        f->menuItem(QStringLiteral("mnuFileNew"))->trigger();
        f->menuItem(QStringLiteral("mnuFileNew"))->trigger();
        // Taken after both New commands, so box() is the third document's text box. The same
        // interface is asked again after the title changes, so the name must be worked out at each
        // request and not stored.
        QAccessibleInterface *iface = accessibleOf(box());
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Document 3"));
        f->activeChild()->setWindowTitle(QStringLiteral("/tmp/letter.doc"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("/tmp/letter.doc"));
    }

    // Everything shown in the frame that a user can act on has a name: with a document, with a
    // maximized one (its window buttons in the menu bar), with several, and with none.
    void everythingActionableIsNamed()
    {
        // QVERIFY2 inside the lambda returns from the lambda only. A failure in one state still
        // marks the test as failed, but the later states are checked as well, and the text passed
        // in tells them apart.
        const auto check = [this](const char *when) {
            QStringList unnamed;
            findUnnamed(accessibleOf(f), unnamed, QString());
            QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(when),
                                                                                  unnamed.join(QStringLiteral("\n")))));
        };
        check("one maximized document");
        // A second window, then Cascade, takes the frame out of the maximized state, so the
        // windows' own title bars and buttons come under the check.
        f->menuItem(QStringLiteral("mnuFileNew"))->trigger();
        f->menuItem(QStringLiteral("mnuWindowCascade"))->trigger();
        check("two cascaded documents");
        // subWindowList() returns a list of its own, so closing windows does not disturb the loop.
        for (QMdiSubWindow *w : f->mdiArea()->subWindowList())
            w->close();
        // A closed window may leave the count only once events have run, so the test waits for
        // zero before it looks at the empty frame.
        QTRY_COMPARE(f->childCount(), 0);
        check("no document");
    }
};

WRENPAD_TEST_MAIN(tst_frameAccessibility)
#include "tst_frameAccessibility.moc"
