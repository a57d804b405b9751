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
        QTest::addColumn<int>("captionRoom");
        QTest::addColumn<Rects>("expected");
        const QSize area(900, 600);
        const QSize working(600, 400);
        QTest::newRow("no sizes of their own: two thirds, stepped")
            << area << Sizes{QSize(), QSize(), QSize()} << 20 << 0
            << Rects{QRect(QPoint(0, 0), working), QRect(QPoint(20, 20), working), QRect(QPoint(40, 40), working)};
        // A window that was maximized, or tiled, may come back as little more than a title bar.
        QTest::newRow("a title bar is no size to work in")
            << area << Sizes{QSize(120, 20), QSize(299, 600)} << 20 << 0
            << Rects{QRect(QPoint(0, 0), working), QRect(QPoint(20, 20), working)};
        QTest::newRow("a usable size of its own is kept")
            << area << Sizes{QSize(300, 200), QSize(800, 500)} << 25 << 0
            << Rects{QRect(0, 0, 300, 200), QRect(25, 25, 800, 500)};
        QTest::newRow("larger than the area: brought within it")
            << area << Sizes{QSize(2000, 1000)} << 20 << 0 << Rects{QRect(QPoint(0, 0), area)};
        // The fourth would leave the area at the bottom; a step of 40 across would put the new
        // pass out at the right, so the steps across narrow until it fits.
        QTest::newRow("at the bottom: a new pass from the top, right of the last")
            << QSize(300, 300) << Sizes{QSize(), QSize(), QSize(), QSize()} << 40 << 0
            << Rects{QRect(0, 0, 200, 200), QRect(33, 40, 200, 200), QRect(66, 80, 200, 200), QRect(99, 0, 200, 200)};
        QTest::newRow("none") << area << Sizes{} << 20 << 0 << Rects{};

        // Eleven windows fit one pass down the area; the twelfth starts the next at the top,
        // far enough right that the caption of the eleventh stays in view.
        Rects twelve;
        for (int i = 0; i < 11; ++i)
            twelve << QRect(QPoint(20 * i, 20 * i), working);
        twelve << QRect(QPoint(200 + 100, 0), working);
        QTest::newRow("12 windows") << area << Sizes(12) << 20 << 100 << twelve;
        // Thirty take three passes; only a step of 3 across lets them fit side by side.
        Rects thirty;
        for (int i = 0; i < 30; ++i)
            thirty << QRect(QPoint((10 * 3 + 100) * (i / 11) + 3 * (i % 11), 20 * (i % 11)), working);
        QTest::newRow("30 windows") << area << Sizes(30) << 20 << 100 << thirty;
        // More than can keep their captions in view: the cascade starts again at the top left
        // rather than leave the area (no places given: only the area is checked).
        QTest::newRow("200 windows: within the area") << area << Sizes(200) << 20 << 100 << Rects();
    }
    void cascade()
    {
        QFETCH(QSize, area);
        QFETCH(Sizes, own);
        QFETCH(int, step);
        QFETCH(int, captionRoom);
        QFETCH(Rects, expected);
        const Rects places = arrangement::cascade(area, own, step, captionRoom);
        if (!expected.isEmpty() || own.isEmpty())
            QCOMPARE(places, expected);
        QCOMPARE(places.size(), own.size());
        for (const QRect &r : places) {
            QVERIFY(QRect(QPoint(0, 0), area).contains(r));
            QVERIFY(arrangement::isUsable(r.size(), area));
        }
        if (captionRoom == 0 || expected.isEmpty())
            return;
        // The start of every title bar stays in view: no window in front of it covers it, and
        // no two title bars begin at the same place.
        for (qsizetype i = 0; i < places.size(); ++i) {
            const QRect caption(places.at(i).topLeft(), QSize(captionRoom, step));
            for (qsizetype j = i + 1; j < places.size(); ++j) {
                QVERIFY2(!places.at(j).intersects(caption), qPrintable(QStringLiteral("window %1 covers the caption of %2")
                                                                          .arg(j + 1).arg(i + 1)));
                QVERIFY(places.at(j).topLeft() != places.at(i).topLeft());
            }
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
