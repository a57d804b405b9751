#pragma once
// The common dialog: one object shared by the file and print commands, keeping every value
// set on it between commands.
#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

class CommonDialog {
public:
    // Printer dialog flags, as the classic print dialog knows them.
    enum PrinterFlag { cdlPDAllPages = 0, cdlPDSelection = 1, cdlPDNoPageNums = 8, cdlPDReturnDC = 256 };

    explicit CommonDialog(QWidget *owner = nullptr);
    ~CommonDialog();

    QString DialogTitle;
    bool CancelError = false;
    // "description|pattern[|description|pattern...]"
    QString Filter;
    int Flags = 0;

    // The full path chosen by the last ShowOpen or ShowSave, or the empty text after a cancel.
    const QString &FileName() const { return m_fileName; }
    // The folder the next file dialog opens in: that of the last file chosen; empty before that
    // (the working folder).
    const QString &lastFolder() const { return m_lastFolder; }

    // Each fails with error 32755 on cancel when CancelError is true.
    void ShowOpen();
    void ShowSave();
    void ShowPrinter();
    // The printer the printer dialog set up (the form a device context takes here).
    QPrinter *hDC() const { return m_printer.get(); }

    // The Qt name filters for a "description|pattern" filter.
    static QStringList nameFilters(const QString &filter);

private:
    void showFileDialog(bool save);
    QWidget *m_owner;
    QString m_fileName;
    QString m_lastFolder;
    std::unique_ptr<QPrinter> m_printer;
};
