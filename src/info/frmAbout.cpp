#include "frmAbout.h"

#include "CommandButton.h"
#include "FitText.h"
#include "InfoResources.h"
#include "LineControl.h"
#include "NoticeBox.h"
#include "ProcessLaunch.h"
#include "Twips.h"
#include "VbError.h"
#include "WrenpadVersion.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace registry;

const QString frmAbout::UnavailableText = QStringLiteral("System Information Is Unavailable At This Time");

namespace {

const char *const DescriptionText =
    "Earlier versions of wrenpad, demonstration and full editions alike, could only work with Doc "
    "files and with the older zdoc files, and zdoc files quite often gave errors while they were "
    "being loaded. This version brings the new zxo file family, which is not available in "
    "demonstration editions. The coming 6.x series will add support for zarvin's own image format "
    "and for BMP pictures. It is expected to cost about $29.99 and to take up one to two megabytes "
    "of disk space. All users of this version will get it FREE of charge, as long as they ask for "
    "it before the year 2003.";

// Where the system information tool is recorded.
const char *const ToolKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const char *const ToolValue = "PATH";
const char *const ToolFolderKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
const char *const ToolFolderValue = "MSINFO";
const char *const ToolProgram = "MSINFO32.EXE";

constexpr quint32 BufferSize = 1024;

// Closes an opened key however the reader leaves.
struct KeyCloser {
    HKEY key = 0;
    ~KeyCloser()
    {
        if (key)
            RegCloseKey(key);
    }
};

QLabel *makeLabel(QWidget *parent, const char *name, double l, double t, double w, double h)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    twips::place(label, l, t, w, h);
    return label;
}

void setBlackText(QLabel *label)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(p);
}

} // namespace

frmAbout::frmAbout(QWidget *parent) : QDialog(parent)
{
    info::initResources();
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A fixed dialog of its own, kept off the task bar: a tool window, with a title and a close
    // box only.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    // Tool windows do not keep the application running by default; this one is a window of its
    // own that outlives the frame, so it does.
    setAttribute(Qt::WA_QuitOnClose, true);
    setSizeGripEnabled(false);
    setWindowTitle(QStringLiteral("About text editor"));
    info::useDesignFont(this);
    const QRect client = twips::toPixels(2340, 1935, 5730, 3555, this);
    setGeometry(client);
    setFixedSize(client.size());

    Image1 = makeLabel(this, "Image1", 120, 120, 480, 480);
    Image1->setPixmap(info::pencilPixmap(Image1->size().boundedTo(QSize(32, 32))));

    lblTitle = makeLabel(this, "lblTitle", 960, 0, 3885, 480);
    lblTitle->setText(QStringLiteral("Application Title"));
    setBlackText(lblTitle);
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);

    lblVersion = makeLabel(this, "lblVersion", 960, 480, 3885, 225);
    lblVersion->setText(QStringLiteral("Version"));

    lblDescription = makeLabel(this, "lblDescription", 0, 720, 5685, 1650);
    lblDescription->setWordWrap(true);
    lblDescription->setText(QString::fromUtf8(DescriptionText));
    setBlackText(lblDescription);
    info::fitText(lblDescription);

    // An etched separator: a grey line with a white one just below it.
    Line1[1] = new LineControl(this);
    Line1[1]->setObjectName(QStringLiteral("Line1"));
    Line1[1]->setProperty("Index", 1);
    Line1[1]->setBorderColor(QColor(128, 128, 128));
    Line1[1]->setLine(90, 2445, 5654, 2445);
    Line1[0] = new LineControl(this);
    Line1[0]->setObjectName(QStringLiteral("Line1"));
    Line1[0]->setProperty("Index", 0);
    Line1[0]->setBorderColor(Qt::white);
    Line1[0]->setBorderWidth(2);
    Line1[0]->setLine(105, 2460, 5654, 2460);

    lblDisclaimer = makeLabel(this, "lblDisclaimer", 255, 2625, 3870, 825);
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setText(QStringLiteral("Get version 6 (version " WRENPAD_VERSION " update) FREE before 2003."));
    setBlackText(lblDisclaimer);
    info::fitText(lblDisclaimer);

    cmdOK = new CommandButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    twips::place(cmdOK, 4245, 2625, 1260, 345);
    cmdOK->setDefault(true);

    cmdSysInfo = new CommandButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    twips::place(cmdSysInfo, 4260, 3075, 1245, 345);
    // OK has the focus first, so Enter closes; a button the user moved the focus to takes Enter.
    cmdOK->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    Form_Load();
}

