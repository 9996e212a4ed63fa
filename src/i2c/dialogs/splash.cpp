/*
 * Builds the quick-start window: a read-only text and a check box whose clicks are passed on as
 * showSplashChanged. Both children are watched for focus-out. focusLost is emitted only when the
 * widget holding focus afterwards is none or lies outside this window.
 */
#include "i2c/dialogs/splash.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace i2c {

QString TfrmSplash::quickStartText()
{
    return QStringLiteral(
        "1: Read the Quick Start Manual, Hardware Manual, and Software User's Manuals\n"
        "The manuals are installed with the software.\n"
        "\n"
        "2. Make sure you have a voltage applied to the VPU pin or remove jumpers\n"
        "(see Hardware User's  Manual for details).\n"
        "\n"
        "3: This software automatically detects the presence of the hardware.\n"
        "\n"
        "4:  If necessary, adjust the I\u00B2C operating frequency in the Options Menu. Default\n"
        "frequency is 100 kHz.\n"
        "\n"
        "5:  Select a device, or create your own I\u00B2C device using the Expert or User Defined \n"
        "selections, from the Device Menu.");
}

TfrmSplash::TfrmSplash(bool showSplash, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Corvexa Prestan Quick Start"));
    memText = new QPlainTextEdit(quickStartText(), this);
    memText->setReadOnly(true);
    memText->setObjectName(QStringLiteral("memText"));
    memText->setMinimumSize(560, 240);
    chbShow = new QCheckBox(QStringLiteral("Open each time Corvexa Prestan starts"), this);
    chbShow->setObjectName(QStringLiteral("chbShow"));
    chbShow->setChecked(showSplash);
    // clicked carries the box's new checked state, which becomes the signal's show argument.
    connect(chbShow, &QCheckBox::clicked, this, &TfrmSplash::showSplashChanged);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memText);
    layout->addWidget(chbShow);
    // The filter sees focus-out events of these two children only.
    memText->installEventFilter(this);
    chbShow->installEventFilter(this);
}

bool TfrmSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // Focus moving between our own controls is not leaving.
        QWidget* next = QApplication::focusWidget();
        // A null focus widget means no widget of this application has focus.
        if (!next || !isAncestorOf(next))
            Q_EMIT focusLost();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace i2c
