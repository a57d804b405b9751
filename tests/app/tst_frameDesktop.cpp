// The frame as a new user meets it on a desktop (run under Xvfb with openbox as well): a cascade
// of many windows, the status bar's panels, the focus once the last document is closed.
#include "FrameFixture.h"
#include "app/Module1.h"
#include "app/frmMain.h"
#include "platform/StatusBar.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QtTest>

namespace {

// Where a child window's caption is drawn, in the workspace's coordinates, as far as its first
// `chars` characters reach.
QRect captionStart(QMdiSubWindow *w, int chars)
{
    QStyleOptionTitleBar opt;
    opt.initFrom(w);
    opt.rect = QRect(0, 0, w->width(), w->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, w));
    opt.titleBarFlags = w->windowFlags();
    opt.subControls = QStyle::SC_All;
    opt.text = w->windowTitle();
    QRect label = w->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, w);
    const QFontMetrics fm(QApplication::font("QMdiSubWindowTitleBar"));
    label.setWidth(fm.horizontalAdvance(w->windowTitle().left(chars)));
    return label.translated(w->pos());
}

// How far apart two colours are in lightness (0-255).
int contrast(QRgb a, QRgb b)
{
    return qAbs(QColor(a).lightness() - QColor(b).lightness());
}

} // namespace

class tst_frameDesktop : public QObject {
    Q_OBJECT
    frmMain *f = nullptr;

private slots:
    void init()
    {
        f = testsupport::startFrame();
        QVERIFY(f);
    }
    void cleanup() { QVERIFY(testsupport::closeFrame()); }

    // Twelve windows, Document 1 active, Window > Cascade: it comes last, in front, and every
    // caption keeps its first twelve characters in view, no title bar on another.
    void cascadeOfManyWindowsShowsEveryCaption()
    {
        for (int i = 0; i < 11; ++i)
            f->menuItem(QStringLiteral("mnuFileNew"))->trigger();
        QCOMPARE(f->childCount(), 12);
        QMdiSubWindow *first = f->mdiArea()->subWindowList(QMdiArea::CreationOrder).constFirst();
        QCOMPARE(first->windowTitle(), QStringLiteral("Document 1"));
        f->mdiArea()->setActiveSubWindow(first);
        f->menuItem(QStringLiteral("mnuWindowCascade"))->trigger();
        QTRY_VERIFY(!first->isMaximized());

        const QList<QMdiSubWindow *> stack = f->mdiArea()->subWindowList(QMdiArea::StackingOrder);
        QCOMPARE(stack.constLast(), first);
        QCOMPARE(f->activeChild(), first);
        const QRect area = f->mdiArea()->viewport()->rect();
        QSet<QPoint> corners;
        for (qsizetype i = 0; i < stack.size(); ++i) {
            QMdiSubWindow *w = stack.at(i);
            QVERIFY2(area.contains(w->geometry()), qPrintable(w->windowTitle()));
            QVERIFY(w->width() * 3 >= area.width() && w->height() * 3 >= area.height());
            corners.insert(w->pos());
            const QRect caption = captionStart(w, 12);
            for (qsizetype j = i + 1; j < stack.size(); ++j)
                QVERIFY2(!stack.at(j)->geometry().intersects(caption),
                         qPrintable(QStringLiteral("%1 covers the caption of %2")
                                        .arg(stack.at(j)->windowTitle(), w->windowTitle())));
        }
        QCOMPARE(corners.size(), stack.size());
    }

    // Each panel's sunken border shows on all four sides against the bar, the bottom edge
    // included, on the screen itself where there is one.
    void statusPanelsShowTheirWholeBorder()
    {
        QTest::qWait(200);
        const bool onScreen = QGuiApplication::platformName() == QLatin1String("xcb");
        StatusBar *bar = f->sbStatusBar;
        QVERIFY(f->screen()->geometry().contains(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())));
        for (const char *key : {"Status", "sbDate", "sbTime"}) {
            QLabel *panel = bar->panel(QLatin1String(key));
            QVERIFY(panel);
            const QRect g(panel->mapToGlobal(QPoint(0, 0)), panel->size());
            // The panel and a pixel of bar around it.
            const QImage image =
                onScreen ? f->screen()->grabWindow(0, g.x() - 1, g.y() - 1, g.width() + 2, g.height() + 2).toImage()
                         : bar->grab(panel->geometry().adjusted(-1, -1, 1, 1)).toImage();
            QCOMPARE(image.size(), g.size() + QSize(2, 2));
            const QRgb back = image.pixel(0, 0);
            const int w = image.width(), h = image.height();
            const QPoint middle(w / 2, h / 2);
            const struct {
                const char *edge;
                QPoint at;
            } edges[] = {{"top", {middle.x(), 1}},
                         {"left", {1, middle.y()}},
                         {"bottom", {middle.x(), h - 2}},
                         {"right", {w - 2, middle.y()}}};
            for (const auto &e : edges)
                QVERIFY2(contrast(image.pixel(e.at), back) >= 24,
                         qPrintable(QStringLiteral("%1: %2 edge %3 on %4")
                                        .arg(QLatin1String(key), QLatin1String(e.edge),
                                             QColor(image.pixel(e.at)).name(), QColor(back).name())));
            // Sunken: the top and left edges darker than the bottom and right ones.
            QVERIFY(QColor(image.pixel(edges[0].at)).lightness() < QColor(image.pixel(edges[2].at)).lightness());
        }
    }

    // With the last document closed the workspace has the focus, so Tab and the frame's keys
    // still reach the frame, and a screen reader is told where the focus is.
    void closingTheLastDocumentLeavesTheFocusOnTheWorkspace()
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
        QTRY_COMPARE(f->childCount(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), f->mdiArea());
        QAccessibleInterface *focus = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        QVERIFY(focus->state().focused);
        QCOMPARE(focus->text(QAccessible::Name), QStringLiteral("Workspace"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->window(), f);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(f->childCount(), 1);
        QTRY_COMPARE(QApplication::focusWidget()->window(), f);
        QCOMPARE(QApplication::focusWidget()->parentWidget()->parentWidget(), f->activeChild());
    }
};

WRENPAD_TEST_MAIN(tst_frameDesktop)
#include "tst_frameDesktop.moc"
