#include "RichTextBox.h"

#include "Twips.h"
#include "VbError.h"

#include "rtf/ShownLayout.h"
#include "rtf/Sections.h"

#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextTable>
#include <QTimer>
#include <QToolTip>
#include <QThread>

#include <algorithm>

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::SelChange);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::SelChange);
    watchRowHeights(document());
}

void RichTextBox::watchRowHeights(QTextDocument *doc)
{
    connect(doc, &QTextDocument::contentsChange, this, [this, doc](int from, int, int added) {
        if (doc != document())
            return;
        const bool pending = !m_editedRows.empty();
        noteEditedRows(from);
        noteEditedRows(from + added);
        if (!pending && !m_editedRows.empty())
            QTimer::singleShot(0, this, &RichTextBox::reshowEditedRows);
    });
    // Not emitted for an undo or a redo: what they bring back showed right already.
    connect(doc, &QTextDocument::undoCommandAdded, this, [this, doc] {
        if (doc == document())
            m_rowsEdited = true;
    });
}

void RichTextBox::noteEditedRows(int position)
{
    QTextDocument *doc = document();
    QTextCursor c(doc);
    c.setPosition(std::clamp(position, 0, doc->characterCount() - 1));
    for (QTextFrame *f = c.currentFrame(); f; f = f->parentFrame()) {
        auto *table = qobject_cast<QTextTable *>(f);
        if (!table)
            continue;
        const int row = table->cellAt(c.position()).row();
        if (row < 0 || rtf::rowHeight(table, row) == 0)
            continue;
        const std::pair<QPointer<QTextTable>, int> edited{table, row};
        if (std::find(m_editedRows.begin(), m_editedRows.end(), edited) == m_editedRows.end())
            m_editedRows.push_back(edited);
    }
}

void RichTextBox::reshowEditedRows()
{
    auto rows = std::exchange(m_editedRows, {});
    // Rows an edit took away, or of a document the box no longer shows, are left.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](const auto &edited) {
                   return !edited.first || edited.first->document() != document() || edited.second >= edited.first->rows();
               }), rows.end());
    std::vector<std::pair<QTextTableCell, QTextTableCellFormat>> changes;
    // Only after an edit of the user's: after an undo, a change would take the redo away.
    const QTextDocument *doc = document();
    if (std::exchange(m_rowsEdited, false) && doc->availableRedoSteps() == 0 && doc->availableUndoSteps() > 0) {
        for (const auto &[table, row] : rows) {
            for (auto &change : rtf::rowHeightChanges(table, row))
                changes.push_back(std::move(change));
        }
    }
    // A row inside a cell changes the row around it, worked out in the next round; a few
    // rounds settle any nesting a file has.
    if (!changes.empty() && ++m_reshowRounds <= 8) {
        // Part of the edit that called for it: one undo takes both back.
        QTextCursor edit(document());
        edit.joinPreviousEditBlock();
        for (auto &[cell, format] : changes)
            cell.setFormat(format);
        edit.endEditBlock();
    } else {
        m_reshowRounds = 0;
    }
    // Qt's layout keeps a row's height when only its cells' padding changes, by this edit or
    // by an undo or redo of one.
    for (const auto &[table, row] : rows) {
        const int from = table->cellAt(row, 0).firstCursorPosition().position();
        const int to = table->cellAt(row, table->columns() - 1).lastCursorPosition().position();
        if (to >= from)
            document()->markContentsDirty(from, to - from + 1);
    }
}

// A read still going is waited for, and its document goes with the box.
RichTextBox::~RichTextBox()
{
    if (m_load) {
        m_load->worker->wait();
        delete m_load->worker;
        delete m_load->doc;
    }
}

void RichTextBox::Move(double left, double top, double width, double height)
{
    if (width < 0 || height < 0)
        vb::raise(vb::ErrInvalidPropertyValue, QStringLiteral("Invalid property value"));
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    setGeometry(twips::toPixels(left, top, width, height, this));
}

// Reads back the twips that were set while the widget still has the pixels they gave.
static double readBack(double stored, int actualPx, int (*toPx)(double, const QWidget *),
                       double (*fromPx)(int, const QWidget *), const QWidget *w)
{
    return toPx(stored, w) == actualPx ? stored : fromPx(actualPx, w);
}

double RichTextBox::Left() const { return readBack(m_left, x(), twips::toPixelsX, twips::fromPixelsX, this); }
double RichTextBox::Top() const { return readBack(m_top, y(), twips::toPixelsY, twips::fromPixelsY, this); }
double RichTextBox::Width() const { return readBack(m_width, width(), twips::toPixelsX, twips::fromPixelsX, this); }
double RichTextBox::Height() const { return readBack(m_height, height(), twips::toPixelsY, twips::fromPixelsY, this); }

void RichTextBox::setRightMargin(double t)
{
    m_rightMargin = t;
    applyRightMargin();
}

void RichTextBox::applyRightMargin()
{
    const int px = twips::toPixelsX(m_rightMargin, this);
    if (px > 0) {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        setLineWrapColumnOrWidth(px);
    } else {
        // A margin at or before the left edge cannot be honoured: wrap at the box's width.
        setLineWrapMode(QTextEdit::WidgetWidth);
    }
}

void RichTextBox::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    // The viewport shows the document shifted by the scroll bars, as Qt paints it.
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QPainter painter(viewport());
    painter.translate(-offset);
    const QRectF clip = QRectF(event->rect()).translated(offset);
    rtf::drawListLabels(&painter, document(), clip, palette().color(QPalette::Text));
    rtf::drawParagraphBorders(&painter, document(), clip, palette().color(QPalette::Text));
}

QString RichTextBox::noteAt(int position)
{
    if (m_notesDoc != document() || m_notesRevision != document()->revision()) {
        m_notes.clear();
        for (const rtf::Note &n : rtf::notes(*document()))
            m_notes.insert(n.position, n.text->toPlainText().trimmed());
        m_notesDoc = document();
        m_notesRevision = document()->revision();
    }
    return m_notes.value(position);
}

bool RichTextBox::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QPointF at = QPointF(help->pos())
            + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
        const int hit = document()->documentLayout()->hitTest(at, Qt::ExactHit);
        // The pointer is over the character after the hit position or the one before it.
        QString note = hit >= 0 ? noteAt(hit) : QString();
        if (note.isEmpty() && hit > 0)
            note = noteAt(hit - 1);
        if (!note.isEmpty())
            QToolTip::showText(help->globalPos(), note, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QTextEdit::viewportEvent(event);
}

QVariant RichTextBox::loadResource(int, const QUrl &)
{
    // Pictures that a document carries are added to it as resources under generated names;
    // anything else it names (a file, an address) is never fetched.
    return QVariant();
}

QString RichTextBox::SelText() const
{
    return textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void RichTextBox::setSelText(const QString &text)
{
    QTextCursor c = textCursor();
    if (!editAllowed(c, false))
        return;
    c.insertText(text);
    setTextCursor(c);
}

int RichTextBox::SelLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}
