#pragma once
// The rich text box: a QTextEdit with the members the editor's windows use. Positions are in
// twips. The RTF reading and writing live in the codec (src/rtf); this class only calls it.
#include <QHash>
#include <QPointer>
#include <QTextEdit>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTextTable;

class QPrinter;

class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    // A three-valued attribute of the selection: true, false, or mixed (nullopt).
    using Tri = std::optional<bool>;
    // Alignment codes of the selected paragraphs; justified text reads as rtfJustify.
    enum Alignment { rtfLeft = 0, rtfRight = 1, rtfCenter = 2, rtfJustify = 3 };
    // The character attributes a selection has or lacks, each true, false or mixed.
    enum class CharAttr { Bold, Italic, Underline };

    explicit RichTextBox(QWidget *parent = nullptr);
    ~RichTextBox() override;

    // --- placement (twips) -------------------------------------------------------------
    // Fails with error 380 on a negative width or height and leaves the box as it was.
    void Move(double left, double top, double width, double height);
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    // Lines wrap at this distance from the box's left edge; 0 or less wraps at the box's width.
    void setRightMargin(double twips);
    double RightMargin() const { return m_rightMargin; }

    // --- files and markup ----------------------------------------------------------------
    // Replaces the whole content with the RTF file; on failure raises an error naming the
    // reason and keeps the content as it was.
    void LoadFile(const QString &path);
    // A large file is shown from its first part while the whole is read in the background.
    // Everything that needs the whole document (saving, the selection as RTF, printing, an
    // edit, a key) completes the read first.
    bool loading() const { return m_load != nullptr; }
    void completeLoad() const;
    // Writes the whole content as RTF, atomically; a failed write raises and keeps the old file.
    void SaveFile(const QString &path) const;
    // The selection as an RTF document (a valid document with no text for a bare caret).
    QString SelRTF() const;
    // Replaces the selection with what the markup carries; text that is not RTF goes in as
    // plain text; the empty text changes nothing.
    void setSelRTF(const QString &markup);
    QString SelText() const;
    void setSelText(const QString &text);
    int SelLength() const;

    // --- formatting of the selection (the insertion point's format for a bare caret) --------
    Tri SelAttr(CharAttr attr) const;
    // Writing mixed fails with error 380 and changes nothing.
    void setSelAttr(CharAttr attr, Tri value);
    Tri SelBold() const;
    Tri SelItalic() const;
    Tri SelUnderline() const;
    // Writing mixed fails with error 380 and changes nothing.
    void setSelBold(Tri value);
    void setSelItalic(Tri value);
    void setSelUnderline(Tri value);
    // nullopt when the selected paragraphs differ.
    std::optional<int> SelAlignment() const;
    // 0 left, 1 right, 2 centre; anything else fails with error 380.
    void setSelAlignment(std::optional<int> code);

    // --- printing ----------------------------------------------------------------------
    // Prints the selection, or the whole text when nothing is selected, on the printer.
    void SelPrint(QPrinter *printer) const;

    // The commands the box's context menu offers and whose keys it leaves to them (the
    // frame's Edit commands); without them the box keeps its own menu and keys.
    void setEditActions(const QList<QAction *> &actions) { m_editActions = actions; }

signals:
    // After every change of selection or caret position.
    void SelChange();

protected:
    // Documents never pull resources from files or addresses they name.
    QVariant loadResource(int type, const QUrl &name) override;
    // Text leaves and enters the box as RTF markup in plain text, whichever way it travels:
    // keys, drag and drop, the middle-click selection.
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;
    // Qt's text with the list labels the document defines drawn over it.
    void paintEvent(QPaintEvent *event) override;
    // A footnote or endnote mark shows its note's text while the pointer rests on it.
    bool viewportEvent(QEvent *event) override;
    // The box's own formatting keys: Ctrl+B, Ctrl+I, Ctrl+U toggle; Ctrl+L, Ctrl+E, Ctrl+R align.
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    // Text a kept text box shows is read-only: the box is saved as it came, not from its text.
    // False when an edit of the cursor's selection (or at its caret, backwards or forwards)
    // would change it; an edit just after a box is made with the body's format instead.
    bool editAllowed(QTextCursor &c, bool backwards) const;
    // Holds back the layout's own timer while the box paces the layout of a long document.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyRightMargin();
    void replaceDocument(QTextDocument *doc);
    // Bold, italic and underline of the last selection read, worked out in one walk and kept
    // until the text or the selection changes.
    struct SelAttrCache {
        const QTextDocument *doc = nullptr;
        int start = -1, end = -1;
        bool valid = false;
        Tri attrs[3];
    };
    mutable SelAttrCache m_selAttrCache;
    // The notes' texts by their marks' positions, read again when the document has changed.
    QString noteAt(int position);
    int m_notesRevision = -1;
    const QTextDocument *m_notesDoc = nullptr;
    QHash<int, QString> m_notes;

    // The twips last given to Move, read back while the pixel geometry still matches them.
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    double m_rightMargin = 0;
    QList<QAction *> m_editActions;

    // The whole of a large file, read by a worker into a document of its own.
    struct WholeLoad {
        ~WholeLoad();
        QThread *worker = nullptr;
        QTextDocument *doc = nullptr;
    };
    mutable std::unique_ptr<WholeLoad> m_load;
    // Qt lays out what lies below the view in steps that double up to 200,000 characters, a
    // pause of a quarter of a second each on a long document. After a large file arrives the
    // box lays it out itself, in steps of a few tens of milliseconds.
    void paceLayout();
    void layoutStep();
    QPointer<QObject> m_pacedLayout;  // the layout being paced, until it is laid out
    int m_pacedTo = 0;
    int m_paceChars = 20000;

    // A row of a read table with a height (\trrh) shows that tall by padding that depends on
    // what its cells hold: rows an edit touched have it worked out again once the edit is done.
    void watchRowHeights(QTextDocument *doc);
    void noteEditedRows(int position);
    void reshowEditedRows();
    std::vector<std::pair<QPointer<QTextTable>, int>> m_editedRows;
    bool m_rowsEdited = false;  // by the user (or by the last round), not by an undo or a redo
    int m_reshowRounds = 0;
};
