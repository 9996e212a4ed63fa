#pragma once
// Finds what a user could not read or reach in a shown window: a visible
// label, button, check box, group title, header section, combo box, line
// edit or spin box whose text does not fit the room it has (measured with
// the text's own font), a visible control outside the part of the window
// the user sees (the window, cut to the visible MDI work area when it is an
// MDI child, and to the visible part of any scroll area it sits in: a
// control reachable only by scrolling counts as hidden), and visible
// sibling controls that overlap. Every page of a tab widget is looked at.
// The cells of item views (grids, lists) and the text of text panes are left
// to the view: they scroll by design.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QFocusFrame>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBox>
#include <QTextDocument>
#include <QToolButton>

#include <functional>

namespace layoutcheck {

inline QString describe(const QWidget* w)
{
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (auto* l = qobject_cast<const QLabel*>(w))
        name += QStringLiteral(" \"%1\"").arg(l->text().left(40));
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        name += QStringLiteral(" \"%1\"").arg(b->text());
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        name += QStringLiteral(" \"%1\"").arg(g->title());
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        name += QStringLiteral(" \"%1\"").arg(c->currentText());
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
        name += QStringLiteral(" \"%1\"").arg(e->displayText());
    return name;
}

// Button text as drawn: "&&" is one "&", a single "&" marks the shortcut.
inline QString shownText(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

inline QSize textSize(const QFontMetrics& fm, const QString& text)
{
    return fm.size(Qt::TextExpandTabs, text);
}

// A label's room for its text: its contents less its margin.
inline QRect labelRoom(const QLabel* l)
{
    const int m = l->margin();
    return l->contentsRect().adjusted(m, m, -m, -m);
}

inline bool showsRichText(const QLabel* l)
{
    return l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
}

// The size a label's rich text takes laid out `width` wide (below 0: each
// paragraph on one line).
inline QSize richTextSize(const QLabel* l, int width = -1)
{
    QTextDocument doc;
    doc.setDefaultFont(l->font());
    doc.setDocumentMargin(0);
    doc.setHtml(l->text());
    if (width >= 0)
        doc.setTextWidth(width);
    return {int(std::ceil(doc.idealWidth())), int(std::ceil(doc.size().height()))};
}

// The width a text needs and the room it has.
struct TextFit {
    int need = 0;
    int room = 0;
};

// A line edit's text as QLineEdit lays it out: it draws in its contents
// less the frame, its text margins and the two pixels it keeps on either
// side, and it needs the text's width and one pixel for the cursor. A text
// that needs more is scrolled to its end, its first letters cut off.
inline TextFit lineEditFit(const QLineEdit* e)
{
    QStyle* style = e->style();
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    if (e->isReadOnly())
        opt.state |= QStyle::State_ReadOnly;
    const QRect contents = style->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins margins = e->textMargins();
    return {QFontMetrics(e->font()).horizontalAdvance(e->displayText()) + 1,
            contents.width() - margins.left() - margins.right() - 4};
}

// The problem with one widget's own text, or an empty string.
inline QString textProblem(QWidget* w)
{
    QStyle* style = w->style();
    const QFontMetrics fm(w->font());
    auto tooSmall = [&](const QSize& need, const QRect& room) {
        if (need.width() <= room.width() && need.height() <= room.height())
            return QString();
        return QStringLiteral("%1: text needs %2x%3, has %4x%5")
            .arg(describe(w))
            .arg(need.width())
            .arg(need.height())
            .arg(room.width())
            .arg(room.height());
    };

    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().isEmpty() || !l->pixmap().isNull())
            return {};
        QRect room = labelRoom(l);
        if (l->wordWrap()) {
            // Wrapped text needs the height its width gives it.
            return l->heightForWidth(l->width()) > l->height() + 1
                       ? QStringLiteral("%1: wrapped text needs height %2, has %3")
                             .arg(describe(w))
                             .arg(l->heightForWidth(l->width()))
                             .arg(l->height())
                       : QString();
        }
        QSize need;
        if (showsRichText(l)) {
            need = QSize(richTextSize(l).width(), 0);
            room.setHeight(QWIDGETSIZE_MAX);
        } else {
            need = textSize(fm, l->text());
        }
        return tooSmall(need, room);
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        if (b->text().isEmpty())
            return {};
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        if (b->isFlat())
            opt.features |= QStyleOptionButton::Flat;
        QRect room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        QSize need = textSize(fm, shownText(b->text()));
        if (!b->icon().isNull())
            need.rwidth() += b->iconSize().width() + 4;
        return tooSmall(need, room);
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        auto* b = static_cast<QAbstractButton*>(w);
        if (b->text().isEmpty())
            return {};
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const bool check = qobject_cast<QCheckBox*>(w) != nullptr;
        const QRect room =
            style->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, b);
        return tooSmall(textSize(fm, shownText(b->text())), room);
    }
    if (auto* b = qobject_cast<QToolButton*>(w)) {
        if (b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return {};
        const QSize hint = b->sizeHint();
        return b->width() >= hint.width() && b->height() >= hint.height()
                   ? QString()
                   : QStringLiteral("%1: needs %2x%3, has %4x%5")
                         .arg(describe(w))
                         .arg(hint.width())
                         .arg(hint.height())
                         .arg(b->width())
                         .arg(b->height());
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        if (g->title().isEmpty())
            return {};
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (g->isFlat())
            opt.features |= QStyleOptionFrame::Flat;
        const QRect label = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        const int need = fm.horizontalAdvance(shownText(g->title()));
        if (label.left() < 0 || label.right() >= g->width() || label.width() < need)
            return QStringLiteral("%1: title needs %2, has %3 of %4")
                .arg(describe(w))
                .arg(need)
                .arg(label.width())
                .arg(g->width());
        return {};
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        // An editable combo box shows its text in its line edit.
        if (c->isEditable() || c->currentText().isEmpty())
            return {};
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.currentText = c->currentText();
        opt.frame = c->hasFrame();
        const QRect room = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        const int need = fm.horizontalAdvance(c->currentText()) +
                         (c->itemIcon(c->currentIndex()).isNull() ? 0 : c->iconSize().width() + 4);
        return need > room.width() ? QStringLiteral("%1: text needs %2, has %3").arg(describe(w)).arg(need).arg(room.width())
                                   : QString();
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->displayText().isEmpty() || e->echoMode() != QLineEdit::Normal)
            return {};
        const TextFit fit = lineEditFit(e);
        return fit.need > fit.room
                   ? QStringLiteral("%1: text needs %2, has %3").arg(describe(w)).arg(fit.need).arg(fit.room)
                   : QString();
    }
    if (auto* h = qobject_cast<QHeaderView*>(w)) {
        QStringList out;
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i) || !h->model())
                continue;
            const QString text = h->model()->headerData(i, h->orientation(), Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            // The label's room as the style draws it (padding, margins).
            QStyleOptionHeader opt;
            opt.initFrom(h);
            opt.section = i;
            opt.orientation = h->orientation();
            opt.text = text;
            opt.textAlignment = Qt::AlignCenter;
            opt.rect = h->orientation() == Qt::Horizontal ? QRect(0, 0, h->sectionSize(i), h->height())
                                                          : QRect(0, 0, h->width(), h->sectionSize(i));
            const QRect room = style->subElementRect(QStyle::SE_HeaderLabel, &opt, h);
            const QSize need = textSize(fm, text);
            if (need.width() > room.width())
                out << QStringLiteral("%1 section \"%2\": text needs %3, has %4")
                           .arg(describe(w), text)
                           .arg(need.width())
                           .arg(room.width());
        }
        return out.join(u'\n');
    }
    return {};
}

