/*
 * Sets up the demonstration windows and builds their labels and buttons at places given in twips.
 * Window setup comes before the controls are made, so that they inherit the design font; a label
 * is then placed before its text is fitted. A property set on the window lets the accessibility
 * factory recognise it later.
 */
#include "DemoWindow.h"

#include "CommandButton.h"
#include "FitText.h"
#include "NoMaximize.h"
#include "Twips.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QShortcut>

namespace info {

namespace {

const char *const DemoWindowProperty = "wrenpadDemoWindow";

// A plain widget made a window is otherwise a nameless filler to assistive technology.
QAccessibleInterface *demoWindowAccessible(const QString &className, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    // Qt may ask again with the names of base classes, so only the object's own class name is
    // accepted. Returning null leaves other widgets to Qt's usual handling.
    if (!w || className != QLatin1String(object->metaObject()->className()) || !w->isWindow()
        || !w->property(DemoWindowProperty).toBool())
        return nullptr;
    return new QAccessibleWidget(w, QAccessible::Window);
}

} // namespace

void setUpDemoWindow(QWidget *window, const char *name, const QString &caption, double widthTwips,
                     double heightTwips)
{
    // The static's initializer installs the factory once, however many windows are set up; the
    // comma expression only supplies a value to store.
    static const bool accessibleWindows = (QAccessible::installFactory(demoWindowAccessible), true);
    Q_UNUSED(accessibleWindows);
    window->setProperty(DemoWindowProperty, true);
    window->setObjectName(QLatin1String(name));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    useDesignFont(window);
    window->resize(twips::toPixelsX(widthTwips, window), twips::toPixelsY(heightTwips, window));
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setObjectName(QStringLiteral("keyClose"));
    // The shortcut is a child of the window, and closing deletes both because of WA_DeleteOnClose.
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

void setUpScannerWindow(QWidget *window, const char *name, const QString &caption, double widthTwips,
                        double heightTwips)
{
    // CustomizeWindowHint drops the default title bar hints, so the wanted ones are listed and
    // maximize is left out.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    refuseMaximize(window);
    setUpDemoWindow(window, name, caption, widthTwips, heightTwips);
}

QLabel *designLabel(QWidget *parent, const char *name, const QString &text, double left, double top, double width, double height)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    twips::place(label, left, top, width, height);
    // Must follow the placing, since the fit is measured against the label's current size.
    fitText(label);
    return label;
}

void takeFirstFocus(QLabel *label)
{
    // A plain QLabel takes no focus by default, so the policy is set before focus is requested.
    label->setFocusPolicy(Qt::StrongFocus);
    label->setFocus(Qt::OtherFocusReason);
}

QPushButton *designButton(QWidget *parent, const char *name, const QString &caption, double left, double top,
                          double width, double height)
{
    QPushButton *b = new CommandButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    twips::place(b, left, top, width, height);
    return b;
}

} // namespace info
