/*
 * Keeps the check box's caption in step with its state: code sets the state with signals blocked,
 * and only a user click rewrites the caption, through the handler connected in the constructor.
 */
#include "widgets/auto_write_box.h"

#include <QSignalBlocker>

AutoWriteBox::AutoWriteBox(QWidget* parent, bool on) : QCheckBox(parent)
{
    setAutoWrite(on);
    // Connected before any window handler, so the caption is already right
    // when chbAutoClick runs.
    connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_captionFollows)
            setText(captionFor(checked));
    });
}

QString AutoWriteBox::captionFor(bool on)
{
    return on ? QStringLiteral("Auto Write On") : QStringLiteral("Auto Write Off");
}

void AutoWriteBox::setAutoWrite(bool on)
{
    setCheckedSilently(on);
    setText(captionFor(on));
}

void AutoWriteBox::setCheckedSilently(bool on)
{
    // Blocking signals keeps toggled() and stateChanged() from reaching other handlers while code
    // sets the state.
    const QSignalBlocker block(this);
    setChecked(on);
}

AutoWriteBox::Suspend::Suspend(AutoWriteBox& box) : m_box(box), m_wasOn(box.isChecked())
{
    m_box.setCheckedSilently(false);
}

AutoWriteBox::Suspend::~Suspend()
{
    m_box.setCheckedSilently(m_wasOn);
}