// Widgets that are drawn over others by design.
inline bool isOverlay(const QWidget* w)
{
    return qobject_cast<const QSizeGrip*>(w) || qobject_cast<const QRubberBand*>(w) ||
           qobject_cast<const QFocusFrame*>(w) || w->isWindow();
}

// The part of the window a user sees without scrolling, in the window's
// coordinates: all of it, or for an MDI child the part inside the area's
// visible viewport.
inline QRect visibleRect(QWidget* window)
{
    QRect r = window->rect();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        if (QMdiArea* area = sub->mdiArea()) {
            QWidget* viewport = area->viewport();
            r &= QRect(window->mapFrom(viewport, QPoint(0, 0)), viewport->size());
        }
    return r;
}

inline void walk(QWidget* window, QWidget* parent, const QRect& seen, QStringList& problems)
{
    QList<QWidget*> shown;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isVisible() || isOverlay(w))
            continue;
        shown << w;
    }
    for (QWidget* w : shown) {
        const QString p = textProblem(w);
        if (!p.isEmpty())
            problems << p;
        // Inside what the user sees of the window: the visible work area
        // and every scroll area on the way hold every control.
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!seen.contains(inWindow))
            problems << QStringLiteral("%1: at %2,%3 %4x%5 lies outside the visible part %6,%7 %8x%9 of the window")
                            .arg(describe(w))
                            .arg(inWindow.x())
                            .arg(inWindow.y())
                            .arg(inWindow.width())
                            .arg(inWindow.height())
                            .arg(seen.x())
                            .arg(seen.y())
                            .arg(seen.width())
                            .arg(seen.height());
    }
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
                problems << QStringLiteral("%1 overlaps %2").arg(describe(shown[i]), describe(shown[j]));
    for (QWidget* w : shown) {
        // Controls in a scroll area must show in its visible part: one a
        // user reaches only by scrolling is hidden.
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            if (QWidget* contents = scroll->widget(); contents && contents->isVisible()) {
                QWidget* viewport = scroll->viewport();
                const QRect inView(viewport->mapTo(window, QPoint(0, 0)), viewport->size());
                walk(window, contents, seen & inView, problems);
            }
            continue;
        }
        // Item views and text panes show part of their contents by design;
        // their own headers are still looked at.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            for (QHeaderView* h : area->findChildren<QHeaderView*>(Qt::FindDirectChildrenOnly))
                if (h->isVisible()) {
                    const QString p = textProblem(h);
                    if (!p.isEmpty())
                        problems << p;
                }
            continue;
        }
        walk(window, w, seen, problems);
    }
}

