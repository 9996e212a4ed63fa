/*
 * Builds the Slate Classico look and installs it on the application. applySlateClassico wraps
 * Fusion in SlateStyle, a proxy that draws light title-bar marks and shortens the captions of
 * sub-windows with cutCaption. It then sets the palette from slateClassicoPalette and the style
 * sheet that slateClassicoStyleSheet reads from the library's resources. Both builders stand on
 * their own, so a window that resets its palette can fetch them again. setTextColour works on one
 * widget at a time, through that widget's own style sheet, and leaves the application untouched.
 */
#include "widgets/style.h"

#include "widgets/window_commands.h"

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionTitleBar>
#include <QWidget>

#include <algorithm>

// Resources of a static library are registered by hand; the function must
// be called outside any namespace.
static void initWidgetsResources()
{
    Q_INIT_RESOURCE(widgets);
}

namespace {

// The minimise, restore and close marks of a maximised child sit in the dark
// menu bar; the base style draws them black, so they are drawn light here.
QIcon titleBarMark(QStyle::StandardPixmap which)
{
    // Each mark is painted at six sizes, in Normal and in Disabled mode, so QIcon can pick the
    // nearest size for the button and has a greyed form when the button is disabled.
    QIcon icon;
    for (const int size : {10, 12, 16, 20, 24, 32}) {
        for (const bool enabled : {true, false}) {
            QPixmap pm(size, size);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            // The pen grows with the icon but is never thinner than 1.5: size 10 gives 1.5 (not
            // 1.25), size 16 gives 2 and size 32 gives 4.
            const qreal w = std::max(1.5, size / 8.0);
            p.setPen(QPen(enabled ? QColor(0xe6, 0xeb, 0xf0) : QColor(0x86, 0x92, 0x9d), w, Qt::SolidLine,
                          Qt::SquareCap));
            // The marks stay inside the square from 20% to 80% of the side; at size 20 that is
            // from 4 to 16.
            const qreal a = size * 0.2;
            const qreal b = size * 0.8;
            switch (which) {
            case QStyle::SP_TitleBarCloseButton:
                p.drawLine(QPointF(a, a), QPointF(b, b));
                p.drawLine(QPointF(a, b), QPointF(b, a));
                break;
            case QStyle::SP_TitleBarMinButton:
                p.drawLine(QPointF(a, b), QPointF(b, b));
                break;
            // Only SP_TitleBarNormalButton gets here, as standardIcon hands over just three marks.
            // At size 20, m is 7 and the offset m - a is 3: the front frame runs from (4,7) to
            // (13,16), and the polyline draws the back frame's visible edges from (7,7) up to
            // (7,4), across to (16,4), down to (16,13) and back to (13,13).
            default: {  // restore: two overlapping frames
                const qreal m = size * 0.35;
                p.drawRect(QRectF(QPointF(a, m), QPointF(b - (m - a), b)));
                p.drawPolyline(QPolygonF{QPointF(m, m), QPointF(m, a), QPointF(b, a), QPointF(b, b - (m - a)),
                                         QPointF(b - (m - a), b - (m - a))});
                break;
            }
            }
            // The painter is ended before the pixmap goes into the icon, so the icon takes the
            // finished drawing.
            p.end();
            icon.addPixmap(pm, enabled ? QIcon::Normal : QIcon::Disabled);
        }
    }
    return icon;
}

// A proxy around the base style handed to its constructor. It changes only the three title-bar
// marks and the caption text of sub-window title bars, and everything else passes through to the
// base style.
class SlateStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (which) {
        case SP_TitleBarCloseButton:
        case SP_TitleBarMinButton:
        case SP_TitleBarNormalButton:
            return titleBarMark(which);
        default:
            return QProxyStyle::standardIcon(which, option, widget);
        }
    }

    // Qt cuts a sub-window's caption at its end, which hid the file's name
    // of a path ("/srv/images/bo…" on an icon): cut here, a path keeps it.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        // bar is set only for a title bar whose option really is a QStyleOptionTitleBar. The test
        // below also needs a painter and a QMdiSubWindow with a non-empty title, so every other
        // control is drawn unchanged.
        const auto* bar = control == CC_TitleBar ? qstyleoption_cast<const QStyleOptionTitleBar*>(option) : nullptr;
        if (bar && painter && qobject_cast<const QMdiSubWindow*>(widget) && !widget->windowTitle().isEmpty()) {
            // The cut text goes into a copy, so the caller's option keeps the full title.
            QStyleOptionTitleBar cut(*bar);
            // Fusion draws the label this much narrower than its place.
            constexpr int labelMargin = 14;
            // The room is the label rectangle from the style's own geometry, less the margin,
            // measured in the painter's font. A label 214 pixels wide leaves 200 for the caption.
            const int room = subControlRect(CC_TitleBar, bar, SC_TitleBarLabel, widget).width() - labelMargin;
            cut.text = cutCaption(widget->windowTitle(), painter->fontMetrics(), room);
            QProxyStyle::drawComplexControl(control, &cut, painter, widget);
            return;
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};

} // namespace

