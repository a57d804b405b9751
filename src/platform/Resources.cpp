/*
 * Registers the wrenpad resources on the first call only.
 */
#include "Resources.h"

#include <QtGlobal>

// Sits outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initWrenpadResources()
{
    Q_INIT_RESOURCE(wrenpad);
}

namespace resources {
void init()
{
    static bool done = false;
    if (!done) {
        done = true;
        initWrenpadResources();
    }
}
} // namespace resources
