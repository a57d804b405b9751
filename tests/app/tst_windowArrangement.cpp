// Where Cascade, Tile and Arrange Icons put the child windows: the geometry alone.
#include "app/WindowArrangement.h"

#include <QtTest>

using Rects = QList<QRect>;
using Sizes = QList<QSize>;

class tst_windowArrangement : public QObject {
    Q_OBJECT
private slots:
    void cascade_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<Sizes>("own");
        QTest::addColumn<int>("step");
        QTest::addColumn<Rects>("expected");
        const QSize area(900, 600);
        const QSize working(600, 400);
        QTest::newRow("no sizes of their own: two thirds, stepped")
            << area << Sizes{QSize(), QSize(), QSize()} << 20
            << Rects{QRect(QPoint(0, 0), working), QRect(QPoint(20, 20), working), QRect(QPoint(40, 40), working)};
        // A window that was maximized, or tiled, may come back as little more than a title bar.
        QTest::newRow("a title bar is no size to work in")
            << area << Sizes{QSize(120, 20), QSize(299, 600)} << 20
            << Rects{QRect(QPoint(0, 0), working), QRect(QPoint(20, 20), working)};
        QTest::newRow("a usable size of its own is kept")
            << area << Sizes{QSize(300, 200), QSize(800, 500)} << 25
            << Rects{QRect(0, 0, 300, 200), QRect(25, 25, 800, 500)};
        QTest::newRow("larger than the area: brought within it")
            << area << Sizes{QSize(2000, 1000)} << 20 << Rects{QRect(QPoint(0, 0), area)};
        QTest::newRow("the next would leave the area: back to the top left")
            << QSize(300, 300) << Sizes{QSize(), QSize(), QSize(), QSize()} << 40
            << Rects{QRect(0, 0, 200, 200), QRect(40, 40, 200, 200), QRect(80, 80, 200, 200), QRect(0, 0, 200, 200)};
        QTest::newRow("none") << area << Sizes{} << 20 << Rects{};
    }
    void cascade()
    {
        QFETCH(QSize, area);
        QFETCH(Sizes, own);
        QFETCH(int, step);
        QFETCH(Rects, expected);
        const Rects places = arrangement::cascade(area, own, step);
        QCOMPARE(places, expected);
        for (const QRect &r : places) {
            QVERIFY(QRect(QPoint(0, 0), area).contains(r));
            QVERIFY(arrangement::isUsable(r.size(), area));
        }
    }

    void tile_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<Rects>("expected");
        QTest::newRow("one") << 1 << true << Rects{QRect(0, 0, 900, 600)};
        QTest::newRow("three stacked") << 3 << true
                                       << Rects{QRect(0, 0, 900, 200), QRect(0, 200, 900, 200), QRect(0, 400, 900, 200)};
        QTest::newRow("three side by side")
            << 3 << false << Rects{QRect(0, 0, 300, 600), QRect(300, 0, 300, 600), QRect(600, 0, 300, 600)};
        QTest::newRow("uneven: no gap, no overlap") << 4 << false
                                                    << Rects{QRect(0, 0, 225, 600), QRect(225, 0, 225, 600),
                                                             QRect(450, 0, 225, 600), QRect(675, 0, 225, 600)};
    }
    void tile()
    {
        QFETCH(int, count);
        QFETCH(bool, horizontal);
        QFETCH(Rects, expected);
        QCOMPARE(arrangement::tile(QSize(900, 600), count, horizontal), expected);
    }

    void arrangeIcons_data()
    {
        QTest::addColumn<Sizes>("icons");
        QTest::addColumn<QList<QPoint>>("expected");
        QTest::newRow("one row from the bottom left")
            << Sizes{QSize(160, 30), QSize(160, 30)} << QList<QPoint>{QPoint(0, 570), QPoint(160, 570)};
        QTest::newRow("a full row starts another above")
            << Sizes{QSize(400, 30), QSize(400, 30), QSize(400, 30)}
            << QList<QPoint>{QPoint(0, 570), QPoint(400, 570), QPoint(0, 540)};
    }
    void arrangeIcons()
    {
        QFETCH(Sizes, icons);
        QFETCH(QList<QPoint>, expected);
        QCOMPARE(arrangement::arrangeIcons(QSize(900, 600), icons), expected);
    }
};

QTEST_APPLESS_MAIN(tst_windowArrangement)
#include "tst_windowArrangement.moc"
