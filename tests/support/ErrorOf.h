#pragma once
// The error a call raised, for tests of members that refuse with an error number.
// Header only: the support library does not link the platform layer that defines vb::Error.
#include "VbError.h"

#include <QString>
#include <functional>

namespace testsupport {

// Runs fn and returns the error number it raised, 0 when it raised none; *message gets the
// error's description.
inline int errorOf(const std::function<void()> &fn, QString *message = nullptr)
{
    try {
        fn();
    } catch (const vb::Error &e) {
        if (message)
            *message = e.description();
        return e.number();
    }
    return 0;
}

} // namespace testsupport
