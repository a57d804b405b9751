#include "DemoWindow.h"

#include "CommandButton.h"
#include "FitText.h"
#include "NoMaximize.h"
#include "Twips.h"

#include <QLabel>

namespace info {

void setUpDemoWindow(QWidget *window, const char *name, const QString &caption, double widthTwips,
                     double heightTwips)
{
    window->setObjectName(QLatin1String(name));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    useDesignFont(window);
    window->resize(twips::toPixelsX(widthTwips, window), twips::toPixelsY(heightTwips, window));
}

void setUpScannerWindow(QWidget *window, const char *name, const QString &caption, double widthTwips,
                        double heightTwips)
{
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    refuseMaximize(window);
    setUpDemoWindow(window, name, caption, widthTwips, heightTwips);
}

QLabel *designLabel(QWidget *parent, const char *name, const QString &text, double left, double top, double width, double height)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    twips::place(label, left, top, width, height);
    fitText(label);
    return label;
}

QPushButton *designButton(QWidget *parent, const char *name, const QString &caption, double left, double top,
                          double width, double height)
{
    QPushButton *b = new CommandButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    twips::place(b, left, top, width, height);
    return b;
}

} // namespace info
