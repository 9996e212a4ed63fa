#include "app/held_keys.h"

#include <QGuiApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#ifdef PRESTAN_XTEST
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {

// The key code the server gives `keysym` in its keyboard map; 0: none.
xcb_keycode_t keycodeOf(xcb_connection_t* c, xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
    if (!map)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    xcb_keycode_t found = 0;
    for (int i = 0; i < count * map->keysyms_per_keycode && !found; ++i)
        if (syms[i] == keysym)
            found = xcb_keycode_t(setup->min_keycode + i / map->keysyms_per_keycode);
    std::free(map);
    return found;
}

} // namespace

bool holdKeyOnTheXServer(Qt::Key key, int ms)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* c = x11->connection();
    const xcb_keysym_t keysym = key == Qt::Key_Return ? 0xff0d : key == Qt::Key_Enter ? 0xff8d : 0;
    const xcb_keycode_t code = keysym ? keycodeOf(c, keysym) : 0;
    if (!code)
        return false;
    xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
    {
        // The program idles as a user's does, taking each event as it comes
        // (QTest::qWait takes them in slices, and Qt then finds each repeat's
        // press queued behind its release and marks the pair).
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
    QTest::qWait(200);
    return true;
}
#else
bool holdKeyOnTheXServer(Qt::Key, int) { return false; }
#endif
