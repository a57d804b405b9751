#include "EditorBench.h"

#include "RichTextBox.h"
#include "VbError.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <cstdio>

namespace {

class TimedBox : public RichTextBox {
public:
    qint64 paints = 0;
    qint64 lastPaintEndNs = -1;
    QElapsedTimer *clock = nullptr;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        RichTextBox::paintEvent(e);
        ++paints;
        if (clock)
            lastPaintEndNs = clock->nsecsElapsed();
    }
};

bool loadFile(RichTextBox &box, const QString &path)
{
    try {
        box.LoadFile(path);
        return true;
    } catch (const vb::Error &e) {
        std::fprintf(stderr, "wrenpad-bench: %s: %s\n", qPrintable(path), qPrintable(e.description()));
        return false;
    }
}

// Lazy layout runs front to back, so the document is laid out once its last block has lines.
bool fullyLaidOut(const QTextDocument *doc)
{
    const QTextBlock last = doc->lastBlock();
    return last.isValid() && last.layout() && last.layout()->lineCount() > 0;
}

} // namespace

int benchAttributes(const QString &path)
{
    RichTextBox box;
    if (!loadFile(box, path))
        return 1;
    QTextCursor all(box.document());
    all.select(QTextCursor::Document);
    box.setTextCursor(all);

    // What the toolbar reads after a selection change: bold, italic, underline, and the
    // alignment once for each of its three buttons.
    auto readSix = [&box] {
        int sink = 0;
        sink += box.SelBold().value_or(false);
        sink += box.SelItalic().value_or(false);
        sink += box.SelUnderline().value_or(false);
        for (int i = 0; i < 3; ++i)
            sink += box.SelAlignment().value_or(-1);
        return sink;
    };
    QElapsedTimer t;
    t.start();
    int sink = readSix();
    const double coldMs = t.nsecsElapsed() / 1e6;
    double bestMs = coldMs;
    for (int i = 0; i < 5; ++i) {
        t.restart();
        sink += readSix();
        bestMs = qMin(bestMs, t.nsecsElapsed() / 1e6);
    }
    const auto show = [](RichTextBox::Tri v) { return v ? (*v ? "1" : "0") : "mixed"; };
    const auto align = box.SelAlignment();
    std::printf("RESULT mode=attrs ms=%.3f best_ms=%.3f sel_length=%d bold=%s italic=%s underline=%s "
                "alignment=%s sink=%d\n",
                coldMs, bestMs, box.SelLength(), show(box.SelBold()), show(box.SelItalic()),
                show(box.SelUnderline()), align ? qPrintable(QString::number(*align)) : "mixed", sink);
    return 0;
}

int benchEditor(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    TimedBox box;
    box.clock = &clock;
    box.resize(1000, 700);
    box.show();
    // Let the empty box show itself first, so its own first paint does not count.
    const qint64 showDeadline = clock.nsecsElapsed() + 5'000'000'000LL;
    while (box.paints == 0 && clock.nsecsElapsed() < showDeadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    const qint64 t0 = clock.nsecsElapsed();
    if (!loadFile(box, path))
        return 1;
    const qint64 loaded = clock.nsecsElapsed();
    const qint64 paintsBefore = box.paints;

    // A ticking timer stands for the user: the longest gap between its ticks is the longest the
    // window could not answer.
    const int tickMs = 5;
    qint64 lastTick = clock.nsecsElapsed();
    qint64 maxGap = 0, ticks = 0, firstPaint = -1, laidOut = -1;
    const qint64 budget = 180'000'000'000LL;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        maxGap = qMax(maxGap, now - lastTick);
        lastTick = now;
        ++ticks;
    });
    ticker.start(tickMs);
    while (clock.nsecsElapsed() - t0 < budget) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        if (firstPaint < 0 && box.paints > paintsBefore)
            firstPaint = box.lastPaintEndNs;
        if (firstPaint >= 0 && laidOut < 0 && fullyLaidOut(box.document()))
            laidOut = clock.nsecsElapsed();
        if (firstPaint >= 0 && laidOut >= 0)
            break;
    }
    ticker.stop();
    // The gap that includes the load itself is not a layout stall; it is the open.
    std::printf("RESULT mode=editor load_ms=%.1f first_paint_ms=%.1f layout_done_ms=%.1f "
                "max_gap_ms=%.1f ticks=%lld doc_height_px=%.0f\n",
                (loaded - t0) / 1e6, firstPaint < 0 ? -1.0 : (firstPaint - t0) / 1e6,
                laidOut < 0 ? -1.0 : (laidOut - t0) / 1e6, maxGap / 1e6, ticks,
                box.document()->documentLayout()->documentSize().height());
    return laidOut < 0 ? 2 : 0;
}
