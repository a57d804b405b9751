#include "CommonDialog.h"

#include "VbError.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <algorithm>

namespace {

// A dialog no larger than the screen's available area, less a window manager's frame; at a large
// scale factor a dialog's natural size may be taller than a small screen, which would cut off
// its last rows and buttons. The frame is not known before the dialog shows: its owner's title
// bar tells its top, and, as a maximized owner has no side or bottom borders, no side is taken
// to be thinner than that.
void fitToScreen(QDialog &dialog, QWidget *owner)
{
    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QMargins frame;
    if (owner) {
        const QWidget *window = owner->window();
        const QRect outer = window->frameGeometry(), inner = window->geometry();
        const int top = inner.top() - outer.top();
        frame = QMargins(std::max(top, inner.left() - outer.left()), top, std::max(top, outer.right() - inner.right()),
                         std::max(top, outer.bottom() - inner.bottom()));
    }
    const QSize room = screen->availableGeometry().size().shrunkBy(frame);
    if (dialog.layout())
        dialog.layout()->activate();
    // Smaller than its layout would have it, the dialog's scrolling views give up the room.
    dialog.setMinimumSize(dialog.minimumSizeHint().boundedTo(room));
    dialog.setMaximumSize(room);
    dialog.resize(dialog.sizeHint().expandedTo(dialog.minimumSize()).boundedTo(room));
}

// The page-range controls of Qt's printer dialog. Built with CUPS, Qt enables the page range even
// when the caller turned it off; they stay disabled while PD_NOPAGENUMS is set.
const char *const PageRangeControls[] = {"printRange", "from", "to", "pagesRadioButton", "pagesLineEdit"};

class PrinterDialog : public QPrintDialog {
public:
    PrinterDialog(QPrinter *printer, QWidget *parent, bool noPageNumbers)
        : QPrintDialog(printer, parent), m_noPageNumbers(noPageNumbers)
    {
    }

    void setVisible(bool visible) override
    {
        QPrintDialog::setVisible(visible);
        if (!visible || !m_noPageNumbers)
            return;
        for (const char *name : PageRangeControls)
            if (auto *control = findChild<QWidget *>(QLatin1String(name))) {
                control->setEnabled(false);
                control->installEventFilter(this);
            }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The dialog enables them again when it reviews its widgets (another printer chosen).
        if (event->type() == QEvent::EnabledChange) {
            auto *control = static_cast<QWidget *>(watched);
            if (control->isEnabled())
                control->setEnabled(false);
        }
        return QPrintDialog::eventFilter(watched, event);
    }

private:
    bool m_noPageNumbers;
};

} // namespace

CommonDialog::CommonDialog(QWidget *owner) : m_owner(owner) {}

CommonDialog::~CommonDialog() = default;

QStringList CommonDialog::nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QString patterns = parts.at(i + 1).trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses; a description that already shows
        // them is used as it stands.
        if (description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
            out << description;
        else
            out << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return out;
}

void CommonDialog::ShowOpen()
{
    showFileDialog(false);
}

void CommonDialog::ShowSave()
{
    showFileDialog(true);
}

void CommonDialog::showFileDialog(bool save)
{
    QFileDialog dialog(m_owner, DialogTitle);
    dialog.setObjectName(QStringLiteral("dlgCommonDialog"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Neither dialog insists on an existing file, adds a suffix, or asks before replacing.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = nameFilters(Filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // Like the platform's dialog, the next one opens in the folder of the last file chosen.
    if (!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir())
        dialog.setDirectory(m_lastFolder);
    m_fileName.clear();
    fitToScreen(dialog, m_owner);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString chosen = dialog.selectedFiles().constFirst();
        m_lastFolder = QFileInfo(chosen).absolutePath();
        m_fileName = QDir::toNativeSeparators(chosen);
        return;
    }
    if (CancelError)
        vb::raise(vb::ErrCancel, QStringLiteral("Cancel was selected."));
}

void CommonDialog::ShowPrinter()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    PrinterDialog dialog(m_printer.get(), m_owner, Flags & cdlPDNoPageNums);
    dialog.setObjectName(QStringLiteral("dlgCommonDialog"));
    dialog.setWindowTitle(DialogTitle);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, !(Flags & cdlPDNoPageNums));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, Flags & cdlPDSelection);
    m_printer->setPrintRange((Flags & cdlPDSelection) ? QPrinter::Selection : QPrinter::AllPages);
    fitToScreen(dialog, m_owner);
    if (dialog.exec() != QDialog::Accepted && CancelError)
        vb::raise(vb::ErrCancel, QStringLiteral("Cancel was selected."));
}