// Colours set without a group apply to every group (Active, Inactive and Disabled). The Disabled
// settings below then override that one group only.
QPalette slateClassicoPalette()
{
    const QColor window(0x2e, 0x38, 0x42);
    const QColor base(0x1e, 0x25, 0x2c);
    const QColor alternate(0x24, 0x2c, 0x34);
    const QColor text(0xe6, 0xeb, 0xf0);
    const QColor bright(0xf2, 0xf5, 0xf8);
    const QColor button(0x42, 0x51, 0x60);
    const QColor highlight(0x3f, 0x6e, 0x9c);
    const QColor disabledText(0x86, 0x92, 0x9d);

    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, alternate);
    p.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x46, 0x53));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8a, 0x96, 0xa2));
    p.setColor(QPalette::Text, bright);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, bright);
    p.setColor(QPalette::BrightText, QColor(0xff, 0x6b, 0x6b));
    p.setColor(QPalette::Light, QColor(0x5d, 0x6f, 0x81));
    p.setColor(QPalette::Midlight, QColor(0x4d, 0x5c, 0x6b));
    p.setColor(QPalette::Mid, QColor(0x35, 0x40, 0x4b));
    p.setColor(QPalette::Dark, QColor(0x1a, 0x20, 0x26));
    p.setColor(QPalette::Shadow, QColor(0x10, 0x14, 0x18));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    p.setColor(QPalette::Link, QColor(0x8c, 0xb8, 0xe6));
    p.setColor(QPalette::LinkVisited, QColor(0xb0, 0x9c, 0xe0));

    // Disabled items stay readable: dimmed, not vanished.
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0x2a, 0x32, 0x3a));
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x35, 0x3f, 0x49));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x4a, 0x55, 0x60));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
    return p;
}

QString slateClassicoStyleSheet()
{
    // The resources are registered before the ':/style' path is opened, because they live in the
    // static library. An unreadable resource gives an empty sheet, and the application then runs
    // with no style sheet.
    initWidgetsResources();
    QFile file(QStringLiteral(":/style/slate_classico.qss"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

void applySlateClassico(QApplication& app)
{
    // When Fusion cannot be created, the current style stays and only the palette and the style
    // sheet change. The proxy takes ownership of the Fusion object, and the application takes
    // ownership of the proxy.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(new SlateStyle(fusion));
    app.setPalette(slateClassicoPalette());
    app.setStyleSheet(slateClassicoStyleSheet());
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    // colour.name() gives the #rrggbb form, so pure red becomes "color: #ff0000;". Any other style
    // sheet the widget had is replaced, and an empty sheet hands the colour back to the
    // application's sheet.
    widget->setStyleSheet(colour.isValid() ? QStringLiteral("color: %1;").arg(colour.name()) : QString());
}