void frmAbout::Form_Load()
{
    setWindowTitle(QStringLiteral("About ") + notice::AppTitle);
    lblVersion->setText(QStringLiteral("Version %1.%2.%3")
                            .arg(WRENPAD_VERSION_MAJOR)
                            .arg(WRENPAD_VERSION_MINOR)
                            .arg(WRENPAD_VERSION_PATCH));
    lblTitle->setText(notice::AppTitle);
}

void frmAbout::cmdOK_Click()
{
    close();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

// OK is the cancel button too: Escape clicks it.
void frmAbout::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        cmdOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmAbout::StartSysInfo()
{
    try {
        QString path;
        // The recorded program is started as it is, without looking for its file first.
        if (GetKeyValue(HKEY_LOCAL_MACHINE, QLatin1String(ToolKey), QLatin1String(ToolValue), path)) {
            if (!process::launch(path))
                vb::raise(vb::ErrFileNotFound, QStringLiteral("File not found"));
            return;
        }
        if (GetKeyValue(HKEY_LOCAL_MACHINE, QLatin1String(ToolFolderKey), QLatin1String(ToolFolderValue),
                        path)) {
            const QString program = path + QDir::separator() + QLatin1String(ToolProgram);
            if (process::isOrdinaryFile(program)) {
                if (!process::launch(program))
                    vb::raise(vb::ErrFileNotFound, QStringLiteral("File not found"));
                return;
            }
        }
    } catch (const vb::Error &) {
        // Any failure on the way ends at the notice below.
    }
    notice::show(UnavailableText, this);
}

bool frmAbout::GetKeyValue(HKEY KeyRoot, const QString &KeyName, const QString &SubKeyRef, QString &KeyVal)
{
    KeyCloser hKey;
    // Read-only: the reader never writes, and asking for write rights would fail for users
    // without administrator rights.
    if (RegOpenKeyExA(KeyRoot, KeyName.toLocal8Bit(), 0, KEY_READ, &hKey.key) != ERROR_SUCCESS) {
        hKey.key = 0;
        KeyVal.clear();
        return false;
    }

    QByteArray buffer(int(BufferSize), '\0');
    quint32 size = BufferSize;
    quint32 type = REG_NONE;
    if (RegQueryValueExA(hKey.key, SubKeyRef.toLocal8Bit(), nullptr, &type, buffer.data(), &size)
        != ERROR_SUCCESS) {
        KeyVal.clear();
        return false;
    }

    // Terminator rule, on the bytes as stored: a NUL in the last place of the data is dropped.
    // An empty value has no last place: that is an error the caller sees.
    if (size == 0)
        vb::raise(5, QStringLiteral("Invalid procedure call or argument"));
    const QByteArray kept = buffer.left(int(buffer.at(int(size) - 1) == '\0' ? size - 1 : size));

    switch (type) {
    case REG_SZ:
        KeyVal = QString::fromLocal8Bit(kept);
        break;
    case REG_DWORD: {
        // The bytes from last to first, each as upper-case hex without leading zeros, after
        // whatever KeyVal held; then read as a hexadecimal number where that is possible.
        QString digits;
        for (int i = kept.size() - 1; i >= 0; --i)
            digits += QString::number(quint8(kept.at(i)), 16).toUpper();
        const QString hex = KeyVal + digits;
        bool ok = false;
        const qulonglong n = hex.toULongLong(&ok, 16);
        KeyVal = ok && hex.size() <= 16 ? QString::number(n) : QStringLiteral("&h") + hex;
        break;
    }
    default:
        break; // KeyVal keeps what it came in with
    }
    return true;
}