// Runs `look` on the window as it shows, then once more for each other page
// of each of its shown tab widgets with that page in front (on the page),
// and for each other page of each shown tool box (on the tool box, whose
// page sits in a scroll area); the pages shown before come back.
inline void onEveryPage(QWidget* window, const std::function<void(QWidget* shown)>& look)
{
    look(window);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible())
            continue;
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == current)
                continue;
            tabs->setCurrentIndex(i);
            look(tabs->widget(i));
        }
        tabs->setCurrentIndex(current);
    }
    for (QToolBox* box : window->findChildren<QToolBox*>()) {
        if (!box->isVisible())
            continue;
        const int current = box->currentIndex();
        for (int i = 0; i < box->count(); ++i) {
            if (i == current || !box->isItemEnabled(i))
                continue;
            box->setCurrentIndex(i);
            // The page's scroll area lays it out when it shows.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            look(box);
        }
        box->setCurrentIndex(current);
    }
}

// Every problem of the shown window, each page of its tab widgets in turn.
inline QStringList problems(QWidget* window)
{
    QStringList out;
    const QRect seen = visibleRect(window);
    onEveryPage(window, [&](QWidget* shown) {
        // A page that is itself a scroll area scrolls its contents by
        // design, as the walk treats scroll areas everywhere else.
        if (shown == window || !qobject_cast<QAbstractScrollArea*>(shown))
            walk(window, shown, seen, out);
    });
    out.removeDuplicates();
    return out;
}

// Whether a shown widget is a part of a compound control (a spin box's or
// combo box's edit, a view's cell editor, a tab bar's scroll buttons, a
// menu bar's extension), which is the compound's own.
inline bool isPartOfCompound(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QTabBar*>(p) ||
            qobject_cast<const QMenuBar*>(p))
            return true;
    return false;
}

// A control a user needs whole: a button of any kind (push, tool, step,
// check, radio), a line edit, a spin box or a combo box, not a part of a
// compound control.
inline bool isWholeControl(const QWidget* w, const QWidget* window)
{
    if (!qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QLineEdit*>(w) &&
        !qobject_cast<const QAbstractSpinBox*>(w) && !qobject_cast<const QComboBox*>(w))
        return false;
    return !isPartOfCompound(w, window);
}

inline void findSqueezed(QWidget* window, QStringList& out)
{
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || !isWholeControl(w, window))
            continue;
        const QSize need = w->minimumSizeHint();
        if (w->width() < need.width() || w->height() < need.height())
            out << QStringLiteral("%1: %2x%3, needs %4x%5")
                       .arg(describe(w))
                       .arg(w->width())
                       .arg(w->height())
                       .arg(need.width())
                       .arg(need.height());
    }
}

// Every shown control of the window (on each page of its tab widgets) that
// is smaller than its minimum size hint: squeezed until it cannot be used.
inline QStringList squeezedControls(QWidget* window)
{
    QStringList out;
    onEveryPage(window, [&](QWidget* shown) { findSqueezed(shown, out); });
    out.removeDuplicates();
    return out;
}

