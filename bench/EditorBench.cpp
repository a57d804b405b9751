#include "EditorBench.h"

#include "RichTextBox.h"
#include "rtf/Codec.h"
#include "VbError.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextCharFormat>
#include <QTextBlockFormat>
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

namespace bench {
// Out of line and named, so that callgrind can count the paint alone.
Q_NEVER_INLINE qint64 paintFirst(QWidget &widget, QImage &image)
{
    QElapsedTimer t;
    t.start();
    widget.render(&image);
    return t.nsecsElapsed();
}
} // namespace bench

int benchAttributes(const QString &path)
{
    RichTextBox box;
    if (!loadFile(box, path))
        return 1;
    box.completeLoad();
    QTextCursor all(box.document());
    all.select(QTextCursor::Document);
    QTextCursor caret(box.document());

    // What the toolbar reads after a selection change: bold, italic, underline, and the
    // alignment once for each of its three buttons. Timed from the selection change itself, so
    // that work the box does when the selection changes counts too.
    auto readSix = [&box] {
        int sink = 0;
        sink += box.SelBold().value_or(false);
        sink += box.SelItalic().value_or(false);
        sink += box.SelUnderline().value_or(false);
        for (int i = 0; i < 3; ++i)
            sink += box.SelAlignment().value_or(-1);
        return sink;
    };
    int sink = 0;
    auto measure = [&](double *coldMs, double *bestMs) {
        for (int i = 0; i < 6; ++i) {
            box.setTextCursor(caret);
            sink += readSix();
            QElapsedTimer t;
            t.start();
            box.setTextCursor(all);
            sink += readSix();
            const double ms = t.nsecsElapsed() / 1e6;
            if (i == 0)
                *coldMs = *bestMs = ms;
            *bestMs = qMin(*bestMs, ms);
        }
    };
    double coldMs = 0, bestMs = 0;
    measure(&coldMs, &bestMs);

    // A mixed selection may be settled by its first runs. The worst case is a document that is
    // uniform up to its last character: every run must be looked at.
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Normal);
    plain.setFontItalic(false);
    plain.setFontUnderline(false);
    all.mergeCharFormat(plain);
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    all.mergeBlockFormat(left);
    QTextCursor last(box.document());
    last.movePosition(QTextCursor::End);
    last.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    last.mergeCharFormat(bold);
    all.select(QTextCursor::Document);
    double worstColdMs = 0, worstBestMs = 0;
    measure(&worstColdMs, &worstBestMs);
    const auto show = [](RichTextBox::Tri v) { return v ? (*v ? "1" : "0") : "mixed"; };
    const auto align = box.SelAlignment();
    std::printf("RESULT mode=attrs ms=%.3f best_ms=%.3f uniform_ms=%.3f uniform_best_ms=%.3f sel_length=%d "
                "bold=%s italic=%s underline=%s alignment=%s sink=%d\n",
                coldMs, bestMs, worstColdMs, worstBestMs, box.SelLength(), show(box.SelBold()), show(box.SelItalic()),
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
        if (firstPaint >= 0 && laidOut < 0 && !box.loading() && fullyLaidOut(box.document()))
            laidOut = clock.nsecsElapsed();
        if (firstPaint >= 0 && laidOut >= 0)
            break;
    }
    ticker.stop();

    // Where the open's time goes: the reading alone, then handing the read document to a
    // second shown box (its first layout step).
    QByteArray bytes;
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
    auto *doc = new QTextDocument;
    const qint64 r0 = clock.nsecsElapsed();
    rtf::readDocument(bytes, doc);
    const qint64 r1 = clock.nsecsElapsed();
    RichTextBox other;
    other.resize(1000, 700);
    other.show();
    QCoreApplication::processEvents();
    const qint64 s0 = clock.nsecsElapsed();
    other.setDocument(doc);
    const qint64 s1 = clock.nsecsElapsed();
    // The gap that includes the load itself is not a layout stall; it is the open.
    std::printf("RESULT mode=editor load_ms=%.1f first_paint_ms=%.1f layout_done_ms=%.1f "
                "max_gap_ms=%.1f ticks=%lld doc_height_px=%.0f read_only_ms=%.1f set_document_ms=%.1f\n",
                (loaded - t0) / 1e6, firstPaint < 0 ? -1.0 : (firstPaint - t0) / 1e6,
                laidOut < 0 ? -1.0 : (laidOut - t0) / 1e6, maxGap / 1e6, ticks,
                box.document()->documentLayout()->documentSize().height(), (r1 - r0) / 1e6,
                (s1 - s0) / 1e6);
    return laidOut < 0 ? 2 : 0;
}

int benchFirstPaint(const QString &path)
{
    RichTextBox box;
    box.resize(1000, 700);
    if (!loadFile(box, path))
        return 1;
    box.completeLoad();
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    const qint64 ns = bench::paintFirst(box, image);
    std::printf("RESULT mode=paint ms=%.2f\n", ns / 1e6);
    return 0;
}
