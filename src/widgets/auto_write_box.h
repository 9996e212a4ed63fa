#pragma once
// The "Auto Write" check box of the chip windows. The user's click sets the
// caption from the state ("Auto Write On" / "Auto Write Off"); setting the
// state from code leaves the caption alone unless setAutoWrite() is used.
// Windows connect their own handler (chbAutoClick) to clicked().

#include <QCheckBox>

class AutoWriteBox : public QCheckBox {
    Q_OBJECT
public:
    // Ticked, "Auto Write On", as most windows start.
    explicit AutoWriteBox(QWidget* parent = nullptr, bool on = true);

    static QString captionFor(bool on);

    bool isOn() const { return isChecked(); }
    // Off: the user's click leaves the caption as it is (a window whose
    // box keeps "Auto Write On" whatever its state).
    void setCaptionFollowsClick(bool follows) { m_captionFollows = follows; }
    // State and caption together, without emitting clicked().
    void setAutoWrite(bool on);

    // Unticks the box for a stretch of code (Read All) without touching
    // the caption or emitting anything; the old state comes back on every
    // exit path.
    class Suspend {
    public:
        explicit Suspend(AutoWriteBox& box);
        ~Suspend();
        Suspend(const Suspend&) = delete;
        Suspend& operator=(const Suspend&) = delete;
        bool wasOn() const { return m_wasOn; }

    private:
        AutoWriteBox& m_box;
        bool m_wasOn;
    };

private:
    void setCheckedSilently(bool on);

    bool m_captionFollows = true;
};