// The texts a shown window cuts where that can be judged whatever the
// window's size: a read-only line edit, or a label of one line (no word
// wrap, no line break), whose text is wider than the room it is given.
// (An edit the user types in scrolls its text by design; a label of
// several lines is judged by its height.) Every page of its tab widgets
// and tool boxes is looked at.
inline QStringList clippedTexts(QWidget* window)
{
    QStringList out;
    onEveryPage(window, [&](QWidget* shown) {
        for (QWidget* w : shown->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->isWindow() || isPartOfCompound(w, window))
                continue;
            TextFit fit;
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                if (!e->isReadOnly() || e->displayText().isEmpty() || e->echoMode() != QLineEdit::Normal)
                    continue;
                fit = lineEditFit(e);
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                if (l->text().isEmpty() || !l->pixmap().isNull() || l->wordWrap())
                    continue;
                const QFontMetrics fm(l->font());
                if (showsRichText(l)) {
                    const QSize text = richTextSize(l);
                    if (text.height() >= 2 * fm.height())
                        continue;
                    fit.need = text.width();
                } else {
                    if (l->text().contains(u'\n'))
                        continue;
                    fit.need = textSize(fm, l->text()).width();
                }
                fit.room = labelRoom(l).width();
            } else {
                continue;
            }
            if (fit.need > fit.room)
                out << QStringLiteral("%1: text %2 wide in %3").arg(describe(w)).arg(fit.need).arg(fit.room);
        }
    });
    out.removeDuplicates();
    return out;
}

// The pages a shown window holds in scroll areas of its own (a tool box's
// pages, a tab's page of slider columns) that are cut at the side: a page
// scrolled sideways hides the right of its controls. Grids, which scroll by
// design, and the area the windows sit in are not such pages. Every page of
// its tab widgets and tool boxes is looked at.
inline QStringList pagesCutAtTheSide(QWidget* window)
{
    QStringList out;
    onEveryPage(window, [&](QWidget* shown) {
        for (QScrollArea* s : shown->findChildren<QScrollArea*>()) {
            if (!s->isVisible() || !s->widget())
                continue;
            const int need = s->widget()->minimumSizeHint().width();
            const int room = s->viewport()->width();
            if (s->horizontalScrollBar()->isVisible() || need > room)
                out << QStringLiteral("%1: its page needs %2, has %3").arg(describe(s->widget())).arg(need).arg(room);
        }
    });
    out.removeDuplicates();
    return out;
}

// Where a widget's text or face is drawn, in `window`'s coordinates: a
// label's text as its alignment places it in its room (a tall label shows
// its text in the middle, not at its top), a check box's or radio button's
// box and text, any other widget's own rectangle.
inline QRect drawnRect(QWidget* w, QWidget* window)
{
    QRect r = w->rect();
    if (auto* l = qobject_cast<QLabel*>(w)) {
        const QRect room = labelRoom(l);
        QSize text;
        if (showsRichText(l)) {
            text = richTextSize(l, l->wordWrap() ? room.width() : -1);
        } else {
            const int flags = Qt::TextExpandTabs | (l->wordWrap() ? Qt::TextWordWrap : 0);
            text = l->fontMetrics().boundingRect(room, flags, l->text()).size();
        }
        r = QStyle::alignedRect(l->layoutDirection(), l->alignment(), text.boundedTo(room.size()), room);
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        auto* b = static_cast<QAbstractButton*>(w);
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        r = w->style()->subElementRect(qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxClickRect
                                                                    : QStyle::SE_RadioButtonClickRect,
                                       &opt, b);
    }
    return r.translated(w->mapTo(window, QPoint(0, 0)));
}

// How two drawn rectangles lie to each other: beside (their heights overlap)
// or one above the other (their widths overlap), and the gap between them.
struct Placing {
    enum Kind { Apart, Beside, Stacked } kind = Apart;
    int gap = 0;
};

inline Placing placingOf(const QRect& a, const QRect& b)
{
    const int acrossX = std::min(a.right(), b.right()) - std::max(a.left(), b.left()) + 1;
    const int acrossY = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
    if (acrossY > 0 && acrossX <= 0)
        return {Placing::Beside, std::max(a.left(), b.left()) - std::min(a.right(), b.right()) - 1};
    if (acrossX > 0 && acrossY <= 0)
        return {Placing::Stacked, std::max(a.top(), b.top()) - std::min(a.bottom(), b.bottom()) - 1};
    return {};
}

