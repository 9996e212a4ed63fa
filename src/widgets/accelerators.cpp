/*
 * Reads and strips the ampersand-marked Alt letters in captions. acceleratorOf finds a caption's
 * letter. The menu bar's letters seed the taken set, and each button, in findChildren order,
 * either claims its letter or loses its underline.
 */
#include "widgets/accelerators.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenuBar>

QChar acceleratorOf(const QString& caption)
{
    // A trailing "&" has no letter after it, so "Save&" yields a null QChar.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        // "&&" is skipped as a pair: "A&&&B" gives 'B'.
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

namespace {

// The caption without its underline; "&&" stays a shown "&".
QString withoutAccelerator(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    bool dropped = false;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            if (caption[i + 1] == u'&') {
                out += QStringLiteral("&&");
                ++i;
                continue;
            }
            // Only the first single "&" is dropped; any later one is copied unchanged.
            if (!dropped) {
                dropped = true;
                continue;
            }
        }
        out += caption[i];
    }
    return out;
}

} // namespace

QString menuBarAccelerators(const QMenuBar& bar)
{
    QString letters;
    for (const QAction* action : bar.actions())
        if (action->isVisible())
            if (const QChar c = acceleratorOf(action->text()); !c.isNull())
                letters += c;
    return letters;
}

void dropTakenAccelerators(QWidget& window, QString taken)
{
    // acceleratorOf returns upper case, so the taken letters must match that case.
    taken = taken.toUpper();
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        const QChar c = acceleratorOf(button->text());
        if (c.isNull())
            continue;
        if (taken.contains(c))
            button->setText(withoutAccelerator(button->text()));
        else
            taken += c;
    }
}
