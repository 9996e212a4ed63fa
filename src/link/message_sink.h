#pragma once
#include <QString>

namespace usblink {

// Where the link's message boxes go: a real box in the program, a recorder
// in tests. The link raises busy() while a box is open so that adapter
// events arriving meanwhile are deferred rather than run inside it.
class MessageSink {
public:
    virtual void showMessage(const QString& text) = 0;

protected:
    ~MessageSink() = default;
};

} // namespace usblink