// A label and the control it belongs to: the buddy it names, or the
// control it sits right beside or right above (within `reach` pixels) as
// the window lays them out. Check boxes and radio buttons with a text of
// their own need no label; one without a text gets its text from a label.
struct LabelPair {
    QPointer<QLabel> label;
    QPointer<QWidget> control;
    Placing placing;
    QString describe() const
    {
        return QStringLiteral("%1 and %2").arg(layoutcheck::describe(label), layoutcheck::describe(control));
    }
};

inline bool isLabelledControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

inline QList<LabelPair> labelPairs(QWidget* window, int reach = 12)
{
    QList<QLabel*> labels;
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || !isLabelledControl(w) || qobject_cast<QScrollBar*>(w))
            continue;
        // The parts of a compound control (a view's cells and editors, a tab
        // bar's buttons) are the compound's own.
        bool part = false;
        for (QWidget* p = w->parentWidget(); p && p != window && !part; p = p->parentWidget())
            part = qobject_cast<QAbstractItemView*>(p) || qobject_cast<QAbstractSpinBox*>(p) ||
                   qobject_cast<QComboBox*>(p) || qobject_cast<QTabBar*>(p) || qobject_cast<QMenuBar*>(p);
        if (!part)
            controls << w;
    }
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty() && l->pixmap().isNull())
            labels << l;
    QList<LabelPair> pairs;
    for (QLabel* l : std::as_const(labels)) {
        const QRect text = drawnRect(l, window);
        if (QWidget* buddy = l->buddy(); buddy && buddy->isVisible()) {
            pairs.push_back({l, buddy, placingOf(text, drawnRect(buddy, window))});
            continue;
        }
        for (QWidget* c : std::as_const(controls)) {
            const Placing p = placingOf(text, drawnRect(c, window));
            if (p.kind != Placing::Apart && p.gap <= reach)
                pairs.push_back({l, c, p});
        }
    }
    return pairs;
}

// The pairs that came apart since `before` was taken of the same window: a
// label no longer beside (or above) its control, or further from it by more
// than `slack` pixels.
inline QStringList pairsApart(QWidget* window, const QList<LabelPair>& before, int slack = 2)
{
    QStringList out;
    for (const LabelPair& was : before) {
        if (!was.label || !was.control || !was.label->isVisible() || !was.control->isVisible())
            continue;
        const Placing now = placingOf(drawnRect(was.label, window), drawnRect(was.control, window));
        const auto kind = [](const Placing& p) {
            return p.kind == Placing::Beside    ? QStringLiteral("beside")
                   : p.kind == Placing::Stacked ? QStringLiteral("above")
                                                : QStringLiteral("apart");
        };
        if (now.kind != was.placing.kind || now.gap > was.placing.gap + slack)
            out << QStringLiteral("%1: %2 %3 px, now %4 %5 px")
                       .arg(was.describe(), kind(was.placing))
                       .arg(was.placing.gap)
                       .arg(kind(now))
                       .arg(now.gap);
    }
    return out;
}

// The label pairs of the window and of every page of its tab widgets.
inline QList<LabelPair> labelPairsOnEveryPage(QWidget* window, int reach = 12)
{
    QList<LabelPair> out;
    onEveryPage(window, [&](QWidget* shown) { out += labelPairs(shown, reach); });
    return out;
}

// The pairs of `before` (taken on every page) that came apart, on any page.
inline QStringList pairsApartOnEveryPage(QWidget* window, const QList<LabelPair>& before, int slack = 2)
{
    QStringList out;
    onEveryPage(window, [&](QWidget*) { out += pairsApart(window, before, slack); });
    out.removeDuplicates();
    return out;
}

// A control of one line: an edit, a spin box, a combo box, a button.
inline bool isOneLineControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w);
}

// The first shown control of one line in a layout item, in the layout's order.
inline QWidget* firstOneLineControl(QLayoutItem* item)
{
    if (!item)
        return nullptr;
    if (QWidget* w = item->widget())
        return w->isVisible() && isOneLineControl(w) ? w : nullptr;
    if (QLayout* layout = item->layout())
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* w = firstOneLineControl(layout->itemAt(i)))
                return w;
    return nullptr;
}

