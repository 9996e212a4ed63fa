#pragma once
// Real message boxes in a window test: where the program shows a box through
// FakeServices (which records it), the box QtServices would show opens there,
// modal and over the window it belongs to, and the test's input answers it as
// the window system delivers input: to the box's top-level window. A box the
// input does not close is closed by force, so that the test ends and fails on
// `answered`.

#include "fake_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

class RealBoxes {
public:
    // What the user does to a box.
    using Input = std::function<void(QMessageBox& box)>;

    RealBoxes(FakeServices& services, QWidget* parent, Input input)
        : m_services(services), m_questions(services.questions.size())
    {
        services.whileModal = [this, parent, input] {
            if (m_services.questions.size() != m_questions) {
                m_questions = m_services.questions.size();  // a question: answered by the script
                return;
            }
            ++shown;
            QTimer::singleShot(0, [this, input] { answer(input); });
            QtServices real(parent);
            // A box that belongs to a window of its own opens over it.
            if (QWidget* owner = const_cast<QWidget*>(m_services.messageOwners.last()))
                real.messageFor(*owner, m_services.messages.last());
            else
                real.box(m_services.messageKinds.last(), m_services.messages.last(),
                         m_services.messageTitles.last());
        };
    }
    ~RealBoxes() { m_services.whileModal = nullptr; }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

    int shown = 0;
    int answered = 0;  // closed by the input

    // The inputs, all to the box's window.
    static void click(QMessageBox& box, QMessageBox::StandardButton which)
    {
        QAbstractButton* button = box.button(which);
        QTest::mouseClick(box.windowHandle(), Qt::LeftButton, {}, button->mapTo(&box, button->rect().center()));
    }
    static void key(QMessageBox& box, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(box.windowHandle(), key, modifiers);
    }

    // True once the box is gone; a button's shortcut clicks it a moment later.
    static bool closes(const QPointer<QMessageBox>& box)
    {
        return QTest::qWaitFor([&] { return !box || !box->isVisible(); }, 1000);
    }

private:
    void answer(const Input& input, int tries = 100)
    {
        QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !QTest::qWaitForWindowExposed(box)) {
            if (tries > 0)
                QTimer::singleShot(10, [this, input, tries] { answer(input, tries - 1); });
            return;
        }
        input(*box);
        if (closes(box))
            ++answered;
        else
            box->reject();
    }

    FakeServices& m_services;
    qsizetype m_questions;
};