// A label of a control of one line, beside it, sits on that line: the
// shorter of the two, the label's text or the control, lies within the
// other's height. The pairs are the labels with their buddies and each form
// row's label with its field (a field that is a row of its own, such as an
// edit with arrows, by its first control): a label at the top of a tall row
// whose control keeps to the row's middle is off its control, whether or
// not the two still overlap. (Labels that only happen to stand beside a
// button, such as a value between its arrows, are not paired.)
inline QStringList labelsOffTheirControls(QWidget* window)
{
    QStringList out;
    onEveryPage(window, [&](QWidget* shown) {
        QList<LabelPair> pairs;
        for (QLabel* l : shown->findChildren<QLabel*>()) {
            QWidget* buddy = l->buddy();
            if (l->isVisible() && !l->text().isEmpty() && buddy && buddy->isVisible() && isOneLineControl(buddy)) {
                const Placing placing = placingOf(drawnRect(l, shown), drawnRect(buddy, shown));
                if (placing.kind != Placing::Stacked)
                    pairs.push_back({l, buddy, placing});
            }
        }
        for (QFormLayout* form : shown->findChildren<QFormLayout*>()) {
            for (int row = 0; row < form->rowCount(); ++row) {
                QLayoutItem* labelItem = form->itemAt(row, QFormLayout::LabelRole);
                auto* label = labelItem ? qobject_cast<QLabel*>(labelItem->widget()) : nullptr;
                QWidget* control = firstOneLineControl(form->itemAt(row, QFormLayout::FieldRole));
                if (!label || !label->isVisible() || label->text().isEmpty() || !control)
                    continue;
                const Placing placing = placingOf(drawnRect(label, shown), drawnRect(control, shown));
                // A form that wraps its rows puts a long row's label above.
                if (form->rowWrapPolicy() != QFormLayout::DontWrapRows && placing.kind == Placing::Stacked)
                    continue;
                pairs.push_back({label, control, placing});
            }
        }
        for (const LabelPair& p : std::as_const(pairs)) {
            if (p.label->wordWrap() || p.label->text().contains(u'\n'))
                continue;
            const QRect text = drawnRect(p.label, shown);
            const QRect control = drawnRect(p.control, shown);
            const bool textShorter = text.height() <= control.height();
            const QRect& inner = textShorter ? text : control;
            const QRect& outer = textShorter ? control : text;
            if (inner.top() < outer.top() - 1 || inner.bottom() > outer.bottom() + 1)
                out << QStringLiteral("%1: text at y %2 to %3, control at y %4 to %5")
                           .arg(p.describe())
                           .arg(text.top())
                           .arg(text.bottom())
                           .arg(control.top())
                           .arg(control.bottom());
        }
    });
    out.removeDuplicates();
    return out;
}

// What the main window shows around a child it opened: the child opened as
// its launcher row says (maximised ones fill the visible work area), the
// caption is the program's own with a maximised child in brackets, and one
// menu bar, the main window's, shows exactly one File menu.
inline QStringList shellProblems(QMainWindow& main, const QString& mainCaption, QWidget* window, bool maximized)
{
    QStringList out;
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!sub || !sub->mdiArea())
        return {QStringLiteral("not an MDI child")};
    if (sub->isMaximized() != maximized)
        out << QStringLiteral("opens %1, its launcher row says %2")
                   .arg(sub->isMaximized() ? QStringLiteral("maximised") : QStringLiteral("normal"),
                        maximized ? QStringLiteral("maximised") : QStringLiteral("normal"));
    if (maximized && sub->geometry() != sub->mdiArea()->viewport()->rect())
        out << QStringLiteral("maximised but does not fill the work area");
    const QString caption =
        sub->isMaximized() ? QStringLiteral("%1 - [%2]").arg(mainCaption, window->windowTitle()) : mainCaption;
    if (main.windowTitle() != caption)
        out << QStringLiteral("main caption \"%1\", expected \"%2\"").arg(main.windowTitle(), caption);
    int files = 0;
    for (QMenuBar* bar : main.findChildren<QMenuBar*>()) {
        if (!bar->isVisible())
            continue;
        if (bar != main.menuBar())
            out << QStringLiteral("a second menu bar shows: %1").arg(describe(bar));
        for (QAction* a : bar->actions())
            if (a->isVisible() && a->menu() && shownText(a->text()) == QLatin1String("File"))
                ++files;
    }
    if (files != 1)
        out << QStringLiteral("%1 File menus show").arg(files);
    return out;
}

} // namespace layoutcheck
